/*
 * Runs the tests in a temporary profile, prepared before QApplication is constructed.
 */
#include "tests/system/HeadlessProgram.h"

#include <QApplication>

int main(int argc, char** argv) {
  TempProfile profile;
  PrepareHeadlessEnvironment(profile);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
