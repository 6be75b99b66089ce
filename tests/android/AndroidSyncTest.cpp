#include "app/records/android/AndroidSync.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/android/AndroidRecordBuilder.h"
#include "tests/android/SyncRig.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <chrono>

#include <vector>

namespace fs = std::filesystem;

namespace {

class AndroidSyncTest : public SyncRig {
 protected:
  static bool PullFoldersLeft() {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(tavrin::paths::WorkingFolder(), error))
      if (item.path().filename().string().starts_with("android-")) return true;
    return false;
  }
  // A tablet with new, transferred, marked, asked-again and malformed entries.
  void FillTablet() {
    PutOnTablet("ECG_20240301090000.xml", Record(2, "新規"));
    PutOnTablet("ECG_20240302090000.xml", Record(2, "転送済"));
    PutOnTablet("ECG_20240303090000.xml", Record(2, "削除予定"));
    PutOnTablet("ECG_20240304090000.xml", Record(3, "再送"));
    PutOnTablet("ECG_20240305090000.xml", Record(2, "取得失敗"));
    PutOnTablet("ECG_20240306090000.xml", "<ECG><Patient><RecordSecond>2");
    AndroidRecordFields tooLong;
    tooLong.recordSecond = 65536;
    tooLong.samplesPerLead.assign(12, 4);
    PutOnTablet("ECG_20240307090000.xml", BuildAndroidXml(tooLong));
    PutOnTablet(kList,
                "0@0_ECG_20240301090000.xml&1_ECG_20240302090000.xml&3_ECG_20240303090000.xml&"
                "2_ECG_20240304090000.xml&0_ECG_20240305090000.xml&0_ECG_20240306090000.xml&0_x.xml/..&"
                "0_ECG_20240307090000.xml&");
    FailPullOf("ECG_20240305090000.xml");
  }
};

TEST_F(AndroidSyncTest, PullsImportsAndMarksOnlyWhatWasStored) {
  // A record stored earlier under the asked-again name, with its row.
  {
    const fs::path earlier = records_ / "ECG_20240304090000.tavrin";
    std::ofstream(earlier) << "old";
    tavrin::database::CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("INSERT INTO ecg_file (ecg_file_path, patient_id, patient_name) VALUES (?, ?, ?)"),
                              {QString::fromStdString(earlier.string()), QStringLiteral("P-001"), QStringLiteral("旧")}));
  }
  FillTablet();
  SetAndroidTranmitSetting(1);
  SyncWitness witness;
  const AndroidSyncReport report = Sync(witness);
  EXPECT_EQ(report.status, AndroidSyncStatus::Done);
  EXPECT_EQ(report.pulled, 4);  // the failed pull and the unusable name are not pulled
  EXPECT_EQ(report.stored, 2);

  // Records folder and table. The record stored under the asked-again name
  // was not made of this tablet's entry, so it stays as it was and the
  // resend is a new record beside it.
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(NameOf(records_ / "ECG_20240301090000.tavrin"), QStringLiteral("新規"));
  EXPECT_EQ(NameOf(records_ / "ECG_20240304090000.tavrin"), QStringLiteral("旧"));
  EXPECT_EQ(ReadFileText(records_ / "ECG_20240304090000.tavrin"), "old");
  EXPECT_EQ(NameOf(records_ / "ECG_20240304090000-2.tavrin"), QStringLiteral("再送"));
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(records_ / "ECG_20240304090000-2.tavrin", contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 3);
  EXPECT_FALSE(fs::exists(records_ / "ECG_20240306090000.tavrin"));
  EXPECT_FALSE(fs::exists(records_ / "ECG_20240302090000.tavrin"));

  // The tablet's list: stored records marked, everything else as it was.
  EXPECT_EQ(TabletFile(kList),
            "1@1_ECG_20240301090000.xml&1_ECG_20240302090000.xml&3_ECG_20240303090000.xml&"
            "1_ECG_20240304090000.xml&0_ECG_20240305090000.xml&0_ECG_20240306090000.xml&0_x.xml/..&"
            "0_ECG_20240307090000.xml&");
  // The patient list arrived, from the table as it was before the import.
  const std::string patients = TabletFile("PatientInfo_List.xml");
  EXPECT_NE(patients.find("<Name>旧</Name>"), std::string::npos) << patients;

  // The list is pushed after every pull, and last.
  const std::string calls = Calls();
  const size_t listPush = calls.rfind(std::string("push "));
  EXPECT_NE(calls.substr(listPush).find(kList), std::string::npos) << calls;
  EXPECT_LT(calls.rfind("pull "), listPush);
  EXPECT_EQ(calls.find("ECG_20240302090000"), std::string::npos);  // transferred ones are not fetched again

  // Progress and the end message naming what was not stored.
  ASSERT_FALSE(witness.positions.empty());
  EXPECT_EQ(witness.positions.front(), 2);
  EXPECT_EQ(witness.positions.back(), 100);
  EXPECT_TRUE(std::is_sorted(witness.positions.begin(), witness.positions.end()));
  EXPECT_TRUE(witness.closed);
  ASSERT_EQ(witness.messages.size(), 1);
  EXPECT_EQ(witness.icons[0], AndroidSyncIcon::Information);
  for (const char* name : {"ECG_20240305090000.xml", "ECG_20240306090000.xml", "x.xml/..", "ECG_20240307090000.xml"})
    EXPECT_TRUE(witness.messages[0].contains(QString::fromUtf8(name))) << name << "\n" << witness.messages[0].toStdString();
  EXPECT_FALSE(PullFoldersLeft());
}

TEST_F(AndroidSyncTest, AndroidDelMarksStoredRecordsForDeletion) {
  PutOnTablet("a.xml", Record(1, "A"));
  PutOnTablet("b.xml", Record(1, "B"));
  PutOnTablet(kList, "0@0_a.xml&1_b.xml&");
  SetAndroidDelSetting(1);
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::Done);
  EXPECT_EQ(TabletFile(kList), "1@3_a.xml&1_b.xml&");
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(witness.messages.isEmpty());
  EXPECT_FALSE(fs::exists(TabletFolder() / "PatientInfo_List.xml"));  // "Android Tranmit" off
}

TEST_F(AndroidSyncTest, RecordThatCannotBeImportedStaysUnmarkedEvenWithAndroidDel) {
  PutOnTablet("a.xml", Record(1, "A"));
  PutOnTablet("bad.xml", "<ECG><Patient>");
  PutOnTablet(kList, "0@0_a.xml&0_bad.xml&");
  SetAndroidDelSetting(1);
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::Done);
  EXPECT_EQ(TabletFile(kList), "1@3_a.xml&0_bad.xml&");
  ASSERT_EQ(witness.messages.size(), 1);
  EXPECT_TRUE(witness.messages[0].contains(QStringLiteral("bad.xml")));
  // The next sync tries it again.
  SyncWitness again;
  Sync(again);
  EXPECT_NE(Calls().rfind("pull /sdcard/ECGDATA/XML/bad.xml"), Calls().find("pull /sdcard/ECGDATA/XML/bad.xml"));
}

// With every free name of the record taken, the end message gives the
// store's reason (which names, what to do), and the entry stays new.
TEST_F(AndroidSyncTest, UsedUpNamesAreNamedWithWhy) {
  for (int n = 1; n <= 100; ++n) std::ofstream(tavrin::paths::NumberedName(records_ / "a.tavrin", n)) << "taken";
  PutOnTablet("a.xml", Record(1, "A"));
  PutOnTablet(kList, "0@0_a.xml&");
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::Done);
  EXPECT_EQ(TabletFile(kList), "1@0_a.xml&");
  ASSERT_EQ(witness.messages.size(), 1);
  EXPECT_TRUE(witness.messages[0].contains(QStringLiteral("a.tavrin から a-100.tavrin までの名前がすべて使われています。")))
      << witness.messages[0].toStdString();
  EXPECT_EQ(Rows(), 0);
}

struct RefusalCase {
  const char* label;
  const char* devices;  // null: no adb in the program folder
  const char* says;     // what the message says after the failure line
};

std::string CaseName(const RefusalCase& c) { return testkit::Identifier(c.label); }

class AndroidSyncRefusal : public AndroidSyncTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AndroidSyncRefusal, NothingChangesOnEitherSide) {
  const RefusalCase& c = GetParam();
  PutOnTablet("a.xml", Record(1, "A"));
  PutOnTablet(kList, "0@0_a.xml&");
  SetAndroidTranmitSetting(1);
  if (c.devices == nullptr)
    fs::remove(program_ / "adb");
  else
    SetDevices(c.devices);
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::NotConnected) << c.label;
  ASSERT_EQ(witness.messages.size(), 1) << c.label;
  EXPECT_TRUE(witness.messages[0].startsWith(QStringLiteral("同期できませんでした"))) << c.label;
  EXPECT_TRUE(witness.messages[0].contains(QString::fromUtf8(c.says))) << c.label << "\n"
                                                                       << witness.messages[0].toStdString();
  EXPECT_EQ(witness.icons[0], AndroidSyncIcon::Stop);
  EXPECT_TRUE(witness.closed);
  EXPECT_EQ(TabletFile(kList), "0@0_a.xml&") << c.label;
  EXPECT_FALSE(fs::exists(TabletFolder() / "PatientInfo_List.xml")) << c.label;
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(fs::is_empty(records_));
  EXPECT_EQ(Calls().find("pull"), std::string::npos);
  EXPECT_EQ(Calls().find("push"), std::string::npos);
  EXPECT_FALSE(PullFoldersLeft());
}

TESTKIT_PRINT_CASES_BY_NAME(RefusalCase)
INSTANTIATE_TEST_SUITE_P(Refusals, AndroidSyncRefusal,
                         ::testing::Values(RefusalCase{"no tablet", "", "接続されていません"},
                                           RefusalCase{"unauthorised tablet", "R58M0001\tunauthorized\n",
                                                       "「許可」を選んでから"},
                                           RefusalCase{"two tablets", "R58M0001\tdevice\nR58M0002\tdevice\n",
                                                       "複数のタブレット"},
                                           RefusalCase{"adb missing", nullptr, "adb"}),
                         testkit::CaseNames());

// An adb that hangs (prints nothing, never ends) is ended after the silence
// limit and the sync says it failed; the tablet's list stays as it was.
class AndroidSyncHungAdb : public AndroidSyncTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AndroidSyncHungAdb, EndsTheSyncWithItsFailureMessage) {
  PutOnTablet("a.xml", Record(1, "A"));
  PutOnTablet(kList, "0@0_a.xml&");
  HangOn(GetParam(), std::chrono::seconds(2));
  SyncWitness witness;
  EXPECT_EQ(Sync(witness, std::chrono::milliseconds(500)).status, AndroidSyncStatus::Failed);
  ASSERT_EQ(witness.messages.size(), 1);
  EXPECT_TRUE(witness.messages[0].startsWith(QStringLiteral("同期できませんでした")));
  EXPECT_TRUE(witness.messages[0].contains(QStringLiteral("応答しなくなりました"))) << witness.messages[0].toStdString();
  EXPECT_EQ(witness.icons[0], AndroidSyncIcon::Stop);
  EXPECT_TRUE(witness.closed);
  EXPECT_EQ(TabletFile(kList), "0@0_a.xml&");
  EXPECT_FALSE(PullFoldersLeft());
}

INSTANTIATE_TEST_SUITE_P(Commands, AndroidSyncHungAdb, ::testing::Values("devices", "pull", "push"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(AndroidSyncTest, TabletWithoutListEndsQuietly) {
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::NoList);
  EXPECT_TRUE(witness.messages.isEmpty());
  EXPECT_TRUE(witness.closed);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(fs::exists(TabletFolder() / kList));
}

}  // namespace

namespace {

// A tablet list that must not lose or replace anything: what is on the
// tablet, what the sync must store, what the list reads afterwards and
// which names the end message gives.
struct HostileListCase {
  const char* label;
  const char* list;
  std::vector<std::pair<std::string, int>> records;  // tablet file, record seconds (0: 65535 s over 10 samples)
  std::vector<std::string> storedFiles;               // record files afterwards, in name order
  const char* rewritten;
  std::vector<std::string> named;  // in the end message
};

std::string CaseName(const HostileListCase& c) { return c.label; }
TESTKIT_PRINT_CASES_BY_NAME(HostileListCase)

class AndroidSyncHostileList : public AndroidSyncTest, public ::testing::WithParamInterface<HostileListCase> {};

TEST_P(AndroidSyncHostileList, EveryEntryIsKeptAndEveryRefusalNamed) {
  const HostileListCase& c = GetParam();
  // A record stored earlier under a name the tablet uses again.
  std::ofstream(records_ / "same.tavrin") << "stored earlier";
  for (const auto& [name, seconds] : c.records) {
    AndroidRecordFields fields;
    fields.recordSecond = seconds == 0 ? 65535 : seconds;
    if (seconds == 0) fields.samplesPerLead.assign(12, 10);
    PutOnTablet(name, BuildAndroidXml(fields));
  }
  PutOnTablet(kList, c.list);
  SyncWitness witness;
  EXPECT_EQ(Sync(witness).status, AndroidSyncStatus::Done);
  EXPECT_EQ(TabletFile(kList), c.rewritten);
  EXPECT_EQ(RecordFiles(), c.storedFiles);
  EXPECT_EQ(ReadFileText(records_ / "same.tavrin"), "stored earlier");
  EXPECT_EQ(Rows(), static_cast<int>(c.storedFiles.size()) - 1);
  if (c.named.empty()) {
    EXPECT_TRUE(witness.messages.isEmpty()) << witness.messages.join('\n').toStdString();
  } else {
    ASSERT_EQ(witness.messages.size(), 1);
    for (const std::string& name : c.named)
      EXPECT_TRUE(witness.messages[0].contains(QString::fromStdString(name))) << name << "\n"
                                                                             << witness.messages[0].toStdString();
  }
  EXPECT_FALSE(PullFoldersLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AndroidSyncHostileList,
    ::testing::Values(
        HostileListCase{"PathWithoutXmlBetweenRecords",
                        "1@0_good1.xml&0_/etc/passwd&0_rec2.xml&",
                        {{"good1.xml", 1}, {"rec2.xml", 1}},
                        {"good1.tavrin", "rec2.tavrin", "same.tavrin"},
                        "1@1_good1.xml&0_/etc/passwd&1_rec2.xml&",
                        {"/etc/passwd"}},
        HostileListCase{"LineFeedInAName",
                        "0@0_a.xml&0_b\nc.xml&0_d.xml&",
                        {{"a.xml", 1}, {"d.xml", 1}},
                        {"a.tavrin", "d.tavrin", "same.tavrin"},
                        "1@1_a.xml&0_b\nc.xml&1_d.xml&",
                        {"0_b?c.xml"}},
        // The tablet's own a.xml is another file than the one the entry names.
        HostileListCase{"FolderPartInAName",
                        "0@0_sub/a.xml&0_d.xml&",
                        {{"a.xml", 1}, {"d.xml", 1}},
                        {"d.tavrin", "same.tavrin"},
                        "1@0_sub/a.xml&1_d.xml&",
                        {"0_sub/a.xml"}},
        HostileListCase{"StatedLengthFarBeyondItsSamples",
                        "0@0_long.xml&0_a.xml&",
                        {{"long.xml", 0}, {"a.xml", 1}},
                        {"a.tavrin", "same.tavrin"},
                        "1@0_long.xml&1_a.xml&",
                        {"long.xml"}},
        HostileListCase{"HeaderAloneInTheFirstPiece",
                        "0@&0_a.xml&",
                        {{"a.xml", 1}},
                        {"a.tavrin", "same.tavrin"},
                        "1@1_a.xml&",
                        {}},
        HostileListCase{"NameOfAStoredRecord",
                        "0@2_same.xml&",
                        {{"same.xml", 1}},
                        {"same-2.tavrin", "same.tavrin"},
                        "1@1_same.xml&",
                        {}}),
    testkit::CaseNames());

}  // namespace
