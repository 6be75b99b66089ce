#include "tests/database/DatabaseTestSupport.h"

#include <QCoreApplication>

#include <stdlib.h>

int main(int argc, char** argv) {
  TempProfile profile;
  UseTestOdbcConfiguration();
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
