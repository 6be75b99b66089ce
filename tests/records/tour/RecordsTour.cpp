// The documentation's pictures of the record manager and the comparison
// dialog: a throw-away profile and record database filled with LUDB
// recordings through the program's save, the manager after a search, and two
// records compared with a measuring rectangle drawn.
//
//   records_tour <picture folder>      (under xvfb-run -s "-screen 0 1280x1024x24")
#include "app/database/DataSource.h"
#include "app/records/CompareDlg.h"
#include "app/records/DocManageDlg.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/records/StoredLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>

namespace {

void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

void Mouse(QWidget& target, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &event);
}

bool Save(QWidget& widget, const QString& file) {
  Settle(300);
  const bool saved = widget.grab().save(file);
  std::printf(saved ? "picture: %s\n" : "could not write %s\n", qPrintable(file));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: records_tour <picture folder>\n");
    return 2;
  }
  TempProfile profile;
  UseTestOdbcConfiguration();
  QApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!tavrin::database::RegisterDataSource() || RebuildLibrary().size() != size_t{kLibrarySize}) {
    std::fprintf(stderr, "the record database could not be filled\n");
    return 1;
  }
  int status = 0;
  CECGInfo record;
  {
    CDocManageDlg manager(&record);
    manager.show();
    manager.OnSearch();
    QTreeWidget* list = manager.List();
    list->setCurrentItem(list->topLevelItem(1));
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    list->topLevelItem(5)->setCheckState(0, Qt::Checked);
    if (!Save(manager, folder + QStringLiteral("/record-manager.png"))) status = 1;
  }
  {
    const std::vector<StoredEntry>& entries = Library();
    CCompareDlg compare;
    compare.leftView.LoadRecord(QString::fromStdString(entries[0].file.string()));
    compare.rightView.LoadRecord(QString::fromStdString(entries[29].file.string()));
    compare.OnCreate();
    compare.show();
    Settle(300);
    compare.OnCommand(measure::kCmdMeasureRectangle);
    CWaveView& left = compare.leftView;
    const QPoint start = left.gridRect.topLeft() + QPoint(150, 180);
    Mouse(left, QEvent::MouseButtonPress, start);
    Mouse(left, QEvent::MouseMove, start + QPoint(200, -60));
    Mouse(left, QEvent::MouseButtonRelease, start + QPoint(200, -60));
    if (!Save(compare, folder + QStringLiteral("/compare-dialog.png"))) status = 1;
  }
  return status;
}
