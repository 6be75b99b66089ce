// F7 and the save after a stop: the record file in the records folder and its
// ecg_file row, whole or not at all.
#include "app/save/SaveRecord.h"
#include "app/database/StoreJournal.h"
#include "app/database/StoreRecovery.h"
#include "platform/paths/PrivateFiles.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "platform/paths/Paths.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/print/RecordFileSupport.h"

#include <QSqlQuery>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) { return ReadFileText(path); }

int RowCount() { return QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(); }

class SaveRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    dataFolder = TempProfile::Current().Root() / ("records-" + std::to_string(++serial));
    SetDataPathSetting(QString::fromStdString(dataFolder.string()));
    SetInstrumentNoSetting("001");
    ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
    temporary = tavrin::paths::TemporaryRecordFile();
    ASSERT_TRUE(WriteTestRecord(temporary, 10));
    record.m_examTime = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
    record.m_birthday = QDateTime(QDate(1970, 1, 2), QTime(0, 0));
    record.m_patientName = "佐藤 花子";
    record.m_age = "54";
    record.m_gender = "女性";
    record.m_patientId = "000123";
    record.m_clinicNo = "C1";
    record.m_hospitalNo = "H2";
    record.m_item1 = "身長170";
    record.m_item2 = "x";
    record.m_analysed = 1;
    record.m_pPresent = 1;
    record.m_hr = 72;
    record.m_pDuration = 100;
    record.m_pr = 160;
    record.m_qrs = 96;
    record.m_qt = 380;
    record.m_qtc = 410;
    record.m_pAxis = 45;
    record.m_qrsAxis = -30;
    record.m_tAxis = 20;
    record.m_rv5sv1 = 3.25F;
    record.m_rv5sv1Valid = 1;
    record.m_rAvl = 0.5F;
    record.m_sV3 = -1.25F;
    record.m_statements = "洞調律 左室高電位 ";
    record.m_classification = "境界域(9130)";
    record.m_statementCodes = "1100 3210 ";
    record.m_minnesotaCodes = "3-1 5-2";
    record.m_qrsNames = "qR-rS-";
    record.m_marks = WaveMarks{{110, 160, 200, 290, 560}};
    state = SaveState{true, false, true, true, 10, {}};
  }
  fs::path Stored() const { return dataFolder / "001-20240305091530.tavrin"; }
  // The frames of a record file, or of a record file's bytes kept earlier,
  // with the reader's verdict (a record cut short reads as an error both times).
  std::pair<RecordFileError, LeadSamples> Frames(const fs::path& file) const {
    LeadSamples leads;
    const RecordFileError error = ReadRecordFrames(file, 0, 5000, leads);
    return {error, leads};
  }
  std::pair<RecordFileError, LeadSamples> Frames(const std::string& bytes) const {
    const fs::path copy = TempProfile::Current().Root() / "frames-before.tavrin";
    { std::ofstream(copy, std::ios::binary) << bytes; }
    return Frames(copy);
  }
  void ExpectNothingSaved(const SaveOutcome& outcome, const std::string& before) {
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_FALSE(state.recordSaved);
    EXPECT_EQ(record.m_fileId, -1);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(fs::exists(Stored()));
    // The save writes the reviewed marks back into the temporary record before it copies it;
    // the recording itself stays whole.
    EXPECT_EQ(FileBytes(temporary).size(), before.size());
    EXPECT_EQ(Frames(temporary), Frames(before)) << "the temporary record's frames stay as they were";
    if (fs::is_directory(dataFolder)) {
      EXPECT_TRUE(fs::is_empty(dataFolder)) << "no partial file is left";
    }
  }

  static inline int serial = 0;
  fs::path dataFolder, temporary;
  CECGInfo record;
  SaveState state;
  RecordSaver saver;
};

}  // namespace

TEST_F(SaveRecord, StoresByteEqualFileAndOneRowWithTheRecordsValues) {
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
  EXPECT_EQ(outcome.message, kSavedMessage);
  EXPECT_TRUE(state.recordSaved);
  EXPECT_EQ(outcome.storedPath, Stored());
  EXPECT_EQ(FileBytes(Stored()), FileBytes(temporary));
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(record.m_fileId, QueryValue("SELECT MAX(ecg_file_id) FROM ecg_file").toInt());
  EXPECT_EQ(outcome.rowId, record.m_fileId);

  // The marks went back into the temporary file before the copy.
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(Stored(), contents), RecordFileError::None);
  EXPECT_EQ(contents.recordMarks.position, record.m_marks.position);

  ExpectRowHoldsRecord(record.m_fileId, record, Stored());

  // Saving twice only says so.
  const SaveOutcome again = saver.Save(record, state, temporary);
  EXPECT_EQ(again.status, SaveStatus::AlreadySaved);
  EXPECT_EQ(again.message, kAlreadySavedMessage);
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(SaveRecord, RecordWithoutPWaveHasItsPMarksZeroedInFileAndMemory) {
  record.m_pPresent = 0;
  record.m_leadMarks.fill(WaveMarks{{11, 22, 33, 44, 55}});
  ASSERT_EQ(saver.Save(record, state, temporary).status, SaveStatus::Saved);
  EXPECT_EQ(record.m_marks.position, (std::array<int32_t, 5>{0, 0, 200, 290, 560}));
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(Stored(), contents), RecordFileError::None);
  EXPECT_EQ(contents.recordMarks.position, (std::array<int32_t, 5>{0, 0, 200, 290, 560}));
  for (const WaveMarks& marks : contents.leadMarks) EXPECT_EQ(marks.position, (std::array<int32_t, 5>{0, 0, 33, 44, 55}));
}

TEST_F(SaveRecord, AsksForThePatientOnceAndCancelChangesNothing) {
  state.patientEntered = false;
  saver.askPatient = [](CECGInfo&) { return false; };
  EXPECT_EQ(saver.Save(record, state, temporary).status, SaveStatus::Cancelled);
  EXPECT_FALSE(state.patientEntered);
  EXPECT_EQ(RowCount(), 0);
  saver.askPatient = [](CECGInfo& r) {
    r.m_patientName = "新しい 名前";
    return true;
  };
  EXPECT_EQ(saver.Save(record, state, temporary).status, SaveStatus::Saved);
  EXPECT_TRUE(state.patientEntered);
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file").toString(), "新しい 名前");
}

TEST_F(SaveRecord, NothingWhileRecordingOrWithoutRecord) {
  state.idle = false;
  EXPECT_EQ(saver.Save(record, state, temporary).status, SaveStatus::NotRun);
  state.idle = true;
  state.recordPresent = false;
  EXPECT_EQ(saver.Save(record, state, temporary).status, SaveStatus::NotRun);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(SaveRecord, OnlyRecordsOfTenSecondsGoToAutomaticUpload) {
  SetValidModeSettings(true, true, 0);
  state.secondsRecorded = 9;
  EXPECT_EQ(saver.Save(record, state, temporary).uploadTargets, 0);
  state = SaveState{true, false, true, true, 10, {}};
  record.m_examTime = record.m_examTime.addSecs(1);
  EXPECT_EQ(saver.Save(record, state, temporary).uploadTargets, 1);
  SetValidModeSettings(false, false, 0);
}

TEST_F(SaveRecord, RecordsFolderThatCannotBeWrittenLeavesRecordUnsavedAndRetryWorks) {
  const std::string before = FileBytes(temporary);
  // A file where the folder should be: no record file can be made inside it.
  fs::create_directories(dataFolder.parent_path());
  { std::ofstream(dataFolder) << "not a folder"; }
  SaveOutcome outcome = saver.Save(record, state, temporary);
  EXPECT_EQ(outcome.status, SaveStatus::Failed);
  EXPECT_TRUE(outcome.message.startsWith("Save Failed, LastErrorNo(")) << outcome.message.toStdString();
  EXPECT_FALSE(state.recordSaved);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(FileBytes(temporary).size(), before.size());
  fs::remove(dataFolder);
  outcome = saver.Save(record, state, temporary);
  EXPECT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
  EXPECT_EQ(RowCount(), 1);
}

// Makes a folder unwritable for this process for its lifetime. Permissions do not bind the
// superuser, so as root the folder gets an empty read-only file system mounted over it.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    if (geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      ready_ = true;
    } else {
      mounted_ = mount("tavrin-test", folder_.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") == 0;
      ready_ = mounted_;
      if (!mounted_) why_ = std::string("cannot mount a read-only file system here: ") + std::strerror(errno);
    }
  }
  ~UnwritableFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    else if (geteuid() != 0) fs::permissions(folder_, fs::perms::owner_all);
  }
  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
  bool ready_ = false;
  std::string why_;
};

TEST_F(SaveRecord, ReadOnlyRecordsFolderLeavesRecordUnsaved) {
  const std::string before = FileBytes(temporary);
  SaveOutcome outcome;
  {
    UnwritableFolder readOnly(dataFolder);
    if (!readOnly.Ready()) GTEST_SKIP() << readOnly.Why();
    std::error_code probe;
    ASSERT_FALSE(fs::create_directory(dataFolder / "probe", probe)) << "the folder is still writable";
    outcome = saver.Save(record, state, temporary);
  }
  ExpectNothingSaved(outcome, before);
}

TEST_F(SaveRecord, FullDiskDuringTheCopyLeavesRecordUnsaved) {
  const std::string before = FileBytes(temporary);
  saver.copyFile = [](const fs::path&, const fs::path&, int& error, bool) {
    error = ENOSPC;
    return false;
  };
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  // The temporary file got its marks written back; nothing else changed.
  EXPECT_EQ(outcome.status, SaveStatus::Failed);
  EXPECT_TRUE(outcome.message.contains("LastErrorNo(28)"));
  EXPECT_FALSE(state.recordSaved);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_FALSE(fs::exists(Stored()));
  EXPECT_EQ(FileBytes(temporary).size(), before.size());
}

TEST(RecordFileCopy, FileSizeLimitFailsTheCopyAndLeavesNoPartialFile) {
  const fs::path folder = TempProfile::Current().Root() / "copy-limit";
  fs::create_directories(folder);
  const fs::path source = folder / "source.tavrin";
  ASSERT_TRUE(WriteTestRecord(source, 10));
  const fs::path target = folder / "target.tavrin";
  { std::ofstream(target) << "older record"; }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The disk fills after 64 KiB: writes beyond fail with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    int error = 0;
    const bool copied = CopyRecordFile(source, target, error);
    _exit(copied ? 0 : (error == EFBIG ? 3 : 4));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadFileText(target), "older record") << "the destination keeps what it held";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2) << "no partial file is left beside it";
}

TEST_F(SaveRecord, RowFailureKeepsTheStoredFileAndTheRetryAddsItsRowWithoutASecondCopy) {
  SaveOutcome outcome;
  {
    RefusedRowInserts refused;
    ASSERT_TRUE(refused.Active());
    outcome = saver.Save(record, state, temporary);
  }
  EXPECT_EQ(outcome.status, SaveStatus::Failed);
  EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("心電図ファイルは保存しましたが、データベースに記録を保存できませんでした。"))) << outcome.message.toStdString();
  EXPECT_TRUE(outcome.message.contains(QString::fromStdString(Stored().string()))) << outcome.message.toStdString();
  EXPECT_FALSE(state.recordSaved);
  EXPECT_EQ(state.storedWithoutRow, Stored());
  EXPECT_EQ(FileBytes(Stored()), FileBytes(temporary)) << "the copied record stays";
  EXPECT_EQ(RowCount(), 0);

  // The marks changed before the retry: the same file gets them, and its row.
  record.m_marks = WaveMarks{{120, 170, 210, 300, 570}};
  const SaveOutcome retry = saver.Save(record, state, temporary);
  ASSERT_EQ(retry.status, SaveStatus::Saved) << retry.message.toStdString();
  EXPECT_EQ(retry.storedPath, Stored());
  EXPECT_TRUE(state.storedWithoutRow.empty());
  ASSERT_EQ(RowCount(), 1);
  ExpectRowHoldsRecord(record.m_fileId, record, Stored());
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(Stored(), contents), RecordFileError::None);
  EXPECT_EQ(contents.recordMarks.position, record.m_marks.position);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dataFolder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no second copy";
}

TEST_F(SaveRecord, TakenNameKeepsTheOtherRecordAndStoresUnderTheNextFreeName) {
  fs::create_directories(dataFolder);
  { std::ofstream(Stored()) << "another workstation's record"; }
  { std::ofstream(dataFolder / "001-20240305091530-2.tavrin") << "a third one"; }
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
  const fs::path third = dataFolder / "001-20240305091530-3.tavrin";
  EXPECT_EQ(outcome.storedPath, third);
  EXPECT_EQ(ReadFileText(Stored()), "another workstation's record");
  EXPECT_EQ(ReadFileText(dataFolder / "001-20240305091530-2.tavrin"), "a third one");
  EXPECT_EQ(FileBytes(third), FileBytes(temporary));
  ExpectRowHoldsRecord(record.m_fileId, record, third);
}

// Two workstations sharing the records folder, the instrument number and the
// database save a record of the same second at the same moment.
TEST_F(SaveRecord, TwoProcessesSavingTheSameNameAtOnceKeepBothRecords) {
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  fs::create_directories(dataFolder);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      close(release[1]);
      char byte;
      [[maybe_unused]] const ssize_t got = read(release[0], &byte, 1);  // returns when the parent closes its end
      // Each its own temporary record, told apart by the patient.
      const fs::path own = dataFolder.parent_path() / ("temp-" + std::to_string(i) + ".tavrin");
      if (!WriteTestRecord(own, 10)) _exit(5);
      record.m_patientName = QStringLiteral("patient %1").arg(i);
      SaveState childState{true, false, true, true, 10, {}};
      const SaveOutcome outcome = saver.Save(record, childState, own);
      _exit(outcome.status == SaveStatus::Saved ? 0 : 6);
    }
  }
  close(release[0]);
  close(release[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const fs::path second = dataFolder / "001-20240305091530-2.tavrin";
  ASSERT_TRUE(fs::exists(Stored()));
  ASSERT_TRUE(fs::exists(second));
  ASSERT_EQ(RowCount(), 2);
  std::set<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    const QString path =
        QueryValue("SELECT ecg_file_path FROM ecg_file WHERE patient_name = ?", {QStringLiteral("patient %1").arg(i)})
            .toString();
    paths.insert(path.toStdString());
    const fs::path own = dataFolder.parent_path() / ("temp-" + std::to_string(i) + ".tavrin");
    EXPECT_EQ(FileBytes(path.toStdString()), FileBytes(own)) << "each row points at its own record";
  }
  EXPECT_EQ(paths, (std::set<std::string>{Stored().string(), second.string()}));
}

// A save killed after each of its steps, then the start-up's recovery: the
// record is either not saved at all, or saved with exactly one row.
struct KilledSaveCase {
  const char* name;
  tavrin::database::StoreStep killedAfter;
  bool saved;
};

void PrintTo(const KilledSaveCase& c, std::ostream* os) { *os << c.name; }

class KilledSave : public SaveRecord, public ::testing::WithParamInterface<KilledSaveCase> {
 protected:
  void SetUp() override {
    SaveRecord::SetUp();
    fs::remove_all(tavrin::database::StoreJournalFolder());
  }
};

TEST_P(KilledSave, NextStartLeavesNoRecordOrTheRecordWithOneRow) {
  const KilledSaveCase& c = GetParam();
  fs::create_directories(dataFolder);
  // Another workstation's record file without a row in the shared folder: never touched.
  const fs::path foreign = dataFolder / "002-20240305091530.tavrin";
  { std::ofstream(foreign) << "another workstation's record"; }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tavrin::database::SetStoreStepHook([&](tavrin::database::StoreStep step) {
      if (step == c.killedAfter) raise(SIGKILL);
    });
    saver.Save(record, state, temporary);
    _exit(3);  // the step was never reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  const tavrin::database::StoreRecoveryCounts counts = tavrin::database::RecoverInterruptedStores();
  EXPECT_EQ(counts.left, 0);

  if (c.saved) {
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(FileBytes(Stored()), FileBytes(temporary));
    const int32_t id = QueryValue("SELECT ecg_file_id FROM ecg_file").toInt();
    ExpectRowHoldsRecord(id, record, Stored());
  } else {
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(fs::exists(Stored()));
  }
  EXPECT_EQ(FileBytes(foreign), "another workstation's record");
  for (const auto& entry : fs::directory_iterator(dataFolder))
    EXPECT_FALSE(tavrin::paths::IsPartialFileName(entry.path().filename().string())) << entry.path();
  EXPECT_TRUE(fs::is_empty(tavrin::database::StoreJournalFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledSave,
    ::testing::Values(KilledSaveCase{"AfterTheJournal", tavrin::database::StoreStep::Journaled, false},
                      KilledSaveCase{"AfterTheFileIsPlaced", tavrin::database::StoreStep::FilePlaced, true},
                      KilledSaveCase{"AfterTheRowIsAdded", tavrin::database::StoreStep::RowAdded, true}),
    [](const ::testing::TestParamInfo<KilledSaveCase>& info) { return std::string(info.param.name); });

TEST_F(SaveRecord, RowRefusedAndNoRetryTheNextStartAddsTheRow) {
  fs::remove_all(tavrin::database::StoreJournalFolder());
  {
    RefusedRowInserts refused;
    ASSERT_TRUE(refused.Active());
    ASSERT_EQ(saver.Save(record, state, temporary).status, SaveStatus::Failed);
  }
  ASSERT_EQ(RowCount(), 0);
  ASSERT_TRUE(fs::exists(Stored()));

  // The program quits without another save; the next start completes it.
  EXPECT_EQ(tavrin::database::RecoverInterruptedStores().completed, 1);
  ASSERT_EQ(RowCount(), 1);
  ExpectRowHoldsRecord(QueryValue("SELECT ecg_file_id FROM ecg_file").toInt(), record, Stored());
  EXPECT_EQ(tavrin::database::RecoverInterruptedStores().completed, 0) << "done once";
}

TEST_F(SaveRecord, RecordDatabaseOutOfReachStoresNothing) {
  // Without the rows no name can be known to be free: nothing is stored.
  const std::string before = FileBytes(temporary);
  const fs::path database = tavrin::database::DefaultDatabaseFile();
  ASSERT_TRUE(fs::exists(database));
  fs::rename(database, database.string() + ".away");
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  fs::rename(database.string() + ".away", database);
  EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("データベースに記録を保存できませんでした。"))) << outcome.message.toStdString();
  ExpectNothingSaved(outcome, before);
}

TEST_F(SaveRecord, NameAnotherRowHoldsIsPassedOverAndUsedUpNamesSayWhy) {
  // A row still holds the first name although its file was removed outside the program.
  {
    tavrin::database::CECGFileRS rs;
    ASSERT_TRUE(rs.Open() && rs.AddNew());
    rs.m_ecg_file_path = QString::fromStdString(Stored().string());
    rs.m_patient_name = QStringLiteral("another patient");
    ASSERT_TRUE(rs.Update());
  }
  const SaveOutcome first = saver.Save(record, state, temporary);
  ASSERT_EQ(first.status, SaveStatus::Saved) << first.message.toStdString();
  EXPECT_EQ(first.storedPath, dataFolder / "001-20240305091530-2.tavrin");
  EXPECT_FALSE(fs::exists(Stored()));

  for (int n = 3; n <= 100; ++n) std::ofstream(dataFolder / ("001-20240305091530-" + std::to_string(n) + ".tavrin")) << "x";
  SaveState again{true, false, true, true, 10, {}};
  const SaveOutcome full = saver.Save(record, again, temporary);
  EXPECT_EQ(full.status, SaveStatus::Failed);
  EXPECT_EQ(full.message,
            QStringLiteral("心電図ファイルを保存できませんでした。\n"
                           "001-20240305091530.tavrin から 001-20240305091530-100.tavrin までの名前がすべて使われています。"
                           "使わない記録を削除するか別のフォルダーに移してから、もう一度行ってください。"));
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(SaveRecord, RecordThatLacksTheFramesItsHeaderAnnouncesIsRefused) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"frames cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 2000); }},
      {"no header (the recording could not be written)",
       [](const fs::path& file) {
         std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
         stream.write(std::string(200, '\0').data(), 200);
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(WriteTestRecord(temporary, 10));
    test.damage(temporary);
    const std::string before = FileBytes(temporary);
    const SaveOutcome outcome = saver.Save(record, state, temporary);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("記録が完全でないため、保存しませんでした。\n"))) << outcome.message.toStdString();
    ExpectNothingSaved(outcome, before);
  }
}

TEST_F(SaveRecord, RecordFilesArePrivateOrTakeTheirFoldersGroupAccess) {
  const mode_t previous = umask(022);
  QString folder;
  GetDataPathSetting(folder);
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
  struct stat info {};
  ASSERT_EQ(stat(dataFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u) << "a records folder the program creates";
  ASSERT_EQ(stat(outcome.storedPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // A folder a clinic shares with its group.
  const fs::path shared = dataFolder.parent_path() / ("shared-" + std::to_string(serial));
  fs::create_directories(shared);
  chmod(shared.c_str(), 02770);
  SetDataPathSetting(QString::fromStdString(shared.string()));
  state = SaveState{true, false, true, true, 10, {}};
  record.m_examTime = record.m_examTime.addSecs(1);
  const SaveOutcome sharedOutcome = saver.Save(record, state, temporary);
  umask(previous);
  ASSERT_EQ(sharedOutcome.status, SaveStatus::Saved) << sharedOutcome.message.toStdString();
  ASSERT_EQ(stat(sharedOutcome.storedPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u) << "readable and writable by the folder's group, never by others";
}

TEST_F(SaveRecord, RelativeDataPathSavesIntoTheDefaultFolder) {
  SetDataPathSetting("relative/records");
  const fs::path current = fs::current_path();
  fs::current_path(TempProfile::Current().Root());
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  fs::current_path(current);
  ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
  EXPECT_EQ(outcome.storedPath, tavrin::paths::DataFolder() / "001-20240305091530.tavrin");
  EXPECT_TRUE(outcome.storedPath.is_absolute());
  EXPECT_FALSE(fs::exists(TempProfile::Current().Root() / "relative"));
  fs::remove(outcome.storedPath);
}

TEST(StoredRecordName, InstrumentNumberBecomesOneSafeComponent) {
  const QDateTime exam(QDate(2024, 3, 5), QTime(9, 15, 30));
  EXPECT_EQ(StoredRecordName("001", exam), "001-20240305091530.tavrin");
  EXPECT_EQ(StoredRecordName("../x", exam), ".._x-20240305091530.tavrin");
  EXPECT_EQ(StoredRecordName("", exam), "_-20240305091530.tavrin");
}
