// Pictures of the review tools for the documentation: a real LUDB record
// shown for review with the measuring rectangle across one beat interval,
// the magnifier over a QRS complex, and the re-analysis dialog.
//
//   tools_tour <picture folder> [LUDB record number]
//
// Run it with a profile of its own (HOME, XDG_*) under Xvfb.
#include "app/reanalysis/ReAnlyDlg.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/window/TavrinApp.h"
#include "app/window/TavrinDlg.h"
#include "platform/paths/Paths.h"
#include "tests/common/LudbRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include <cstdio>

namespace {

void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
}

void Save(QWidget& widget, const QString& file) {
  Settle(300);
  if (widget.grab().save(file))
    std::printf("picture: %s\n", qPrintable(file));
  else
    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
}

void Mouse(CTavrinDlg& window, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(window.mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tools_tour <picture folder> [LUDB record number]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int number = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::optional<ludb::Record> ludbRecord = ludb::loadRecord(number);
  if (!ludbRecord) {
    std::fprintf(stderr, "%s\n", ludb::kMissingMessage);
    return 1;
  }
  CTavrinApp app;
  if (!app.Start()) return 1;
  int status = 0;
  {
    CTavrinDlg window;
    if (!window.OnInitDialog()) return 1;
    app.SetMainWindow(&window);

    // The record as the temporary record file of a finished recording.
    RecordFileContents contents;
    contents.header.version = kRecordVersion70;
    contents.header.sampleRate = 500;
    contents.header.seconds = 10;
    SetLeadSet(contents.header.leadSet, 0, true);
    const std::filesystem::path temp = tavrin::paths::TemporaryRecordFile();
    if (WriteRecordFile(temp, contents, ludbRecord->interleaved()) != RecordFileError::None) return 1;
    window.record.Reset();
    window.record.m_patientName = QStringLiteral("LUDB %1").arg(number);
    window.record.m_age = QString::fromStdString(ludbRecord->age);
    window.AnalyseTempRecord(10);
    window.panelHidden = 0;
    window.LoadTempRecord();
    Settle(500);

    // The measuring rectangle from one R peak to the next, in lead II's box.
    const std::vector<ludb::GlobalWave> beats = ludb::globalBeats(*ludbRecord);
    const LeadBox* leadII = nullptr;
    for (const LeadBox& box : window.m_leadBoxes)
      if (box.lead == 1) leadII = &box;
    if (beats.size() >= 3 && leadII) {
      // Where a sample lies on screen: the review shows the last 10 s from the box's left.
      const int perMm = window.gridStep, speed = window.gainSpeed.GetSpeed();
      auto xOf = [&](int sample) { return leadII->left + sample * perMm * speed / 10 / 500; };
      const int y = leadII->top + (leadII->bottom - leadII->top) / 2;
      window.OnCommand(32845);
      Mouse(window, QEvent::MouseButtonPress, QPoint(xOf(beats[1].peak), y - 20), Qt::LeftButton);
      Mouse(window, QEvent::MouseMove, QPoint(xOf(beats[2].peak), y + 30), Qt::LeftButton);
      Mouse(window, QEvent::MouseButtonRelease, QPoint(xOf(beats[2].peak), y + 30), Qt::NoButton);
      Save(window, folder + QStringLiteral("/window-measure-rectangle.png"));
      window.OnCommand(32869);
      Mouse(window, QEvent::MouseMove, QPoint(xOf(beats[1].peak), y), Qt::NoButton);
      Save(window, folder + QStringLiteral("/window-magnifier.png"));
    } else {
      std::fprintf(stderr, "the record has too few beats to measure\n");
      status = 1;
    }

    CReAnlyDlg dialog(&window.record, &window);
    dialog.OnInitDialog();
    dialog.resize(1000, 720);
    dialog.show();
    Save(dialog, folder + QStringLiteral("/reanalysis-dialog.png"));
    dialog.reject();
    std::error_code error;
    std::filesystem::remove(temp, error);
  }
  app.Shutdown();
  return status;
}
