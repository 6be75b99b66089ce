// A fresh program start in a process of its own, in the environment it is
// given (profile, ODBC files): the driver manager remembers data sources for
// the life of a process, so only a new process shows what a start finds.
// Prints each start-up message as "message: <text>", then each name the
// record manager lists on opening as "listed: <name>", and each of its
// messages as "manager: <text>". Exit code 0 when the start-up went on.
#include "app/records/DocManageDlg.h"
#include "app/window/TavrinApp.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>

namespace {

void Print(const char* what, const QString& text) {
  std::printf("%s: %s\n", what, text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  CTavrinApp app;
  StartupOptions options;
  options.showMessage = [](const QString& text) { Print("message", text); };
  if (!app.Start(options)) return 1;
  {
    CECGInfo record;
    CDocManageDlg manager(&record);
    manager.showMessage = [](const QString& text) { Print("manager", text); };
    manager.show();
    for (int i = 0; i < manager.List()->topLevelItemCount(); ++i)
      Print("listed", manager.List()->topLevelItem(i)->text(CDocManageDlg::kNameColumn));
  }
  app.Shutdown();
  return 0;
}
