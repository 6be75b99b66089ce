// The main window's measuring tools under simulated mouse input, and its
// sounds through the sound layer's interface: the beat sound per detected
// beat, the electrode-off warning and the new-server-file beep.
#include "app/review/LeadNames.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/PrintSettings.h"
#include "app/window/AboutDlg.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/window/CommandIds.h"
#include "platform/paths/Paths.h"
#include "platform/sound/FakeSoundPlayer.h"
#include "tests/measure/ReadOutChecks.h"
#include "tests/window/SimulatorRecording.h"
#include "tests/window/RecordFileFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void Mouse(CTavrinDlg& window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(window.mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

void DragWithMouse(CTavrinDlg& window, QPoint from, QPoint to) {
  Mouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

std::vector<std::string> Texts(CTavrinDlg& window) {
  std::vector<std::string> texts;
  for (const auto& text : window.Tools().LastTexts()) texts.push_back(text.text.toStdString());
  return texts;
}

class WindowTools : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetAutoSaveSetting(1);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    SetRecordModeSetting(1);
    SetLeadSet(0, true);
    SetDisplayModeSetting(1);
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
    window.soundPlayer = &sounds;
    window.showMessage = [this](const QString& text) { messages << text; };
  }
  void TearDown() override {
    if (!window.sample.IsIdle()) window.sample.StopAndSave();
    app.SetMainWindow(nullptr);
  }
  void Review() {
    RecordFileContents contents;
    contents.header.version = kRecordVersion70;
    contents.header.sampleRate = 500;
    contents.header.seconds = 12;
    contents.header.leadSet = AllLeadsShown();
    ASSERT_EQ(WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, SyntheticFrames(12)),
              RecordFileError::None);
    window.LoadTempRecord();
    window.gainSpeed.SetGain(10);
    window.gainSpeed.SetSpeed(250);
    window.Redraw();
  }
  QPoint InWave(int dx, int dy) const { return window.m_waveRect.topLeft() + QPoint(dx, dy); }

  tavrin::sound::FakeSoundPlayer sounds;
  CTavrinDlg window;
};

TEST_F(WindowTools, MeasuringRectangleReadsTheWorkedNumbers) {
  Review();
  window.OnCommand(32845);
  const QImage picture = window.windowImage.copy();
  DragWithMouse(window, InWave(300, 300), InWave(400, 250));
  const auto texts = Texts(window);
  for (const char* expected : {"800 ms", "1.000 mv", "75 bpm"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  // Marks on the screen in the complement of the background, the picture untouched.
  const ColorRef back = window.m_backColor;
  const QRgb mark = qRgb(255 - RedOf(back), 255 - GreenOf(back), 255 - BlueOf(back));
  EXPECT_EQ(window.Screen().pixel(InWave(350, 300)), mark);
  EXPECT_EQ(window.windowImage, picture);
  // A press with the rectangle chosen erases the earlier marks.
  Mouse(window, QEvent::MouseButtonPress, InWave(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(window.Screen().copy(QRect(window.m_clientRect.topLeft(), picture.size())), picture);
}

TEST_F(WindowTools, CaliperLinesRepeatTheIntervalAndPointsStayInTheWaveArea) {
  Review();
  window.OnCommand(32844);
  EXPECT_EQ(window.Tools().ToolMode(), 2);
  DragWithMouse(window, InWave(400, 100), InWave(450, 5000));
  EXPECT_EQ(window.Tools().MeasureEnd().y(), window.m_waveRect.top() + window.m_waveRect.height() - 1);
  const auto texts = Texts(window);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "400 ms"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "150 bpm"), texts.end());
  const QRgb mark = window.Screen().pixel(InWave(400, 30));
  for (int dx : {300, 350, 450, 500}) EXPECT_EQ(window.Screen().pixel(InWave(dx, 30)), mark) << dx;
}

// The measuring tools in every layout.
class WindowToolsInLayout : public WindowTools, public ::testing::WithParamInterface<int> {
 protected:
  // A record under review in the layout of the parameter, the tool of the
  // command chosen.
  void ReviewWithTool(int command) {
    SetDisplayModeSetting(GetParam());
    SetPrintLeadSetting(1);
    SetPrint3LeadsSettings(1, 6, 10);
    Review();
    window.OnCommand(command);
  }
  // The colour of the tools' marks: the complement of the background.
  QRgb Mark() const {
    const ColorRef back = window.m_backColor;
    return qRgb(255 - RedOf(back), 255 - GreenOf(back), 255 - BlueOf(back));
  }
};

// Wherever the caliper's gaps fall, its read-outs leave the lead names readable.

TEST_P(WindowToolsInLayout, ReadOutsKeepOffTheLeadNames) {
  ReviewWithTool(32844);
  const std::vector<QRect> names = LeadNameRects(window.m_leadBoxes, window.gridStep);
  ASSERT_EQ(names.size(), window.m_leadBoxes.size());
  constexpr int kInterval = 50;
  for (int start = 200; start < 200 + kInterval; start += 5) {
    SCOPED_TRACE(testing::Message() << "caliper from " << start);
    DragWithMouse(window, InWave(start, 100), InWave(start + kInterval, 120));
    ASSERT_FALSE(window.Tools().LastTexts().empty());
    EXPECT_EQ(ReadOutsOverLabels(window.Tools().LastTexts(), names), std::vector<std::string>{});
    const int lineX = window.m_waveRect.left() + start;
    const auto lineColumn = [lineX](int x) { return (x - lineX) % kInterval == 0; };
    EXPECT_EQ(ChangedLabelPixels(window.Screen(), window.windowImage, window.m_clientRect.topLeft(), names, lineColumn),
              0);
  }
}

// In every layout, the rectangle dragged at each edge of the wave area and
// over each lead name: each read-out says the whole number, lies whole inside
// the wave area, off the names, and shows every letter on the screen.
TEST_P(WindowToolsInLayout, RectangleReadOutsAreWholeAtTheEdgesAndOffTheNames) {
  ReviewWithTool(32845);
  const QRect wave = window.m_waveRect;
  const std::vector<QRect> names = LeadNameRects(window.m_leadBoxes, window.gridStep);
  const QRgb mark = Mark();
  const int right = wave.left() + wave.width() - 1, bottom = wave.top() + wave.height() - 1;
  std::vector<std::pair<QPoint, QPoint>> drags = {
      {QPoint(wave.left(), wave.top() + 200), QPoint(wave.left() + 26, wave.top() + 260)},  // 208 ms, 288 bpm
      {QPoint(wave.left() + 26, wave.top() + 260), QPoint(wave.left(), wave.top() + 200)},
      {QPoint(right - 26, wave.top() + 200), QPoint(right, wave.top() + 300)},
      {QPoint(wave.left() + 300, wave.top()), QPoint(wave.left() + 340, wave.top() + 1)},
      {QPoint(wave.left() + 300, bottom), QPoint(wave.left() + 302, bottom - 1)},
      {QPoint(wave.left(), wave.top()), QPoint(wave.left() + 2, wave.top() + 5)},
      {QPoint(right, bottom), QPoint(right - 4, bottom)},
  };
  // Over each name: a beat of 178 bpm (42 px) starting at the name's left, with
  // the rate's text above the rectangle where the name stands, and the time's
  // text below a rectangle ending just over the name.
  for (const QRect& name : names) {
    drags.push_back({QPoint(name.left(), name.top() + name.height() + 8), QPoint(name.left() + 42, name.top() + 60)});
    // (The window takes presses inside the wave area only.)
    drags.push_back({QPoint(name.left() + 2, std::max(wave.top(), name.top() - 60)),
                     QPoint(name.left() + 44, name.top() - 4)});
  }
  for (const auto& [from, to] : drags) {
    SCOPED_TRACE(testing::Message() << "rectangle from " << from.x() << "," << from.y() << " to " << to.x() << ","
                                    << to.y());
    DragWithMouse(window, from, to);
    std::vector<std::string> texts = Texts(window);
    std::sort(texts.begin(), texts.end());
    const QPoint held(std::clamp(from.x(), wave.left(), right), std::clamp(from.y(), wave.top(), bottom));
    const QPoint end(std::clamp(to.x(), wave.left(), right), std::clamp(to.y(), wave.top(), bottom));
    EXPECT_EQ(texts, ExpectedReadOuts(held, end, window.gainSpeed.GetSpeed(), window.gainSpeed.GetGain()));
    EXPECT_EQ(ReadOutsOutside(window.Tools().LastTexts(), wave), std::vector<std::string>{});
    EXPECT_EQ(ReadOutsOverLabels(window.Tools().LastTexts(), names), std::vector<std::string>{});
    for (const auto& text : window.Tools().LastTexts())
      EXPECT_EQ(MissingInk(window.Screen(), text, mark), 0) << text.text.toStdString();
  }
}

// The caliper at narrow intervals: neighbouring texts keep apart, every text
// is whole inside the wave area and shows every letter, off the names.
TEST_P(WindowToolsInLayout, NarrowIntervalsKeepTheirTextsApartAndWhole) {
  ReviewWithTool(32844);
  const std::vector<QRect> names = LeadNameRects(window.m_leadBoxes, window.gridStep);
  const QRgb mark = Mark();
  for (int interval : {12, 30, 45, 50, 55}) {
    SCOPED_TRACE(testing::Message() << "interval " << interval);
    DragWithMouse(window, InWave(203, 100), InWave(203 + interval, 120));
    const auto& texts = window.Tools().LastTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(ReadOutsOutside(texts, window.m_waveRect), std::vector<std::string>{});
    EXPECT_EQ(ReadOutsOverLabels(texts, names), std::vector<std::string>{});
    for (const auto& text : texts) {
      EXPECT_EQ(MissingInk(window.Screen(), text, mark), 0) << text.text.toStdString();
      for (const auto& other : texts)
        if (&other != &text) {
          EXPECT_FALSE(other.letters.adjusted(-4, 0, 4, 0).intersects(text.letters))
              << text.text.toStdString() << " at " << text.letters.left() << " meets " << other.text.toStdString()
              << " at " << other.letters.left();
        }
    }
  }
}

const char* const kLayoutNames[] = {"TwelveByOne", "SixByTwo", "SixByTwoPlusOne", "ThreeByFourPlusOne",
                                    "ThreeByFourPlusThree"};

INSTANTIATE_TEST_SUITE_P(EveryLayout, WindowToolsInLayout, ::testing::Range(0, 5),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kLayoutNames[info.param]); });

TEST_F(WindowTools, MagnifierFollowsTheMouseWithoutAButton) {
  Review();
  window.OnCommand(32869);
  const QPoint p = InWave(400, 200);
  Mouse(window, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  const QImage& screen = window.Screen();
  // Smooth scaling blends neighbours: compare with a tolerance, and show that
  // the plain picture at the same place would match worse.
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
  };
  int doubled = 0, plain = 0;
  const QPoint origin = window.m_clientRect.topLeft();
  for (int dy = -90; dy < 90; dy += 3)
    for (int dx = -90; dx < 90; dx += 3) {
      const QRgb shown = screen.pixel(p + QPoint(dx, dy));
      doubled += near(shown, window.windowImage.pixel(p + QPoint(dx / 2, dy / 2) - origin));
      plain += near(shown, window.windowImage.pixel(p + QPoint(dx, dy) - origin));
    }
  EXPECT_GT(doubled, 3000) << "the square around the point shown doubled";
  EXPECT_LT(plain, doubled);
  EXPECT_NE(screen.copy(QRect(origin, window.windowImage.size())), window.windowImage);
  // Outside the wave area the lens goes.
  Mouse(window, QEvent::MouseMove, window.m_clientRect.topLeft() + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window.Screen().copy(QRect(window.m_clientRect.topLeft(), window.windowImage.size())), window.windowImage);
}

TEST_F(WindowTools, NothingDuringARecordingAndSoundsOnTheirRules) {
  SetHrBeepSetting(1);
  SetLeadsOffWarnSetting(0);
  window.OnCommand(32845);
  Simulator simulator({"--type", "82", "--rate", "90", "--speed", "2", "--electrodes-off", "C2"});
  ASSERT_TRUE(StartFromSimulator(window));
  // The beat sound is asked for on the acquisition thread per detected beat.
  ASSERT_TRUE(ProcessEventsUntil([&] { return sounds.beats.load() >= 3; }));
  // An electrode off with "Leads Off Warn" 0: no warning, the request stays.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.ElectrodeOffSoundRequested(); }));
  window.OnTimer(1);
  EXPECT_EQ(sounds.warnings.load(), 0);
  EXPECT_TRUE(window.sample.ElectrodeOffSoundRequested());
  // With the setting on, timer 1 plays it and clears the request.
  SetLeadsOffWarnSetting(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return sounds.warnings.load() >= 1; }));

  // Tools are inert while recording.
  DragWithMouse(window, InWave(300, 300), InWave(400, 250));
  EXPECT_FALSE(window.Tools().Dragging());
  EXPECT_TRUE(window.Tools().LastTexts().empty());

  PressKey(window, Qt::Key_F2);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && window.panelHidden == 0; }));
  EXPECT_FALSE(window.sample.ElectrodeOffSoundRequested()) << "the stop clears the request";
}

TEST_F(WindowTools, NoBeatSoundWhenHrBeepIsOff) {
  SetHrBeepSetting(0);
  Simulator simulator({"--type", "82", "--rate", "90", "--speed", "4"});
  ASSERT_TRUE(StartFromSimulator(window));
  ASSERT_TRUE(ProcessEventsUntil([&] { return CurrentHeartRate.load() > 0 && window.sample.SecondsRecorded() >= 4; }));
  EXPECT_EQ(sounds.beats.load(), 0);
  PressKey(window, Qt::Key_F2);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && window.panelHidden == 0; }));
  SetHrBeepSetting(1);
}

TEST_F(WindowTools, TimerOneBeepsWhileServerFilesWait) {
  window.newServerFiles = 0;
  window.OnTimer(1);
  EXPECT_EQ(sounds.beeps.load(), 0);
  window.newServerFiles = 1;
  window.OnTimer(1);
  window.OnTimer(1);
  EXPECT_EQ(sounds.beeps.load(), 2);
  EXPECT_EQ(sounds.lastBeepFrequency.load(), 1500);
  EXPECT_EQ(sounds.lastBeepMs.load(), 10);
  window.runRecordManager = [](CDocManageDlg&) { return static_cast<int>(QDialog::Rejected); };
  window.OnCommand(kCmdRecordManager);
  window.OnTimer(1);
  EXPECT_EQ(sounds.beeps.load(), 2) << "opening the record manager ends the beeping";
}

TEST_F(WindowTools, AboutBoxOpensFromItsCommand) {
  QString title, text;
  QTimer::singleShot(0, [&] {
    if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      title = about->windowTitle();
      if (auto* label = about->findChild<QLabel*>(QStringLiteral("text"))) text = label->text();
      about->accept();
    }
  });
  window.OnCommand(kSysCmdAbout);
  EXPECT_EQ(title, QStringLiteral("Kalveno K71 1.00 Ver."));
  EXPECT_EQ(text, QStringLiteral("Kalveno K71 について"));
}

}  // namespace
