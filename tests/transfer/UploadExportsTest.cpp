// The XML files exported for uploads: noted before they are written, and
// the noted ones that a program ended mid-upload left are removed at the
// next start, while every other file stays.
#include "app/transfer/UploadExports.h"
#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(UploadExports, TheStartRemovesOnlyTheNotedFiles) {
  RemoveLeftUploadExports();  // what earlier tests of this process noted
  const fs::path folder = TempProfile::Current().Root() / "upload-exports";
  fs::create_directories(folder);
  const fs::path left = folder / "001-20240305091530.xml";
  const fs::path removedEarlier = folder / "002-20240305091530.xml";
  const fs::path usersOwn = folder / "notes.xml";
  const fs::path oddName = folder / "line\nfeed.xml";
  for (const fs::path& file : {left, removedEarlier, oddName}) {
    ASSERT_TRUE(NoteUploadExport(file));
    std::ofstream(file) << "<x/>";
  }
  std::ofstream(usersOwn) << "<mine/>";
  RemoveUploadExport(removedEarlier);
  EXPECT_FALSE(fs::exists(removedEarlier));

  EXPECT_EQ(RemoveLeftUploadExports(), 2);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists(oddName));
  EXPECT_TRUE(fs::exists(usersOwn)) << "a file never noted stays";
  EXPECT_FALSE(fs::exists(UploadExportListFile()));
  EXPECT_EQ(RemoveLeftUploadExports(), 0);
}

}  // namespace
