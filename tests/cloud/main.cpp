#include "tests/paths/TempProfile.h"

#include <QCoreApplication>

#include <curl/curl.h>

int main(int argc, char** argv) {
  TempProfile profile;
  QCoreApplication application(argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  curl_global_cleanup();
  return result;
}
