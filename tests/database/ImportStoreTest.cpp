// The import store on real files and the record database: the free-name
// rule, a replacing file that cannot take its name, and a store killed after
// each of its steps followed by the start-up's recovery.

#include "app/database/ImportedRecord.h"
#include "app/database/StoreJournal.h"
#include "app/database/StoreRecovery.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/database/DatabaseTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

using namespace tavrin::database;
namespace fs = std::filesystem;

namespace {

// Runs StoreImportedRecord on real files in the configured records folder and real rows in
// ecg_file, then compares the files, rows, partial files and journal entries it leaves behind. The
// fixture empties the table, the folder and the journal before each test, so the tests can assert
// exact counts. Store stages the new bytes and runs one store; the two parameterised suites vary
// which names are taken and after which step a forked child kills itself. In the kill tests the
// parent then runs RecoverInterruptedStores and inspects the result. Old and new bytes differ, so
// a file's content tells which record it belongs to.
constexpr char kNewBytes[] = "the new record's bytes";
constexpr char kOldBytes[] = "the old record's bytes";

class ImportStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    QString records;
    GetDataPathSetting(records);
    folder = fs::path(records.toStdString());
    fs::remove_all(folder);
    // An entry left by an earlier test would be counted by JournalEntries and picked up by the
    // recovery, so the journal goes too.
    fs::remove_all(StoreJournalFolder());
    // remove_all deleted the folder itself; without it the files could not be written and the
    // iterator in Leftovers would throw.
    fs::create_directories(folder);
  }

  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // next call reads them.
  static void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

  // Adds a row without making a file, which is how a test gets a row whose file is gone. Update
  // fills in the key that is returned.
  static int AddRow(const QString& path, const QString& name) {
    CECGFileRS rs;
    EXPECT_TRUE(rs.Open() && rs.AddNew()) << rs.LastError().toStdString();
    rs.m_ecg_file_path = path;
    rs.m_patient_name = name;
    EXPECT_TRUE(rs.Update()) << rs.LastError().toStdString();
    return rs.m_ecg_file_id;
  }

  static std::vector<int32_t> Rows(const QString& path) {
    std::vector<int32_t> ids;
    EXPECT_TRUE(RowsAtPath(path, ids));
    return ids;
  }

  // Counts the whole table, so it also catches a stray row under a path that Rows was not asked
  // about.
  static int RowCount() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  // What is in the records folder besides the record files: partial files, say.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (tavrin::paths::IsPartialFileName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
  }

  static int JournalEntries() {
    std::error_code error;
    int entries = 0;
    // The error-code overloads turn a journal folder that does not exist into a count of 0 instead
    // of an exception; SetUp removes that folder and does not make it again.
    for (fs::directory_iterator it(StoreJournalFolder(), error), end; !error && it != end; it.increment(error)) ++entries;
    return entries;
  }

  // Stores kNewBytes wanting `wanted`, replacing these rows.
  static ImportedRecordOutcome Store(const fs::path& wanted, RowPath rowPath, std::vector<int32_t> replaced = {}) {
    tavrin::paths::StagedFile file;
    int error = 0;
    EXPECT_TRUE(file.WriteBytes(wanted, kNewBytes, error)) << error;
    ImportedRecordRequest request;
    // The request only points at the staged file, so the file has to outlive the call below.
    request.file = &file;
    request.rowPath = rowPath;
    request.replacedRows = std::move(replaced);
    // One text, one date, one float, one integer and one explicit null: the kill tests read all
    // five back to see that a recovered row is complete.
    request.fillRow = [](CECGFileRS& row) {
      row.m_patient_name = QStringLiteral("新しい 記録");
      row.m_check_date = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
      row.m_ecg_p_axis = 45.5f;
      row.m_ecg_hr = 72;
      row.m_patient_birthday.SetNull();
    };
    return StoreImportedRecord(request);
  }

  fs::path folder;
};

// ---- The free-name rule --------------------------------------------------

struct FreeNameCase {
  const char* name;
  int takenByFiles;       // names 1 .. n have a file
  int takenByRows;        // the next names are held by rows whose files are gone
  RowPath heldAs;         // how those rows hold them
  int expectedName;       // the n of the name given; 0: none
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FreeNameCase& c, std::ostream* os) { *os << c.name; }

class FreeName : public ImportStore, public ::testing::WithParamInterface<FreeNameCase> {};

TEST_P(FreeName, GivesTheFirstNameNoFileHasAndNoRowHolds) {
  const FreeNameCase& c = GetParam();
  const fs::path wanted = folder / "k.tavrin";
  int n = 1;
  for (; n <= c.takenByFiles; ++n) WriteFile(tavrin::paths::NumberedName(wanted, n), kOldBytes);
  // n runs on from the loop above: with 50 files and 49 rows, names 1 to 50 get files and 51 to 99
  // get rows only, which leaves 100 as the first free name.
  for (int held = 0; held < c.takenByRows; ++held, ++n) AddRow(RowText(tavrin::paths::NumberedName(wanted, n), c.heldAs), "held");
  const int rowsBefore = RowCount();

  // The new row is bare even where the held rows carry full paths, so those cases also show that a
  // name counts as held in either form.
  const ImportedRecordOutcome outcome = Store(wanted, RowPath::Bare);

  if (c.expectedName == 0) {
    EXPECT_FALSE(outcome.stored);
    EXPECT_TRUE(outcome.namesUsedUp);
    EXPECT_TRUE(outcome.failure.startsWith(QStringLiteral("心電図ファイルを保存できませんでした。\n")))
        << outcome.failure.toStdString();
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("k.tavrin から k-100.tavrin まで"))) << outcome.failure.toStdString();
    EXPECT_EQ(RowCount(), rowsBefore);
    // Name 100 is the last one tried; a file under 101 would mean the search ran past its end.
    EXPECT_FALSE(fs::exists(tavrin::paths::NumberedName(wanted, 101)));
  } else {
    const fs::path expected = tavrin::paths::NumberedName(wanted, c.expectedName);
    ASSERT_TRUE(outcome.stored) << outcome.failure.toStdString();
    EXPECT_EQ(outcome.file, expected);
    EXPECT_EQ(ReadFileText(expected), kNewBytes);
    EXPECT_EQ(Rows(QString::fromStdString(expected.filename().string())).size(), 1u);
    EXPECT_EQ(RowCount(), rowsBefore + 1);
  }
  // With all names free this loop does nothing; otherwise it shows that no existing file was
  // overwritten on the way to the free name.
  for (int taken = 1; taken <= c.takenByFiles; ++taken)
    EXPECT_EQ(ReadFileText(tavrin::paths::NumberedName(wanted, taken)), kOldBytes) << "another record's file stays";
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(JournalEntries(), 0);
}

// The cases sit on both sides of the limit: 99 names taken still gives the 100th, 100 taken gives
// none, whether files alone or files and rows together hold them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeName,
    ::testing::Values(FreeNameCase{"WantedNameFree", 0, 0, RowPath::Bare, 1},
                      FreeNameCase{"FirstNinetyNineTakenByFiles", 99, 0, RowPath::Bare, 100},
                      FreeNameCase{"AllHundredTakenByFiles", 100, 0, RowPath::Bare, 0},
                      FreeNameCase{"WantedNameHeldByABareRowWhoseFileIsGone", 0, 1, RowPath::Bare, 2},
                      FreeNameCase{"WantedNameHeldByAFullPathRowWhoseFileIsGone", 0, 1, RowPath::Full, 2},
                      FreeNameCase{"FilesAndRowsHoldTheFirstNinetyNine", 50, 49, RowPath::Full, 100},
                      FreeNameCase{"FilesAndRowsHoldAllHundred", 50, 50, RowPath::Bare, 0}),
    [](const ::testing::TestParamInfo<FreeNameCase>& info) { return std::string(info.param.name); });

// ---- The replace path when the file cannot take its name -----------------

TEST_F(ImportStore, ReplacingFileThatCannotTakeItsNameLeavesOnlyTheOldRowAndFile) {
  // The wanted name is held by a folder (with a file in it) once the new
  // file is staged: the rename fails, and the new row must go again.
  const fs::path wanted = folder / "S.tavrin";
  const int oldRow = AddRow(QStringLiteral("S.tavrin"), QStringLiteral("old"));
  fs::create_directories(wanted);
  // A file cannot be renamed onto a folder. The file inside also shows afterwards that the folder
  // was not cleared to make room.
  WriteFile(wanted / "inside", kOldBytes);
  const int rowsBefore = RowCount();

  const ImportedRecordOutcome outcome = Store(wanted, RowPath::Bare, {oldRow});

  EXPECT_FALSE(outcome.stored);
  EXPECT_FALSE(outcome.failure.isEmpty());
  // Comparing the whole list checks two things at once: the new row is gone and the old one was
  // not deleted.
  EXPECT_EQ(Rows(QStringLiteral("S.tavrin")), std::vector<int32_t>{oldRow});
  EXPECT_EQ(RowCount(), rowsBefore);
  EXPECT_EQ(ReadFileText(wanted / "inside"), kOldBytes);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(JournalEntries(), 0);
  // The failed store cleaned up after itself, so the recovery finds nothing to undo.
  EXPECT_EQ(RecoverInterruptedStores().undone, 0);
}

// ---- A kill after each step, then the start-up --------------------------

struct KillCase {
  const char* name;
  bool replace;
  StoreStep killedAfter;
  // A file that has its name decides the outcome: killed before that, the old state must return;
  // killed after it, the new record must stand.
  bool newRecordStands;  // else the old state
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledStore : public ImportStore, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledStore, NextStartLeavesTheOldRecordOrTheNewOneEachWithItsRow) {
  const KillCase& c = GetParam();
  const fs::path wanted = folder / "S.tavrin";
  const QString rowPath = QStringLiteral("S.tavrin");
  // A file of another workstation in the shared folder, without a row: never touched.
  const fs::path foreign = folder / "other.tavrin";
  WriteFile(foreign, kOldBytes);
  // Stays -1 for a new record, which no stored key equals, so the later comparison with the new
  // row's key holds there too.
  int oldRow = -1;
  if (c.replace) {
    WriteFile(wanted, kOldBytes);
    oldRow = AddRow(rowPath, QStringLiteral("old"));
  }

  // The child gets its own copy of the process, so the hook set in it does not affect the parent,
  // which later runs the recovery.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetStoreStepHook([&](StoreStep step) {
      // SIGKILL cannot be caught, so no destructor or clean-up runs and the disk stays just as the
      // step left it.
      if (step == c.killedAfter) raise(SIGKILL);
    });
    Store(wanted, RowPath::Bare, c.replace ? std::vector<int32_t>{oldRow} : std::vector<int32_t>{});
    // _exit skips the exit handlers and test teardown copied from the parent; the normal exit then
    // fails the signal check below.
    _exit(3);  // the step was never reached
  }
  int status = 0;
  // Waiting also makes sure the child is gone before the recovery starts, since a store that still
  // runs is left alone.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  const StoreRecoveryCounts counts = RecoverInterruptedStores();
  EXPECT_EQ(counts.left, 0);
  // One store was interrupted, so one entry is settled; whether it was completed or undone shows
  // in the files and rows checked next.
  EXPECT_EQ(counts.completed + counts.undone, 1);

  const std::vector<int32_t> rows = Rows(rowPath);
  if (c.newRecordStands) {
    EXPECT_EQ(ReadFileText(wanted), kNewBytes);
    ASSERT_EQ(rows.size(), 1u) << "one row on the new file";
    // A different key shows that the replacement is a row of its own and not the old row changed
    // in place.
    EXPECT_NE(rows.front(), oldRow);
    const QVariantList values{rows.front()};
    const QString where = QStringLiteral(" FROM ecg_file WHERE ecg_file_id = ?");
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT patient_name") + where, values).toString(), QStringLiteral("新しい 記録"));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT ecg_hr") + where, values).toInt(), 72);
    EXPECT_FLOAT_EQ(QueryValue(QStringLiteral("SELECT ecg_p_axis") + where, values).toFloat(), 45.5f);
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT check_date") + where, values).toString().startsWith("2024-03-05"));
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT patient_birthday") + where, values).isNull());
  } else if (c.replace) {
    EXPECT_EQ(ReadFileText(wanted), kOldBytes);
    EXPECT_EQ(rows, std::vector<int32_t>{oldRow}) << "only the old row on the old file";
  } else {
    EXPECT_FALSE(fs::exists(wanted));
    EXPECT_TRUE(rows.empty());
  }
  // A replace ends with one row either way, the old or the new; a new record has one row only if
  // it stands, else none.
  EXPECT_EQ(RowCount(), c.replace || c.newRecordStands ? 1 : 0);
  EXPECT_EQ(ReadFileText(foreign), kOldBytes);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(JournalEntries(), 0);
}

// RowAdded gives opposite results in the two groups: a replace adds its row before the file is
// placed and is rolled back, while a new record adds it afterwards and stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, KilledStore,
    ::testing::Values(KillCase{"NewRecordAfterTheJournal", false, StoreStep::Journaled, false},
                      KillCase{"NewRecordAfterTheFileIsPlaced", false, StoreStep::FilePlaced, true},
                      KillCase{"NewRecordAfterTheRowIsAdded", false, StoreStep::RowAdded, true},
                      KillCase{"ReplaceAfterTheJournal", true, StoreStep::Journaled, false},
                      KillCase{"ReplaceAfterTheNewRowIsAdded", true, StoreStep::RowAdded, false},
                      KillCase{"ReplaceAfterTheFileIsPlaced", true, StoreStep::FilePlaced, true},
                      KillCase{"ReplaceAfterTheOldRowsAreDeleted", true, StoreStep::ReplacedRowsDeleted, true}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

TEST_F(ImportStore, RecoveryLeavesAStoreThatIsStillRunning) {
  const fs::path wanted = folder / "S.tavrin";
  // The file is in place, its hash matches the intent and it has no row, just like a store killed
  // after FilePlaced. Only the entry still held open here tells the recovery to keep away.
  WriteFile(wanted, kNewBytes);
  StoreIntent intent;
  intent.file = wanted;
  intent.rowPath = QStringLiteral("S.tavrin");
  intent.contentHash = FileContentHash(wanted);
  StoreJournalEntry running;
  int error = 0;
  ASSERT_TRUE(running.Begin(intent, error)) << error;

  const StoreRecoveryCounts counts = RecoverInterruptedStores();

  // A running store is not counted at all, not even under left.
  EXPECT_EQ(counts.completed + counts.undone + counts.left, 0);
  EXPECT_TRUE(Rows(intent.rowPath).empty()) << "no row added for a store another instance runs";
  EXPECT_EQ(JournalEntries(), 1);
  running.Finish();
  EXPECT_EQ(JournalEntries(), 0);
}

}  // namespace
