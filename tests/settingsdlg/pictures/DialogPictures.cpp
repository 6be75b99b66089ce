// Pictures of the settings dialog on three of its pages and of the lead-set
// dialog, for the documentation. Run it with a profile of its own (HOME and
// XDG_CONFIG_HOME pointing at a scratch folder) under a display:
//
//   settingsdlg_pictures <picture folder> [--every-page]
#include "app/settings/Settings.h"
#include "app/settingsdlg/LeadsSetDlg.h"
#include "app/settingsdlg/SystemSetDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

void Settle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

bool Save(QWidget& widget, const QString& file) {
  Settle();
  if (!widget.grab().save(file)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return false;
  }
  std::printf("picture: %s\n", qPrintable(file));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: settingsdlg_pictures <picture folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  SetHospitalSetting(QStringLiteral("ヴェストモラン記念病院"));
  SetOptionSettings(QStringLiteral("病棟"), QStringLiteral("主治医"));
  bool saved = true;
  {
    CSystemSetDlg dialog;
    dialog.show();
    saved &= Save(dialog, folder.filePath(QStringLiteral("settings-facility.png")));
    dialog.ShowPage(4);
    saved &= Save(dialog, folder.filePath(QStringLiteral("settings-display.png")));
    dialog.ShowPage(5);
    dialog.colour.ChooseScheme(1);
    saved &= Save(dialog, folder.filePath(QStringLiteral("settings-colours.png")));
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("--every-page"))
      for (int page = 0; page < dialog.pageCount; ++page) {
        dialog.ShowPage(page);
        saved &= Save(dialog, folder.filePath(QStringLiteral("settings-page-%1.png").arg(page + 1)));
      }
  }
  {
    SetLeadSet(0, true);
    CLeadsSetDlg dialog;
    dialog.show();
    dialog.OnSetChanged(1);
    dialog.channelChecks[2]->setChecked(false);
    saved &= Save(dialog, folder.filePath(QStringLiteral("lead-set-dialog.png")));
  }
  return saved ? 0 : 1;
}
