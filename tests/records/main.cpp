#include "app/database/DataSource.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QApplication>

#include <stdlib.h>

// Profile and ODBC configuration first: the settings and the driver manager
// remember their folders from their first use.
int main(int argc, char** argv) {
  TempProfile profile;
  UseTestOdbcConfiguration();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The data source exists before any view or dialog asks it for a row, as
  // at the program's start (a failure shows in every test that needs it).
  tavrin::database::RegisterDataSource();
  return RUN_ALL_TESTS();
}
