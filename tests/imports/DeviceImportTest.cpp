// Records of the handheld recorder imported as version-'0' records with
// three seconds of lead-in, analysed within the time limit, and their rows.
#include "app/analysisrun/AnalysisRun.h"
#include "app/imports/DeviceRecordImport.h"
#include "app/imports/HandheldTransfer.h"
#include "app/review/StringTable.h"
#include "platform/paths/Paths.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <set>

namespace {

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

class DeviceImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    const fs::path root = TempProfile::Current().Root() / ("device-" + std::to_string(++serial));
    records = root / "records";
    incoming = root / "incoming";
    fs::create_directories(records);
    SetDataPathSetting(QString::fromStdString(records.string()));
    SetAutoDiagnosisSetting(1);
    SetEnableClassifySetting(1);
    SetLeadSet(0, true);
  }
  fs::path Write(const std::string& name, const DeviceFileContent& content) {
    WriteBytesTo(incoming / name, DeviceFileBytes(content));
    return incoming / name;
  }
  QVariant Column(const std::string& name, const char* column) {
    return QueryValue(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM ecg_file WHERE ecg_file_path = ?"),
                      {QString::fromStdString(name)});
  }
  int RowCount() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  static inline int serial = 0;
  fs::path records, incoming;
};

TEST_F(DeviceImportTest, TenSecondsBecomeAThirteenSecondRecordWithTheLeadInFirst) {
  DeviceFileContent content;
  const std::vector<int16_t> samples = SinusSamples(500, 10);
  content.samples = samples;
  int listed = 0;
  ASSERT_EQ(ImportDeviceRecord(Write("rec.tavrin", content), [&listed](const CECGFileRS&) { ++listed; }), DeviceImport::Imported);
  EXPECT_EQ(listed, 1);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(records / "rec.tavrin", contents), RecordFileError::None);
  EXPECT_EQ(contents.header.version, kRecordVersion30);
  EXPECT_EQ(contents.header.sampleRate, 500);
  EXPECT_EQ(contents.header.seconds, 13);
  EXPECT_EQ(LeadName(contents.header.leadSet, 6), "V1");
  EXPECT_EQ(fs::file_size(records / "rec.tavrin"), 144u + 13u * 500 * 24);
  LeadSamples leads;
  ASSERT_EQ(ReadRecordFrames(records / "rec.tavrin", 0, 13 * 500, leads), RecordFileError::None);
  ASSERT_EQ(leads[1].size(), 6500u);
  EXPECT_EQ(leads[1][1499], 0) << "lead-in";
  EXPECT_EQ(leads[1][1500], samples[1]);
  EXPECT_EQ(leads[11][6499], samples[samples.size() - 1]);

  EXPECT_EQ(Column("rec.tavrin", "patient_name").toString(), QStringLiteral("山田 太郎"));
  EXPECT_EQ(Column("rec.tavrin", "patient_id").toString(), QStringLiteral("P-001"));
  EXPECT_EQ(RowDateTime(Column("rec.tavrin", "check_date")), QStringLiteral("2024-05-15 10:20:30"));
  EXPECT_EQ(Column("rec.tavrin", "ecg_para_valid").toInt(), 1);
  EXPECT_NEAR(Column("rec.tavrin", "ecg_hr").toInt(), 75, 2);
  EXPECT_GT(Column("rec.tavrin", "ecg_qrs").toInt(), 40);
  EXPECT_EQ(Column("rec.tavrin", "ecg_rv5sv1_valid").toInt(), 1);
  EXPECT_FALSE(Column("rec.tavrin", "ecg_classify").toString().isEmpty()) << "all leads of set 0: statements";
  EXPECT_TRUE(Column("rec.tavrin", "patient_birthday").isNull());

  // The same file again: the record is there already, nothing is added.
  EXPECT_EQ(ImportDeviceRecord(incoming / "rec.tavrin", {}), DeviceImport::AlreadyImported);
  EXPECT_TRUE(ImportDeviceRecordFile(incoming / "rec.tavrin", {}));
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(DeviceImportTest, AgeTextsOutsideOneToAHundredAnalyseAsTwentyFive) {
  const std::pair<const char*, uint32_t> cases[] = {{"0", 25}, {"101", 25}, {"", 25}, {"45", 45}, {" 7才", 7},
                                                    {"-3", 25}, {"100", 100}, {"abc", 25}};
  for (const auto& [text, age] : cases) EXPECT_EQ(DeviceAnalysisAge(QString::fromUtf8(text)), age) << text;
}

TEST_F(DeviceImportTest, AnotherLeadSetStoresOnlyTheMeasurements) {
  DeviceFileContent content;
  content.leadSet = 1;
  ASSERT_EQ(ImportDeviceRecord(Write("set1.tavrin", content), {}), DeviceImport::Imported);
  EXPECT_EQ(Column("set1.tavrin", "ecg_para_valid").toInt(), 1);
  EXPECT_NEAR(Column("set1.tavrin", "ecg_hr").toInt(), 75, 2);
  EXPECT_EQ(Column("set1.tavrin", "ecg_rv5sv1_valid").toInt(), 0);
  EXPECT_FLOAT_EQ(Column("set1.tavrin", "ecg_rv5_sv1").toFloat(), 0.0F);
  EXPECT_EQ(Column("set1.tavrin", "ecg_classify").toString(), QString());
  EXPECT_EQ(Column("set1.tavrin", "ecg_result").toString(), QString());
}

TEST_F(DeviceImportTest, TheFilesOwnLeadFlagsChooseTheAnalysedLeads) {
  // Only the chest leads were recorded at 75 per minute; the hidden limb
  // channels hold another rhythm. The program's own lead set shows all twelve,
  // which must not matter.
  DeviceFileContent content;
  content.samples = SinusSamples(500, 10, 75);
  const std::vector<int16_t> other = SinusSamples(500, 10, 120);
  for (size_t i = 0; i < content.samples.size(); ++i)
    if (i % 12 < 6) content.samples[i] = other[i];
  for (int lead = 0; lead < 6; ++lead) content.shown[lead] = false;
  ASSERT_EQ(ImportDeviceRecord(Write("chest.tavrin", content), {}), DeviceImport::Imported);
  EXPECT_EQ(Column("chest.tavrin", "ecg_para_valid").toInt(), 1);
  EXPECT_NEAR(Column("chest.tavrin", "ecg_hr").toInt(), 75, 2);
}

TEST_F(DeviceImportTest, AnAnalysisPastItsLimitLeavesTheRowWithoutMeasurements) {
  // The analysis is held until the import has given up on it.
  std::promise<void> release;
  SetAnalysisStartHook([held = release.get_future().share()] { held.wait(); });
  const DeviceImport result = ImportDeviceRecord(Write("slow.tavrin", DeviceFileContent{}), {}, std::chrono::milliseconds(50));
  release.set_value();
  SetAnalysisStartHook({});
  ASSERT_EQ(result, DeviceImport::Imported);
  EXPECT_EQ(Column("slow.tavrin", "ecg_para_valid").toInt(), 0);
  EXPECT_EQ(Column("slow.tavrin", "ecg_hr").toInt(), 0);
  EXPECT_EQ(Column("slow.tavrin", "patient_name").toString(), QStringLiteral("山田 太郎"));
}

TEST_F(DeviceImportTest, FilesThatAreNoDeviceRecordsImportNothing) {
  DeviceFileContent noMark;
  noMark.mark = 'X';
  DeviceFileContent shorter;
  shorter.dropSamples = 12;
  DeviceFileContent absurd;
  absurd.samples.assign(12, 0);
  absurd.rate = 30000;
  absurd.seconds = 30000;
  for (const auto& [name, content] : {std::pair{"nomark.tavrin", noMark}, std::pair{"short.tavrin", shorter},
                                   std::pair{"absurd.tavrin", absurd}}) {
    EXPECT_EQ(ImportDeviceRecord(Write(name, content), {}), DeviceImport::NotADeviceFile) << name;
    EXPECT_FALSE(ImportDeviceRecordFile(incoming / name, {})) << name;
    EXPECT_FALSE(fs::exists(records / name)) << name;
  }
  EXPECT_EQ(ImportDeviceRecord(incoming / "missing.tavrin", {}), DeviceImport::NotADeviceFile);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(DeviceImportTest, TheRecordFileTakesTheFilesNameAndLeavesNoPartialFile) {
  // The record file takes only the final component of the device file's name.
  ASSERT_EQ(ImportDeviceRecord(Write("ecg_data2/final.tavrin", DeviceFileContent{}), {}), DeviceImport::Imported);
  EXPECT_TRUE(fs::exists(records / "final.tavrin"));
  EXPECT_FALSE(fs::exists(records / "ecg_data2"));
  EXPECT_EQ(Column("final.tavrin", "ecg_file_path").toString(), QStringLiteral("final.tavrin"));
  for (const auto& entry : fs::directory_iterator(records))
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << "no partial file is left";
}

// A process killed while the import runs, at the moment the record reaches
// the record manager's list, leaves the record with its row, never a file
// that no row lists (which would make every later import of that file refuse
// it as present).
TEST_F(DeviceImportTest, AKilledImportLeavesNoRecordFileWithoutItsRow) {
  const fs::path deviceFile = Write("rec.tavrin", DeviceFileContent{});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImportDeviceRecord(deviceFile, [](const CECGFileRS&) { raise(SIGKILL); });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import ended before it listed the record";
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(records)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, std::set<std::string>{"rec.tavrin"});
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Column("rec.tavrin", "patient_name").toString(), QStringLiteral("山田 太郎"));
  EXPECT_EQ(ImportDeviceRecord(deviceFile, {}), DeviceImport::AlreadyImported);
  EXPECT_EQ(RowCount(), 1);
}

// A record file of the name that no row lists (left by an earlier program,
// or someone else's in a shared folder) is left alone and never blocks the
// import: the record takes the next free name, and is known as imported after.
TEST_F(DeviceImportTest, AFileThatNoRowListsNeitherBlocksNorIsTaken) {
  std::ofstream(records / "rec.tavrin") << "not listed";
  const fs::path deviceFile = Write("rec.tavrin", DeviceFileContent{});
  ASSERT_EQ(ImportDeviceRecord(deviceFile, {}), DeviceImport::Imported);
  EXPECT_EQ(ReadFileText(records / "rec.tavrin"), "not listed");
  EXPECT_EQ(Column("rec-2.tavrin", "patient_name").toString(), QStringLiteral("山田 太郎"));
  RecordFileContents contents;
  EXPECT_EQ(ReadRecordFile(records / "rec-2.tavrin", contents), RecordFileError::None);
  // The same device file again (the handheld keeps its records): nothing added.
  EXPECT_EQ(ImportDeviceRecord(deviceFile, {}), DeviceImport::AlreadyImported);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(fs::exists(records / "rec-3.tavrin"));
}

TEST_F(DeviceImportTest, ARowTheDatabaseRefusesLeavesNoRecordFile) {
  RefusedRowInserts refused;
  ASSERT_TRUE(refused.Active());
  int listed = 0;
  EXPECT_EQ(ImportDeviceRecord(Write("rec.tavrin", DeviceFileContent{}), [&listed](const CECGFileRS&) { ++listed; }),
            DeviceImport::NotStored);
  EXPECT_EQ(listed, 0);
  EXPECT_TRUE(fs::is_empty(records)) << "no record file, no partial file";
}

}  // namespace

namespace {

TEST_F(DeviceImportTest, TheHandheldImportFetchesEachRecordImportsItAndLeavesItOnTheHandheld) {
  HandheldFolder handheld("handheld-records");
  const fs::path data2 = handheld.root() / "ecg_data2";
  DeviceFileContent unmarked;
  unmarked.mark = 0;
  WriteBytesTo(data2 / "r1.tavrin", DeviceFileBytes(DeviceFileContent{}));
  WriteBytesTo(data2 / "r2.tavrin", DeviceFileBytes(unmarked));
  WriteBytesTo(data2 / "r3.tavrin", DeviceFileBytes(DeviceFileContent{}));
  QStringList notices;
  int listed = 0;
  const HandheldTransfer result = ImportHandheldRecords([&notices](const QString& text) { notices << text; },
                                                        [&listed](const CECGFileRS&) { ++listed; });
  EXPECT_TRUE(result.connected);
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.notStored, QStringList{QStringLiteral("r2.tavrin：") + DescribeDeviceImport(DeviceImport::NotADeviceFile)});
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_TRUE(fs::exists(records / "r1.tavrin"));
  EXPECT_TRUE(fs::exists(records / "r3.tavrin"));
  EXPECT_EQ(notices.front(), LoadString(61477));
  EXPECT_TRUE(notices.back().isEmpty());
  for (const char* name : {"r1.tavrin", "r2.tavrin", "r3.tavrin"}) EXPECT_TRUE(fs::exists(data2 / name)) << name;
  // The private copies are gone again.
  for (const auto& entry : fs::directory_iterator(tavrin::paths::WorkingFolder()))
    EXPECT_EQ(entry.path().filename().string().rfind("handheld-", 0), std::string::npos) << entry.path();
}

// Every handheld record not imported is named with why: one whose name a
// record of the records folder has, one whose name holds a line feed, one
// that is no device record; the others come in.
TEST_F(DeviceImportTest, TheHandheldImportNamesEveryRecordItDoesNotImportWithWhy) {
  HandheldFolder handheld("handheld-refusals");
  const fs::path data2 = handheld.root() / "ecg_data2";
  DeviceFileContent unmarked;
  unmarked.mark = 0;
  WriteBytesTo(data2 / "new.tavrin", DeviceFileBytes(DeviceFileContent{}));
  WriteBytesTo(data2 / "taken.tavrin", DeviceFileBytes(DeviceFileContent{}));
  WriteBytesTo(data2 / "line\nfeed.tavrin", DeviceFileBytes(DeviceFileContent{}));
  WriteBytesTo(data2 / "unmarked.tavrin", DeviceFileBytes(unmarked));
  // A local record of that name, with its row.
  ASSERT_EQ(ImportDeviceRecord(Write("taken.tavrin", DeviceFileContent{}), {}), DeviceImport::Imported);
  const std::vector<uint8_t> localBytes = ReadBytesOf(records / "taken.tavrin");
  std::vector<QString> listed;
  const HandheldTransfer result = ImportHandheldRecords(
      {}, [&listed](const CECGFileRS& row) { listed.push_back(row.m_ecg_file_path.Value()); });
  ASSERT_TRUE(result.connected);
  EXPECT_EQ(listed.size(), 1u);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(ReadBytesOf(records / "taken.tavrin"), localBytes) << "the local record stays";
  EXPECT_FALSE(fs::exists(records / "taken-2.tavrin"));
  QStringList notStored = result.notStored;
  notStored.sort();
  EXPECT_EQ(notStored, (QStringList{
                           QStringLiteral("line\\x0Afeed.tavrin：ファイル名として使えない名前です。PDAに残します。"),
                           QStringLiteral("taken.tavrin：") + DescribeDeviceImport(DeviceImport::AlreadyImported),
                           QStringLiteral("unmarked.tavrin：") + DescribeDeviceImport(DeviceImport::NotADeviceFile),
                       }));
}

TEST_F(DeviceImportTest, WithoutAHandheldNothingIsImported) {
  unsetenv("TAVRIN_HANDHELD_DIR");
  const HandheldTransfer result = ImportHandheldRecords({}, {});
  EXPECT_FALSE(result.connected);
  EXPECT_EQ(RowCount(), 0);
}

}  // namespace
