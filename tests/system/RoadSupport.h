#pragma once
// Driving the main window as a user does (keys) and reading what it shows.

#include "app/settings/DeviceSettings.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsStore.h"
#include "app/window/TavrinApp.h"
#include "app/window/TavrinDlg.h"
#include "platform/paths/Paths.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/system/HeadlessProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// A test with the application started as the program starts it (call
// StartApplication last in SetUp, after the settings); its messages are collected.
// Every test begins as on a new installation, whatever ran before it in the
// process: no stored setting, no records folder or working folder, and an
// empty record table. A test sets each setting it depends on.
class StartedApplicationTest : public ::testing::Test {
 protected:
  StartedApplicationTest() {
    QSettings profile(tavrin::settings::ProfileFileName(), QSettings::IniFormat);
    profile.clear();
    profile.sync();
    std::error_code error;
    for (const std::filesystem::path& folder : {tavrin::paths::DataFolder(), tavrin::paths::WorkingFolder()})
      if (std::filesystem::remove_all(folder, error); error) ADD_FAILURE() << folder << ": " << error.message();
    EXPECT_TRUE(EmptyRecordTable());
  }

  void StartApplication() {
    StartupOptions options;
    options.showMessage = [this](const QString& text) { messages << text; };
    ASSERT_TRUE(app.Start(options)) << messages.join(QLatin1Char('\n')).toStdString();
  }

  CTavrinApp app;
  QStringList messages;
};

// A started application with the main window open on a records folder of
// its own for each run of each test, the simulator playing; the window's
// messages are collected. A test sets its settings, then calls OpenWindow
// last in SetUp.
class WindowRoadTest : public StartedApplicationTest {
 protected:
  void OpenWindow(const QStringList& simulatorArguments) {
    static int serial = 0;
    root = TempProfile::Current().Root() / ("road-" + std::to_string(++serial));
    records = root / "records";
    std::filesystem::create_directories(records);
    SetDataPathSetting(QString::fromStdString(records.string()));
    simulator = std::make_unique<Simulator>(simulatorArguments);
    StartApplication();
    window.showMessage = [this](const QString& text) { messages << text; };
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
  }
  void TearDown() override { app.SetMainWindow(nullptr); }

  // The rows of the record table.
  static int Rows() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  std::filesystem::path root;     // this run's own folder
  std::filesystem::path records;  // "Data Path", inside root
  std::unique_ptr<Simulator> simulator;
  CTavrinDlg window;  // ends before the simulator
};

// An unattended recording from the simulator on the USB bridge's serial
// port 8: no patient dialog first, an automatic stop after seconds, and
// nothing saved, printed or exported at the stop.
inline void SetUnattendedRecordingSettings(int seconds = 10) {
  SetFillPatientInformationFirstSetting(0);
  SetAutoSaveSetting(1);
  SetAutoPrintSetting(1);
  SetAutoExportSetting(2);
  SetDeviceTypeSetting(0);
  SetUsbComNumSetting(8);
  SetRecordModeSetting(0);
  SetAutoRecordLengthSetting(seconds);
}

inline void PressKey(CTavrinDlg& window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
}

// Pixels of a trace in the default scheme: pure green shades (the grid,
// background and text colours all carry blue).
inline int TracePixels(const QImage& image, const QRect& area) {
  int count = 0;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) == 0 && qBlue(pixel) == 0 && qGreen(pixel) >= 100) ++count;
    }
  return count;
}

inline QRect BoxRect(const LeadBox& box) { return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top); }

// F1 from idle; true once the recording runs. When the amplifier misses
// its 50 ms to answer the configured port's probe (a busy machine), the window
// searches the ports as it does for the user: the search is waited for, and a
// message it shows ends the wait (the window's own message hook still sees it).
inline bool StartRecording(CTavrinDlg& window) {
  PressKey(window, Qt::Key_F1);
  if (!window.sample.IsIdle()) return true;
  const std::function<void(const QString&)> hook = window.showMessage;
  bool told = false;
  window.showMessage = [&hook, &told](const QString& text) {
    // Said here too: the caller's failure alone does not tell why it did not start.
    if (!told) std::fprintf(stderr, "the recording did not start: %s\n", text.toLocal8Bit().constData());
    told = true;
    if (hook) hook(text);
  };
  const bool started = ProcessEventsUntil([&] { return told || !window.sample.IsIdle(); },
                                          std::chrono::milliseconds(30000));
  window.showMessage = hook;
  return started && !told;
}

// The window's events until the running recording has the seconds and the
// sweep has drawn every point recorded so far, or the recording has ended.
// The acquisition runs ahead of a busy window thread, so the seconds it has
// recorded say nothing of what the window has drawn yet.
inline bool ProcessEventsUntilDrawn(CTavrinDlg& window, int seconds) {
  return ProcessEventsUntil([&window, seconds] {
    return window.sample.IsIdle() ||
           (window.sample.SecondsRecorded() >= seconds && !window.sample.IsDisplayDataReady());
  });
}

// F1, then the window's events until the recording has stopped and the
// review is on screen. False when it never started or never ended.
inline bool RecordUntilReview(CTavrinDlg& window, const std::function<void()>& whileRecording = {}) {
  if (!StartRecording(window)) return false;
  if (whileRecording) whileRecording();
  return ProcessEventsUntil([&window] { return window.sample.IsIdle() && window.panelHidden == 0; });
}

// F1, then waits without processing events until the recording has
// recorded seconds, its automatic length: it has then ended itself, and the
// stop it posted stays queued behind the test's next step, as when the user
// acts at that very moment. False when it never started or never got there.
inline bool RecordToItsLengthWithItsStopQueued(CTavrinDlg& window, int seconds) {
  if (!StartRecording(window)) return false;
  return WaitWithoutEvents([&window, seconds] { return window.sample.SecondsRecorded() >= seconds; });
}

// The vertical runs of the heading bands' grey in one column of the panel
// (the one-pixel shadow lines of the frames are not bands).
struct Band {
  int top, height;
};
inline std::vector<Band> GreyBands(const QImage& image, int x, int top, int bottom) {
  std::vector<Band> bands;
  int start = -1;
  for (int y = top; y <= bottom + 1; ++y) {
    const bool grey = y <= bottom && image.pixel(x, y) == qRgb(160, 160, 160);
    if (grey && start < 0) start = y;
    if (!grey && start >= 0) {
      if (y - start > 1) bands.push_back({start, y - start});
      start = -1;
    }
  }
  return bands;
}

// Answers the first visible modal window of type Dialog with answer, once.
template <typename Dialog>
class AnswerModal {
 public:
  explicit AnswerModal(std::function<void(Dialog&)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog && dialog->isVisible() && !answered_) {
          answered_ = true;
          answer_(*dialog);
        }
    });
    timer_.start();
  }
  bool Answered() const { return answered_; }

 private:
  std::function<void(Dialog&)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

// Answers the first question box with the button of that text, once, and keeps its text.
class AnswerQuestion {
 public:
  explicit AnswerQuestion(const QString& button)
      : answer_([this, button](QMessageBox& box) {
          text_ = box.text();
          for (QAbstractButton* candidate : box.buttons())
            if (candidate->text() == button) candidate->click();
        }) {}
  bool Asked() const { return answer_.Answered(); }
  const QString& Text() const { return text_; }

 private:
  QString text_;
  AnswerModal<QMessageBox> answer_;
};

// Every file under a folder (none when it does not exist).
inline std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}
