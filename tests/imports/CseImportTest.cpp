// CSE files imported as analysed records: the 10-second threshold, the rows
// used, the statements by the settings, a second import, and the files that
// are named at the end because they were not imported.
#include "app/imports/CseImport.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class CseImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    const fs::path root = TempProfile::Current().Root() / ("cse-" + std::to_string(++serial));
    records = root / "records";
    sources = root / "sources";
    fs::create_directories(records);
    fs::create_directories(sources);
    SetDataPathSetting(QString::fromStdString(records.string()));
    SetInstrumentNoSetting(QStringLiteral("007"));
    SetAutoDiagnosisSetting(1);
    SetEnableClassifySetting(1);
    SetLeadSet(0, true);
  }
  // A text file of `rows` rows of a 75 per minute rhythm, 15 values a row.
  QString TextFile(const std::string& name, int rows) {
    const std::vector<int16_t> ecg = SinusSamples(500, (rows + 499) / 500 + 1);
    std::ofstream file(sources / name);
    for (int r = 0; r < rows; ++r) {
      for (int k = 0; k < 12; ++k) file << ecg[static_cast<size_t>(r) * 12 + static_cast<size_t>(k)] << ' ';
      file << "0 0 0\n";
    }
    return QString::fromStdString((sources / name).string());
  }
  QString BinaryFile(const std::string& name, int rows) {
    const std::vector<int16_t> ecg = SinusSamples(500, (rows + 499) / 500 + 1);
    std::ofstream file(sources / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(ecg.data()), static_cast<std::streamsize>(rows) * 24);
    return QString::fromStdString((sources / name).string());
  }
  QVariant Column(const fs::path& record, const char* column) {
    return QueryValue(QStringLiteral("SELECT ") + QLatin1String(column) +
                          QStringLiteral(" FROM ecg_file WHERE ecg_file_path = ? ORDER BY ecg_file_id DESC"),
                      {QString::fromStdString(record.string())});
  }
  int RowCount() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  static inline int serial = 0;
  fs::path records, sources;
};

TEST_F(CseImportTest, FiveThousandRowsMakeATenSecondRecordAndFewerAreNotImported) {
  const QStringList failed = ImportCseFiles({TextFile("full.txt", 5000), TextFile("short.txt", 4999)});
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("short.txt：10秒分のデータがないか、ファイルを読めません。"))) << failed[0].toStdString();
  const fs::path record = records / "007-full.tavrin";
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(record, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.version, kRecordVersion70);
  EXPECT_EQ(contents.header.seconds, 10);
  EXPECT_EQ(contents.filterCodes, (std::array<uint32_t, 3>{19, 12, 2}));
  EXPECT_EQ(contents.measures[1].word[kMeasureNotMeasured1], kNotMeasured) << "measure blocks as an analysis fills them";
  EXPECT_FALSE(fs::exists(records / "007-short.tavrin"));
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Column(record, "patient_name").toString(), QStringLiteral("full"));
  EXPECT_EQ(Column(record, "patient_age").toString(), QStringLiteral("    "));
  EXPECT_EQ(Column(record, "patient_gender").toString(), QStringLiteral("  "));
  EXPECT_NEAR(Column(record, "ecg_hr").toInt(), 75, 2);
  EXPECT_EQ(Column(record, "ecg_para_valid").toInt(), 1);
  EXPECT_FALSE(Column(record, "ecg_classify").toString().isEmpty());
  EXPECT_TRUE(Column(record, "result_code").toString().startsWith(QStringLiteral("91")));
  EXPECT_EQ(Column(record, "ecg_qrs_name").toString().count(QLatin1Char('-')), 12);
}

TEST_F(CseImportTest, RowsPastTheLastWholeSecondAreNotUsed) {
  ASSERT_TRUE(ImportCseFiles({TextFile("odd.txt", 7499)}).isEmpty());
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(records / "007-odd.tavrin", contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 14);
  EXPECT_EQ(fs::file_size(records / "007-odd.tavrin"), contents.framesOffset + 14u * 500 * 24);
}

TEST_F(CseImportTest, BinaryFilesOfMoreThanThreeHundredSecondsGiveThreeHundred) {
  ASSERT_TRUE(ImportCseFiles({BinaryFile("long.DAT", 301 * 500)}).isEmpty());
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(records / "007-long.tavrin", contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 300);
}

TEST_F(CseImportTest, ASecondImportOfTheSameFileIsANewRecordAndLeavesTheFirstAsItWas) {
  ASSERT_TRUE(ImportCseFiles({TextFile("twice.txt", 5000)}).isEmpty());
  const std::vector<uint8_t> first = ReadBytesOf(records / "007-twice.tavrin");
  // The same file name with other content: 12 s instead of 10 s.
  ASSERT_TRUE(ImportCseFiles({TextFile("twice.txt", 6000)}).isEmpty());
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(ReadBytesOf(records / "007-twice.tavrin"), first) << "the first record's file is untouched";
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(records / "007-twice-2.tavrin", contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 12);
  EXPECT_EQ(Column(records / "007-twice.tavrin", "patient_name").toString(), QStringLiteral("twice"));
  EXPECT_EQ(Column(records / "007-twice-2.tavrin", "patient_name").toString(), QStringLiteral("twice"));
}

// With every free name taken the file is named with the store's reason,
// which says which names are used and what to do.
TEST_F(CseImportTest, UsedUpNamesAreNamedWithWhy) {
  for (int n = 1; n <= 100; ++n) WriteBytesTo(tavrin::paths::NumberedName(records / "007-full.tavrin", n), {1});
  const QStringList failed = ImportCseFiles({TextFile("full.txt", 5000)});
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("full.txt："))) << failed[0].toStdString();
  EXPECT_TRUE(failed[0].contains(QStringLiteral("007-full.tavrin から 007-full-100.tavrin までの名前がすべて使われています。")))
      << failed[0].toStdString();
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(CseImportTest, WithoutClassificationTheCodesStartWithTheFirstStatement) {
  SetEnableClassifySetting(0);
  ASSERT_TRUE(ImportCseFiles({TextFile("noclass.txt", 5000)}).isEmpty());
  const fs::path record = records / "007-noclass.tavrin";
  EXPECT_EQ(Column(record, "ecg_classify").toString(), QString());
  const QString codes = Column(record, "result_code").toString();
  EXPECT_FALSE(codes.isEmpty());
  EXPECT_FALSE(codes.startsWith(QStringLiteral("91"))) << codes.toStdString();
  SetEnableClassifySetting(1);
}

TEST_F(CseImportTest, ARecordFileThatCannotBeWrittenIsNamedAndAddsNoRow) {
  // The records folder is a file (tests may run as root, so permissions
  // alone cannot stop the write).
  const fs::path notAFolder = records.parent_path() / "not-a-folder";
  WriteBytesTo(notAFolder, {1});
  SetDataPathSetting(QString::fromStdString(notAFolder.string()));
  const QStringList failed =
      ImportCseFiles({TextFile("blocked.txt", 5000), QString::fromStdString((sources / "missing.txt").string())});
  ASSERT_EQ(failed.size(), 2);
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("blocked.txt：心電図ファイルを書き込めませんでした。"))) << failed[0].toStdString();
  EXPECT_TRUE(failed[1].startsWith(QStringLiteral("missing.txt：10秒分のデータがないか、ファイルを読めません。"))) << failed[1].toStdString();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(ReadBytesOf(notAFolder), (std::vector<uint8_t>{1}));
}

TEST_F(CseImportTest, ARowThatCannotBeStoredLeavesNoRecordFile) {
  RefusedRowInserts refused;
  ASSERT_TRUE(refused.Active());
  const QStringList failed = ImportCseFiles({TextFile("refused.txt", 5000)});
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("refused.txt：データベースに記録を保存できませんでした。"))) << failed[0].toStdString();
  EXPECT_TRUE(fs::is_empty(records));
}

TEST_F(CseImportTest, AFlatRecordTheAnalysisCannotReadIsNotImported) {
  std::vector<CseRow> flat(5000, CseRow{});
  EXPECT_EQ(ImportCseSamples(records / "flat.tavrin", QStringLiteral("flat"), flat, 5000), CseImport::NotAnalysed);
  EXPECT_FALSE(fs::exists(records / "flat.tavrin"));
  EXPECT_EQ(RowCount(), 0);
}

}  // namespace
