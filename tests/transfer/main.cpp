#include "tests/database/DatabaseTestSupport.h"

#include <QApplication>

#include <curl/curl.h>
#include <stdlib.h>

// Profile and ODBC configuration first: the settings and the driver manager
// remember their folders from their first use.
int main(int argc, char** argv) {
  TempProfile profile;
  UseTestOdbcConfiguration();
  unsetenv("TAVRIN_CLOUD_SERVER");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  curl_global_cleanup();
  return result;
}
