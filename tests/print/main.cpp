#include "tests/paths/TempProfile.h"

#include <QApplication>

// The profile comes first: the settings remember their folder from their first use.
int main(int argc, char** argv) {
  TempProfile profile;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
