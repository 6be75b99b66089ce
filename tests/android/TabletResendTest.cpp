// The tablet sync on the stand-in adb, where a record's row keeps the tablet
// entry it was made of: a resend replaces only what that same entry became,
// never a record saved here or made of another tablet's entry; and a sync
// whose list could not be written back is finished by the next one without
// storing anything twice.
#include "app/save/SaveRecord.h"
#include "app/settings/DeviceSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/android/SyncRig.h"
#include "tests/common/CaseNames.h"
#include "tests/print/RecordFileSupport.h"
#include "tests/save/RecordTableSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

class TabletResend : public SyncRig {
 protected:
  // Saves a record at this workstation as the user's F7 does: instrument
  // "001", so its file is "001-20240309140507.tavrin".
  void SaveAtTheWorkstation() {
    SetInstrumentNoSetting("001");
    const fs::path temporary = root_ / "temporary.tavrin";
    ASSERT_TRUE(WriteTestRecord(temporary, 10));
    saved_.m_examTime = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7));
    saved_.m_patientName = QStringLiteral("院内 花子");
    saved_.m_patientId = QStringLiteral("W-77");
    SaveState state{true, false, true, true, 10, {}};
    const SaveOutcome outcome = RecordSaver().Save(saved_, state, temporary);
    ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.message.toStdString();
    ASSERT_EQ(outcome.storedPath, records_ / "001-20240309140507.tavrin");
    savedFile_ = outcome.storedPath;
    savedBytes_ = ReadFileText(savedFile_);
  }
  // The saved record's file and row are as the save left them.
  void ExpectSavedRecordUntouched() {
    EXPECT_TRUE(ReadFileText(savedFile_) == savedBytes_) << "the saved record's bytes changed";
    EXPECT_EQ(RowsAt(savedFile_), 1);
    ExpectRowHoldsRecord(saved_.m_fileId, saved_, savedFile_);
  }
  static int Seconds(const fs::path& record) {
    RecordFileContents contents;
    return ReadRecordFile(record, contents) == RecordFileError::None ? contents.header.seconds : -1;
  }
  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  CECGInfo saved_;
  fs::path savedFile_;
  std::string savedBytes_;
};

TEST_F(TabletResend, ReplacesOnlyWhatThatEntryBecameNeverTheWorkstationsRecord) {
  SaveAtTheWorkstation();
  const char* entry = "001-20240309140507.xml";

  // The tablet sends a record of the saved record's name: a new record beside it.
  PutOnTablet(entry, Record(2, "初回"));
  PutOnTablet(kList, std::string("0@0_") + entry + "&");
  SyncWitness first;
  ASSERT_EQ(Sync(first).status, AndroidSyncStatus::Done);
  const fs::path tabletRecord = records_ / "001-20240309140507-2.tavrin";
  ASSERT_EQ(NameOf(tabletRecord), QStringLiteral("初回"));
  ExpectSavedRecordUntouched();

  // The tablet asks for it again, changed: the tablet's record is replaced in place.
  PutOnTablet(entry, Record(3, "再送"));
  PutOnTablet(kList, std::string("1@2_") + entry + "&");
  SyncWitness again;
  EXPECT_EQ(Sync(again).status, AndroidSyncStatus::Done);
  EXPECT_TRUE(again.messages.isEmpty()) << again.messages.join('\n').toStdString();
  ExpectSavedRecordUntouched();
  EXPECT_EQ(RowsAt(tabletRecord), 1);
  EXPECT_EQ(NameOf(tabletRecord), QStringLiteral("再送"));
  EXPECT_EQ(Seconds(tabletRecord), 3);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(RecordFiles(), (std::vector<std::string>{"001-20240309140507-2.tavrin", "001-20240309140507.tavrin"}));
  EXPECT_EQ(TabletFile(kList), std::string("1@1_") + entry + "&");
}

TEST_F(TabletResend, AnotherTabletsEntryOfTheSameNameIsANewRecord) {
  // Tablet A's record.
  PutOnTablet("ECG_20240309140507.xml", Record(1, "A の記録"));
  PutOnTablet(kList, "0@0_ECG_20240309140507.xml&");
  SyncWitness fromA;
  ASSERT_EQ(Sync(fromA).status, AndroidSyncStatus::Done);
  const fs::path recordOfA = records_ / "ECG_20240309140507.tavrin";
  const std::string bytesOfA = ReadFileText(recordOfA);

  // Tablet B asks for its entry of the same name again, twice: the first
  // time it was never imported from B, so it is a new record; the second
  // time it replaces that record of B's in place. A's record stays.
  SetDevices("R58M0002\tdevice\n");
  const fs::path recordOfB = records_ / "ECG_20240309140507-2.tavrin";
  for (const int seconds : {2, 3}) {
    SCOPED_TRACE(seconds);
    PutOnTablet("ECG_20240309140507.xml", Record(seconds, "B の記録"));
    PutOnTablet(kList, "1@2_ECG_20240309140507.xml&");
    SyncWitness fromB;
    EXPECT_EQ(Sync(fromB).status, AndroidSyncStatus::Done);
    EXPECT_TRUE(ReadFileText(recordOfA) == bytesOfA) << "tablet A's record changed";
    EXPECT_EQ(NameOf(recordOfA), QStringLiteral("A の記録"));
    EXPECT_EQ(RowsAt(recordOfB), 1);
    EXPECT_EQ(Seconds(recordOfB), seconds);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(RecordFiles(), (std::vector<std::string>{"ECG_20240309140507-2.tavrin", "ECG_20240309140507.tavrin"}));
  }
}

// How the final push of the tablet's list fails.
struct ListPushCase {
  const char* name;
  bool hangs;          // adb hangs (ended after the silence limit), or says the push failed
  const char* reason;  // what the message says after the failure line
};
TESTKIT_PRINT_CASES_BY_NAME(ListPushCase)

class TabletListNotWrittenBack : public TabletResend, public ::testing::WithParamInterface<ListPushCase> {};

TEST_P(TabletListNotWrittenBack, NamesWhatWasStoredAndTheNextSyncMarksItWithoutStoringAgain) {
  const ListPushCase& c = GetParam();
  for (const char* name : {"a", "b", "c"}) PutOnTablet(std::string(name) + ".xml", Record(1, name));
  PutOnTablet(kList, "0@0_a.xml&0_b.xml&0_c.xml&");

  // The records are stored, the tablet still lists them as new, and the
  // message says what was stored.
  if (c.hangs)
    HangOn("push", std::chrono::seconds(2));
  else
    FailPushOf(kList);
  SyncWitness cut;
  const AndroidSyncReport first = Sync(cut, std::chrono::milliseconds(500));
  EXPECT_EQ(first.status, AndroidSyncStatus::Failed);
  EXPECT_EQ(first.stored, 3);
  EXPECT_EQ(TabletFile(kList), "0@0_a.xml&0_b.xml&0_c.xml&");
  ASSERT_EQ(cut.messages.size(), 1);
  EXPECT_EQ(cut.icons[0], AndroidSyncIcon::Stop);
  const QString& said = cut.messages[0];
  EXPECT_TRUE(said.startsWith(QStringLiteral("同期できませんでした"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("次の記録は保存しました"))) << said.toStdString();
  for (const char* name : {"a", "b", "c"})
    EXPECT_TRUE(said.contains(QStringLiteral("%1.xml → %1.tavrin").arg(QLatin1String(name)))) << said.toStdString();
  EXPECT_EQ(Rows(), 3);

  // The next sync marks them on the tablet and stores nothing twice.
  Recover();
  SyncWitness next;
  const AndroidSyncReport finished = Sync(next);
  EXPECT_EQ(finished.status, AndroidSyncStatus::Done);
  EXPECT_EQ(finished.alreadyStored, 3);
  EXPECT_EQ(finished.stored, 0);
  EXPECT_TRUE(next.messages.isEmpty()) << next.messages.join('\n').toStdString();
  EXPECT_EQ(TabletFile(kList), "1@1_a.xml&1_b.xml&1_c.xml&");
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(RecordFiles(), (std::vector<std::string>{"a.tavrin", "b.tavrin", "c.tavrin"}));
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(Count(Calls(), std::string("pull /sdcard/ECGDATA/XML/") + name + ".xml"), 1) << "pulled again: " << name;
}

INSTANTIATE_TEST_SUITE_P(FinalPush, TabletListNotWrittenBack,
                         ::testing::Values(ListPushCase{"AdbHangs", true, "応答しなくなりました"},
                                           ListPushCase{"AdbSaysItFailed", false, "記録一覧を更新できませんでした"}),
                         testkit::CaseNames());

}  // namespace
