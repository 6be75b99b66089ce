// The record manager's search over a real record database: every condition
// alone and combined, hostile text, the row format, the cap without a
// condition and the completion of bare stored names.
#include "app/records/RecordSearch.h"
#include "app/settings/FolderSettings.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/records/StoredLibrary.h"

#include <QSqlQuery>

#include <algorithm>
#include <set>

namespace {

namespace fs = std::filesystem;

// The folder against which the search completes stored names that have no path.
QString LibraryFolderText() { return QString::fromStdString(LibraryFolder().string()); }

// A failed search is reported with its error text but does not end the test; the caller goes on
// with whatever rows were filled in.
std::vector<ListRow> Search(const SearchConditions& conditions) {
  std::vector<ListRow> rows;
  QString error;
  EXPECT_TRUE(SearchRecords(conditions, LibraryFolderText(), rows, error)) << error.toStdString();
  return rows;
}

// A set drops order and duplicates, so tests that care about either look at the rows themselves.
std::set<std::string> Paths(const std::vector<ListRow>& rows) {
  std::set<std::string> paths;
  for (const ListRow& row : rows) paths.insert(row.path.toStdString());
  return paths;
}

// The entries a condition should find, judged on the records as saved.
std::set<std::string> Expected(const std::function<bool(const CECGInfo&)>& matches) {
  // The expectation comes from plain C++ predicates over the saved records, so it shares no SQL
  // with the search it judges.
  std::set<std::string> paths;
  for (const StoredEntry& entry : Library())
    if (matches(entry.record)) paths.insert(entry.file.string());
  return paths;
}

class RecordSearch : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no search is judged against an incomplete
  // library.
  void SetUp() override { ASSERT_EQ(Library().size(), size_t{kLibrarySize}); }
};

TEST_F(RecordSearch, EachConditionAloneAndCombinedFindsExactlyItsRecords) {
  // Each case pairs a change to empty conditions with the predicate that picks the same records
  // from the library.
  struct Case {
    const char* what;
    std::function<void(SearchConditions&)> set;
    std::function<bool(const CECGInfo&)> matches;
  };
  const QDate may1(2024, 5, 1);
  const std::vector<Case> cases = {
      {"name part", [](SearchConditions& c) { c.name = "田"; },
       [](const CECGInfo& r) { return r.m_patientName.contains("田"); }},
      {"age", [](SearchConditions& c) { c.age = "45"; }, [](const CECGInfo& r) { return r.m_age == "45"; }},
      {"age with a blank", [](SearchConditions& c) { c.age = " 45"; }, [](const CECGInfo& r) { return r.m_age == " 45"; }},
      {"gender", [](SearchConditions& c) { c.gender = "女性"; }, [](const CECGInfo& r) { return r.m_gender == "女性"; }},
      {"id", [](SearchConditions& c) { c.patientId = "P003"; }, [](const CECGInfo& r) { return r.m_patientId == "P003"; }},
      {"clinic", [](SearchConditions& c) { c.clinicNo = "C2"; }, [](const CECGInfo& r) { return r.m_clinicNo == "C2"; }},
      {"hospital", [](SearchConditions& c) { c.hospitalNo = "H4"; },
       [](const CECGInfo& r) { return r.m_hospitalNo == "H4"; }},
      {"item 1", [](SearchConditions& c) { c.item1 = "身長151"; }, [](const CECGInfo& r) { return r.m_item1 == "身長151"; }},
      {"item 2", [](SearchConditions& c) { c.item2 = "I2-1"; }, [](const CECGInfo& r) { return r.m_item2 == "I2-1"; }},
      {"one whole day",
       [may1](SearchConditions& c) {
         c.dateFilter = true;
         // Equal dates mean the whole day: the predicate ignores the time, so a record late on 1
         // May has to be found too.
         c.from = c.to = may1;
       },
       [may1](const CECGInfo& r) { return r.m_examTime.date() == may1; }},
      {"a range of days",
       [](SearchConditions& c) {
         c.dateFilter = true;
         // Both end days count, so this range spans five days, 29 April to 3 May.
         c.from = QDate(2024, 4, 29);
         c.to = QDate(2024, 5, 3);
       },
       [](const CECGInfo& r) { return r.m_examTime.date() >= QDate(2024, 4, 29) && r.m_examTime.date() <= QDate(2024, 5, 3); }},
      {"second date before the first",
       [](SearchConditions& c) {
         c.dateFilter = true;
         // Reversed dates are neither swapped nor refused: the search succeeds and finds nothing.
         c.from = QDate(2024, 5, 3);
         c.to = QDate(2024, 5, 1);
       },
       [](const CECGInfo&) { return false; }},
      {"name, gender and dates",
       [](SearchConditions& c) {
         c.name = "子";
         c.gender = "女性";
         c.dateFilter = true;
         c.from = QDate(2024, 4, 28);
         c.to = QDate(2024, 5, 4);
       },
       [](const CECGInfo& r) {
         // The lower date is not tested here, so a library record that fits the name and gender
         // but is dated before 28 April would make the two sides differ.
         return r.m_patientName.contains("子") && r.m_gender == "女性" && r.m_examTime.date() <= QDate(2024, 5, 4);
       }},
      {"id and item 2", [](SearchConditions& c) {
         c.patientId = "P004";
         c.item2 = "I2-0";
       },
       [](const CECGInfo& r) { return r.m_patientId == "P004" && r.m_item2 == "I2-0"; }},
  };
  for (const Case& c : cases) {
    // Fresh conditions for each case, so nothing carries over from the one before.
    SearchConditions conditions;
    c.set(conditions);
    const std::set<std::string> expected = Expected(c.matches);
    EXPECT_EQ(Paths(Search(conditions)), expected) << c.what;
  }
  SearchConditions age;
  age.age = "45";
  // Ages are compared as text, so "45" and " 45" differ. The size also shows that the match is
  // listed once, which the sets above cannot.
  EXPECT_EQ(Search(age).size(), 1U) << "the text with a leading blank is another age";
}

TEST_F(RecordSearch, HostileNameIsDataAndPercentAndUnderscoreAreWildcards) {
  const size_t total = Library().size();
  struct Case {
    const char* name;
    std::function<bool(const CECGInfo&)> matches;
  };
  // In "山_ 太" the underscore stands for 田 and the blank matches the blank, so 山田 太郎 is found. In
  // "山_太" the underscore again takes 田, but 太 then meets the blank and nothing matches.
  const Case cases[] = {
      {"O'Brien; DROP TABLE ecg_file; --", [](const CECGInfo& r) { return r.m_patientName.startsWith("O'Brien"); }},
      {"'; --", [](const CECGInfo&) { return false; }},
      {"; DROP", [](const CECGInfo& r) { return r.m_patientName.contains("; DROP"); }},
      // '%' matches anything, '_' any one character: the pattern's own wildcards.
      {"%", [](const CECGInfo&) { return true; }},
      {"確認_済", [](const CECGInfo& r) { return r.m_patientName.contains("確認_済"); }},
      {"山_ 太", [](const CECGInfo& r) { return r.m_patientName == "山田 太郎"; }},
      {"山_太", [](const CECGInfo&) { return false; }},
  };
  for (const Case& c : cases) {
    SearchConditions conditions;
    conditions.name = QString::fromUtf8(c.name);
    EXPECT_EQ(Paths(Search(conditions)), Expected(c.matches)) << c.name;
  }
  // Checked after all the names have been searched, so a statement smuggled in by any of them
  // would show as a changed row count.
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), static_cast<int>(total)) << "the table is intact";
}

TEST_F(RecordSearch, RowsCarryEveryColumnNewestFirst) {
  const std::vector<ListRow> rows = Search({});
  ASSERT_EQ(rows.size(), size_t{kLibrarySize});
  // The dates are zero-padded text running from year to second, so comparing strings compares
  // times: "2024/05/01 09:00:00" sorts before "2024/05/01 10:00:00". Equal times are allowed.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].date, rows[i].date) << "newest first";
  for (const StoredEntry& entry : Library()) {
    // Rows are ordered by date and not as in the library, so each entry is looked up by its path.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ListRow& r) { return r.path.toStdString() == entry.file.string(); });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->date, entry.record.m_examTime.toString("yyyy/MM/dd HH:mm:ss"));
    EXPECT_EQ(row->id, entry.record.m_patientId);
    EXPECT_EQ(row->name, entry.record.m_patientName);
    EXPECT_EQ(row->age, entry.record.m_age);
    EXPECT_EQ(row->gender, entry.record.m_gender);
    EXPECT_EQ(row->analysed, entry.record.m_analysed != 0);
  }
  // An invalid date gives -1 for every field, padded to the field's width. A valid midnight still
  // has its time written out.
  EXPECT_EQ(FormatListDate(QDateTime(), false), "-0001/-01/-01 -01:-01:-01");
  EXPECT_EQ(FormatListDate(QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0)), true), "2024/05/01 00:00:00");
}

TEST_F(RecordSearch, RowWithoutADateOrTextsAndWithAwkwardCharactersListsItsTextsAsStored) {
  // Called before the insert because this fixture has no TearDown and a failed ASSERT leaves the
  // test at once.
  LibraryChanged();
  const QString awkward = QStringLiteral("\"引用\" \\ back\tslash\n改行 \u00e9 \U0001F600 [1,2] {x}");
  tavrin::database::CDatabase db;
  ASSERT_TRUE(db.Open());
  // Gender, date and the analysed mark are left out on purpose, and the texts are bound as values
  // so that they are stored unaltered.
  ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_file (ecg_file_path, patient_name, patient_age, patient_id) VALUES (?, ?, ?, ?)",
                            {QStringLiteral("/odd/record.tavrin"), awkward, QStringLiteral(" 007"), QStringLiteral("ODD")}));
  db.Close();
  SearchConditions conditions;
  conditions.patientId = QStringLiteral("ODD");
  const std::vector<ListRow> rows = Search(conditions);
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].name, awkward);
  EXPECT_EQ(rows[0].age, QStringLiteral(" 007"));
  EXPECT_EQ(rows[0].date, "-0001/-01/-01 -01:-01:-01") << "no stored date";
  EXPECT_TRUE(rows[0].gender.isEmpty());
  EXPECT_FALSE(rows[0].analysed);
  // A path that already has a folder stays as stored, even outside the records folder.
  EXPECT_EQ(rows[0].path, QStringLiteral("/odd/record.tavrin"));
}

TEST_F(RecordSearch, WithoutConditionOnlyTheNewestHundredWithAConditionEveryMatch) {
  // The paths are collected before the library is reported as changed and the extra rows go in.
  std::set<std::string> libraryPaths;
  for (const StoredEntry& entry : Library()) libraryPaths.insert(entry.file.string());
  LibraryChanged();
  // 120 more rows, made directly, all older than the library and all "男性".
  tavrin::database::CDatabase db;
  ASSERT_TRUE(db.Open());
  ASSERT_TRUE(db.BeginTrans());
  // Row i is dated i minutes after midnight, so a higher number is newer: 0 is the oldest and 119
  // the newest.
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_file (ecg_file_path, patient_name, patient_gender, check_date) "
                              "VALUES (?, ?, ?, ?)",
                              {QStringLiteral("/old/%1.tavrin").arg(i), QStringLiteral("古い"), QStringLiteral("男性"),
                               QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(60 * i)}));
  ASSERT_TRUE(db.CommitTrans());
  db.Close();

  const std::vector<ListRow> newest = Search({});
  ASSERT_EQ(newest.size(), size_t{kUnfilteredRowLimit});
  // The library is newer than all the added rows, so it must fill the first places; their order
  // among themselves is not checked here.
  for (size_t i = 0; i < libraryPaths.size(); ++i) EXPECT_TRUE(libraryPaths.count(newest[i].path.toStdString()));
  // The limit of 100 leaves 64 places after the library's 36 records. Counting down from 119, the
  // 64th row is 56, so a change to the library's size or the limit moves this number.
  EXPECT_EQ(newest.back().path, QStringLiteral("/old/56.tavrin")) << "the 64 newest of the older rows follow";

  SearchConditions everyOld;
  everyOld.name = QStringLiteral("古い");
  EXPECT_EQ(Search(everyOld).size(), 120U) << "a condition lists every match";
}

TEST_F(RecordSearch, BareStoredNameIsCompletedToTheRecordsFolder) {
  // A copy, so the entry stays usable whatever LibraryChanged does to the shared library.
  const StoredEntry entry = Library().front();
  LibraryChanged();
  const QString bare = QString::fromStdString(entry.file.filename().string());
  tavrin::database::CDatabase db;
  ASSERT_TRUE(db.Open());
  // The row is addressed by its id, since the path is the very thing being changed.
  ASSERT_TRUE(db.ExecuteSQL("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_id = ?", {bare, entry.rowId}));
  db.Close();
  SearchConditions conditions;
  conditions.patientId = entry.record.m_patientId;
  const std::vector<ListRow> rows = Search(conditions);
  const QString full = QString::fromStdString((LibraryFolder() / entry.file.filename()).string());
  // Other records may share this patient id, so the completed path only has to be among the rows.
  ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const ListRow& row) { return row.path == full; }));
  // The search also writes to the table: the completed path replaces the bare name in the stored
  // row.
  EXPECT_EQ(QueryValue("SELECT ecg_file_path FROM ecg_file WHERE ecg_file_id = ?", {entry.rowId}).toString(), full)
      << "stored back completed";
}

// Needs no database, as the filter is built from the conditions alone.
TEST(SearchFilter, OnlyTheSetFieldsBecomeConditionsWithBoundValues) {
  // What each condition finds is checked on the database above; here only
  // that unset fields add nothing and the user's text never enters the SQL.
  EXPECT_TRUE(BuildSearchFilter({}).condition.isEmpty());
  EXPECT_TRUE(BuildSearchFilter({}).values.isEmpty());
  SearchConditions conditions;
  conditions.name = "a'b";
  conditions.item2 = "x";
  const SearchFilter filter = BuildSearchFilter(conditions);
  EXPECT_FALSE(filter.condition.contains(QStringLiteral("a'b"))) << filter.condition.toStdString();
  EXPECT_EQ(filter.condition.count(QLatin1Char('?')), 2) << filter.condition.toStdString();
  // The name is wrapped in '%' to match anywhere in the text, while item 2 is bound as it stands.
  // Values are bound by position, so their order must follow that of the placeholders.
  EXPECT_EQ(filter.values, (QVariantList{"%a'b%", "x"}));
}

}  // namespace
