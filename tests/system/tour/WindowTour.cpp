// A guided run of the workstation for the demo and the documentation's
// pictures: opens the window with the profile it is given, records from the
// configured amplifier port (F1), waits for the automatic stop, the analysis
// and the review, opens the print preview of the 3x4+1 portrait page, shows
// the review with a long patient name, saves a picture of each stage, and
// exits (F12).
//
//   window_tour <picture folder>
#include "app/print/PrintView.h"
#include "app/settings/PrintSettings.h"
#include "app/window/TavrinApp.h"
#include "app/window/TavrinDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

bool Await(const std::function<bool()>& done, int guardMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > guardMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void Press(CTavrinDlg& window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
}

void Save(CTavrinDlg& window, const QString& file) {
  Await([] { return false; }, 300);  // let the screen settle
  if (window.grab().save(file))
    std::printf("picture: %s\n", qPrintable(file));
  else
    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
}

// Opens the print preview of a page (the PRINT menu's 3x4+1 portrait
// entry), saves its picture and closes it with "終了", which prints nothing.
void SavePrintPreview(CTavrinDlg& window, const QString& file) {
  int32_t preview = 0;
  GetPrintPreviewSetting(preview);
  SetPrintPreviewSetting(1);
  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, [&poll, &file] {
    auto* view = qobject_cast<CPrintView*>(QApplication::activeModalWidget());
    if (view == nullptr || !view->isVisible()) return;
    poll.stop();
    Await([] { return false; }, 300);  // let the page settle
    if (view->grab().save(file))
      std::printf("picture: %s\n", qPrintable(file));
    else
      std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    view->Button(1100)->click();
  });
  poll.start();
  window.OnCommand(32803);
  SetPrintPreviewSetting(preview);
}

// The review again with a 30-character patient name: the header ends it in
// an ellipsis before the next column's labels.
void SaveWithLongName(CTavrinDlg& window, const QString& file) {
  const QString name = window.record.m_patientName;
  window.record.m_patientName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う");
  window.Redraw();
  Save(window, file);
  window.record.m_patientName = name;
  window.Redraw();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_tour <picture folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  CTavrinApp app;
  if (!app.Start()) return 1;
  int status = 0;
  {
    CTavrinDlg window;
    if (!window.OnInitDialog()) return 1;
    app.SetMainWindow(&window);
    Await([] { return false; }, 500);
    std::printf("F1: recording\n");
    Press(window, Qt::Key_F1);
    if (window.sample.IsIdle()) {
      std::fprintf(stderr, "the recording did not start: is the amplifier simulator running?\n");
      status = 1;
    } else {
      Await([&window] { return window.sample.IsIdle() || window.sample.SecondsRecorded() >= 7; }, 60000);
      Save(window, folder + QStringLiteral("/window-recording.png"));
      if (!Await([&window] { return window.sample.IsIdle() && window.panelHidden == 0; }, 120000)) {
        std::fprintf(stderr, "the recording did not stop\n");
        status = 1;
      } else {
        const CECGInfo& record = window.record;
        std::printf("stopped after %d s; analysed: %s\n", window.reviewSeconds, record.m_analysed ? "yes" : "no");
        if (record.m_analysed)
          std::printf("HR %d bpm, PR %d ms, QRS %d ms, QT/QTc %d/%d ms, axes %d/%d/%d\n%s\n%s\nMinnesota: %s\n",
                      record.m_hr, record.m_pr, record.m_qrs, record.m_qt, record.m_qtc, record.m_pAxis,
                      record.m_qrsAxis, record.m_tAxis, qPrintable(record.m_classification),
                      qPrintable(record.m_statements), qPrintable(record.m_minnesotaCodes));
        Save(window, folder + QStringLiteral("/window-review.png"));
        SavePrintPreview(window, folder + QStringLiteral("/print-preview.png"));
        SaveWithLongName(window, folder + QStringLiteral("/window-long-name.png"));
      }
    }
    Press(window, Qt::Key_F12);
  }
  app.Shutdown();
  return status;
}
