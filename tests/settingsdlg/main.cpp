#include "tests/paths/TempProfile.h"

#include <QApplication>

#include <stdlib.h>

// Headless widgets at scale 1, in a profile of their own.
int main(int argc, char** argv) {
  TempProfile profile;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "1", 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
