#include "platform/paths/Paths.h"
#include "tests/paths/TempProfile.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;
using namespace tavrin::paths;

TEST(Paths, FoldersFollowTheEnvironment) {
  const TempProfile& profile = TempProfile::Current();
  EXPECT_EQ(HomeFolder(), profile.Home());
  EXPECT_EQ(WorkingFolder(), profile.Home() / "tavrin");
  EXPECT_EQ(TemporaryRecordFile(), profile.Home() / "tavrin" / "temp.tavrin");
  EXPECT_EQ(DataFolder(), profile.Home() / "TavrinData");
  EXPECT_EQ(PdfFolder(), profile.Home() / "TavrinData" / "Pdf");
  EXPECT_EQ(JpegFolder(), profile.Home() / "TavrinData" / "Jpeg");
  EXPECT_EQ(UserDataFolder(), profile.Data() / "vestmoran" / "Tavrin");
  EXPECT_EQ(SettingsFolder(), profile.Config() / "vestmoran");
}

TEST(Paths, RelativeXdgVariablesAreIgnored) {
  const TempProfile& profile = TempProfile::Current();
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(SettingsFolder(), profile.Home() / ".config" / "vestmoran");
  setenv("XDG_CONFIG_HOME", profile.Config().c_str(), 1);
}

TEST(Paths, ProgramFolderIsTheExecutablesFolder) {
  EXPECT_TRUE(fs::exists(ProgramFolder() / "paths_tests"));
}

TEST(Paths, WorkingFolderIsCreatedPrivate) {
  const mode_t old = umask(0);
  ASSERT_TRUE(EnsureWorkingFolder());
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(WorkingFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureWorkingFolder());  // already there
}

TEST(Paths, WorkingFolderThatIsALinkIsRefused) {
  fs::remove_all(WorkingFolder());
  const fs::path elsewhere = TempProfile::Current().Root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, WorkingFolder());
  EXPECT_FALSE(EnsureWorkingFolder());
  fs::remove(WorkingFolder());
}

TEST(Paths, WindowsDefaultFoldersMapToHomeFolders) {
  struct Case {
    const char* text;
    fs::path expected;
  } cases[] = {
      {"C:\\tavrin", WorkingFolder()},          {"C:\\TavrinData", DataFolder()},
      {"c:\\TavrinData", DataFolder()},         {"C:\\TavrinData\\Pdf", PdfFolder()},
      {"C:\\TavrinData\\Jpeg", JpegFolder()},   {"c:\\TavrinData\\Jpeg", JpegFolder()},
      {"c:\\tavrindata", "c:\\tavrindata"},     {"/srv/records", "/srv/records"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MapLegacyPath(c.text), c.expected.string()) << c.text;
}

TEST(Paths, FinalComponentDropsEveryFolder) {
  EXPECT_EQ(FinalComponent("../../etc/passwd"), "passwd");
  EXPECT_EQ(FinalComponent("C:\\ecg_data2\\a.tavrin"), "a.tavrin");
  EXPECT_EQ(FinalComponent("plain.xml"), "plain.xml");
  EXPECT_EQ(FinalComponent(".."), "");
  EXPECT_EQ(FinalComponent("dir/"), "");
}

struct NameCase {
  const char* label;
  std::string name;
  bool plain;
};

std::string CaseName(const NameCase& c) { return c.label; }
TESTKIT_PRINT_CASES_BY_NAME(NameCase)

class PlainFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainFileName, OnlyOneComponentWithoutControlCharacters) {
  EXPECT_EQ(IsPlainFileName(GetParam().name), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlainFileName,
    ::testing::Values(NameCase{"Plain", "A-20240101.tavrin", true}, NameCase{"Japanese", "心電図.ini", true},
                      NameCase{"Empty", "", false}, NameCase{"Dot", ".", false}, NameCase{"DotDot", "..", false},
                      NameCase{"FolderPart", "../x.tavrin", false}, NameCase{"BackslashFolder", "..\\x.tavrin", false},
                      NameCase{"LineFeed", "a\nb.tavrin", false}, NameCase{"CarriageReturn", "a.tavrin\r", false},
                      NameCase{"Tab", "a\tb.tavrin", false}, NameCase{"Delete", "a\x7f.tavrin", false}),
    testkit::CaseNames());

TEST(Paths, FinalComponentRefusesControlCharacters) {
  EXPECT_EQ(FinalComponent("rec\n2.xml"), "");
  EXPECT_EQ(FinalComponent("rec\r.xml"), "");
  EXPECT_EQ(FinalComponent("\x1b[2Jrec.xml"), "");
  EXPECT_EQ(FinalComponent("rec\x7f.xml"), "");
  EXPECT_EQ(FinalComponent("dir\n/rec.xml"), "") << "anywhere in the name";
  EXPECT_EQ(FinalComponent("患者 7.xml"), "患者 7.xml") << "blanks and other scripts stay";
}

TEST(Paths, AbandonedWorkFoldersGoAndHeldOnesStay) {
  std::filesystem::path abandoned;
  {
    PrivateWorkFolder held("pull-");
    ASSERT_FALSE(held.path().empty());
    // What a killed run leaves: a folder of that naming with files in it.
    abandoned = WorkingFolder() / "pull-Ab12Cd";
    fs::create_directories(abandoned / "inside");
    { std::FILE* file = std::fopen((abandoned / "inside" / "a.xml").c_str(), "w"); std::fclose(file); }
    const fs::path otherName = WorkingFolder() / "pull-toolongname";
    fs::create_directories(otherName);
    EXPECT_EQ(RemoveAbandonedWorkFolders("pull-"), 1);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::is_directory(held.path())) << "held by a run";
    EXPECT_TRUE(fs::exists(otherName)) << "not of the naming";
    fs::remove(otherName);
  }
  EXPECT_EQ(RemoveAbandonedWorkFolders("pull-"), 0);
}
