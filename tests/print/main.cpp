#include "tests/paths/TempProfile.h"

#include <QApplication>

#include <fstream>

// The profile comes first: the settings remember their folder from their first use.
// Two screens of common sizes, side by side, for the preview's placement:
// 1280x1024 (the primary one) and 1024x768 to its right.
int main(int argc, char** argv) {
  TempProfile profile;
  const std::filesystem::path screens = profile.Root() / "screens.json";
  {
    std::ofstream json(screens, std::ios::trunc);
    json << R"({"screens":[)"
         << R"({"name":"large","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
         << R"({"name":"small","x":1280,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1})"
         << "]}";
  }
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
