#include "tests/system/HeadlessProgram.h"

#include <QApplication>

// The system and window tests: one headless profile per test process.
int main(int argc, char** argv) {
  TempProfile profile;
  PrepareHeadlessEnvironment(profile);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
