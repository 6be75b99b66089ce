#include "app/records/android/AndroidFileList.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListCase {
  const char* label;
  const char* content;
  std::vector<std::string> wanted;    // names to pull, in order
  std::vector<std::string> replaces;  // of those, the ones asked for again
  std::vector<std::string> stored;    // what the import stores
  const char* rewritten;              // with "Android Del" off
  const char* rewrittenDeleting;      // with it on
};

std::string CaseName(const ListCase& c) { return testkit::Identifier(c.label); }

class AndroidFileListTable : public ::testing::TestWithParam<ListCase> {};

TEST_P(AndroidFileListTable, StatusesAndRewrite) {
  const ListCase& c = GetParam();
  std::vector<AndroidListEntry> entries = ParseAndroidFileList(c.content);
  std::vector<std::string> wanted, replaces;
  for (AndroidListEntry& entry : entries) {
    if (entry.wanted && !entry.name.empty()) {
      wanted.push_back(entry.name);
      entry.pulled = true;
    }
    if (entry.replaces && !entry.name.empty()) replaces.push_back(entry.name);
  }
  EXPECT_EQ(wanted, c.wanted) << c.label;
  EXPECT_EQ(replaces, c.replaces) << c.label;
  EXPECT_EQ(RewriteAndroidFileList(entries, c.stored, false), c.rewritten) << c.label;
  EXPECT_EQ(RewriteAndroidFileList(entries, c.stored, true), c.rewrittenDeleting) << c.label;
}

TESTKIT_PRINT_CASES_BY_NAME(ListCase)
INSTANTIATE_TEST_SUITE_P(
    Lists, AndroidFileListTable,
    ::testing::Values(
        ListCase{"new and kept", "0@0_a.xml&1_b.xml&", {"a.xml"}, {}, {"a.xml"}, "1@1_a.xml&1_b.xml&", "1@3_a.xml&1_b.xml&"},
        ListCase{"asked again", "1@2_c.xml&", {"c.xml"}, {"c.xml"}, {"c.xml"}, "1@1_c.xml&", "1@3_c.xml&"},
        ListCase{"header alone in the first piece", "0@&0_a.xml&", {"a.xml"}, {}, {"a.xml"}, "1@1_a.xml&",
                 "1@3_a.xml&"},
        // A piece that names no record is kept as it stands and the list goes on.
        ListCase{"a piece without .xml is kept", "0@0_a.xml&junk&0_b.xml&", {"a.xml", "b.xml"}, {},
                 {"a.xml", "b.xml"}, "1@1_a.xml&junk&1_b.xml&", "1@3_a.xml&junk&3_b.xml&"},
        ListCase{"a path without .xml between records", "1@0_good1.xml&0_/etc/passwd&0_rec2.xml&",
                 {"good1.xml", "rec2.xml"}, {}, {"good1.xml", "rec2.xml"},
                 "1@1_good1.xml&0_/etc/passwd&1_rec2.xml&", "1@3_good1.xml&0_/etc/passwd&3_rec2.xml&"},
        ListCase{"control characters in a name", "0@0_a\nb.xml&2_c\x1b.xml&0_d.xml&", {"d.xml"}, {}, {"d.xml"},
                 "1@0_a\nb.xml&2_c\x1b.xml&1_d.xml&", "1@0_a\nb.xml&2_c\x1b.xml&3_d.xml&"},
        ListCase{"a piece shorter than a status", "0@x&0_a.xml&", {"a.xml"}, {}, {"a.xml"}, "1@x&1_a.xml&",
                 "1@x&3_a.xml&"},
        ListCase{"empty pieces skipped", "0@0_a.xml&&&3_d.xml", {"a.xml"}, {}, {"a.xml"}, "1@1_a.xml&3_d.xml&",
                 "1@3_a.xml&3_d.xml&"},
        // The status is the first two characters only: "01_" inside a name is no status.
        ListCase{"status is the first two characters", "0@0_ECG01_20240309.xml&2_ECG1_20240310.xml&",
                 {"ECG01_20240309.xml", "ECG1_20240310.xml"}, {"ECG1_20240310.xml"},
                 {"ECG01_20240309.xml", "ECG1_20240310.xml"},
                 "1@1_ECG01_20240309.xml&1_ECG1_20240310.xml&", "1@3_ECG01_20240309.xml&3_ECG1_20240310.xml&"},
        // Only what was stored is marked; the rest keeps its status for the next sync.
        ListCase{"failed import stays unmarked", "0@0_a.xml&0_b.xml&5_c.xml&", {"a.xml", "b.xml", "c.xml"}, {"c.xml"},
                 {"b.xml"}, "1@0_a.xml&1_b.xml&5_c.xml&", "1@0_a.xml&3_b.xml&5_c.xml&"},
        // A name with a folder part names no record here: it is never pulled and keeps its status.
        ListCase{"path names", "0@0_../../etc/x.xml&0_sub/y.xml&0_a.xml/..&0_/.xml&0_b.xml.txt&0_z.xml&", {"z.xml"},
                 {}, {"z.xml"}, "1@0_../../etc/x.xml&0_sub/y.xml&0_a.xml/..&0_/.xml&0_b.xml.txt&1_z.xml&",
                 "1@0_../../etc/x.xml&0_sub/y.xml&0_a.xml/..&0_/.xml&0_b.xml.txt&3_z.xml&"},
        ListCase{"empty list", "", {}, {}, {}, "1@", "1@"}),
    testkit::CaseNames());

TEST(AndroidFileList, UnusableNamesHaveNoFinalComponent) {
  const std::vector<AndroidListEntry> entries = ParseAndroidFileList("0@0_a.xml/..&0_..&0_x/.&0_\r.xml&0_d/e.xml&");
  ASSERT_EQ(entries.size(), 5u);  // every piece is an entry
  for (const AndroidListEntry& entry : entries) EXPECT_EQ(entry.name, "") << entry.rawName;
}

}  // namespace
