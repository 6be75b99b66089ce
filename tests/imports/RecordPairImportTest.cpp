// A record that arrives as a record file and an INI section: stored as a new
// record under the first free name with the section's row, or not at all.
#include "app/imports/RecordPairImport.h"
#include "app/settings/FolderSettings.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

class RecordPairImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    const fs::path root = TempProfile::Current().Root() / ("record-pair-" + std::to_string(++serial));
    records = root / "records";
    arrived = root / "arrived";
    fs::create_directories(records);
    fs::create_directories(arrived);
    SetDataPathSetting(QString::fromStdString(records.string()));
    ASSERT_TRUE(transfertest::WriteRecord(arrived / "P.qelb", 5));
    std::ofstream(arrived / "P.ini", std::ios::binary) << "[P.tavrin]\npatient_name=pair-P\n";
  }

  PairImport Import(std::vector<QString>* listed = nullptr) {
    return ImportRecordPair(arrived / "P.qelb", arrived / "P.ini", "P.tavrin", [listed](const CECGFileRS& row) {
      if (listed != nullptr) listed->push_back(row.m_ecg_file_path.Value());
    });
  }
  std::set<std::string> RecordsFolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(records)) names.insert(entry.path().filename().string());
    return names;
  }
  static int Rows() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  static inline int serial = 0;
  fs::path records, arrived;
};

TEST_F(RecordPairImportTest, ATakenNameGivesTheNextFreeNameAndTheRowHoldsIt) {
  WriteBytesTo(records / "P.tavrin", {4, 4});  // another record's file
  std::vector<QString> listed;
  const PairImport result = Import(&listed);
  ASSERT_TRUE(result.stored) << result.why.toStdString();
  EXPECT_EQ(result.storedName, "P-2.tavrin");
  EXPECT_EQ(ReadBytesOf(records / "P.tavrin"), (std::vector<uint8_t>{4, 4})) << "never replaced";
  EXPECT_EQ(ReadBytesOf(records / "P-2.tavrin"), ReadBytesOf(arrived / "P.qelb"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT patient_name FROM ecg_file WHERE ecg_file_path = 'P-2.tavrin'")).toString(),
            QStringLiteral("pair-P"));
  EXPECT_EQ(listed, (std::vector<QString>{QStringLiteral("P-2.tavrin")}));
}

TEST_F(RecordPairImportTest, ARowThatCannotBeStoredLeavesNoFile) {
  std::vector<QString> listed;
  PairImport result;
  {
    RefusedRowInserts refused;
    ASSERT_TRUE(refused.Active());
    result = Import(&listed);
  }
  EXPECT_FALSE(result.stored);
  EXPECT_FALSE(result.why.isEmpty());
  EXPECT_TRUE(RecordsFolderNames().empty()) << "no record file, no partial file";
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(listed.empty());
}

TEST_F(RecordPairImportTest, ARecordFileThatIsNotWholeIsNotStored) {
  WriteBytesTo(arrived / "P.qelb", std::vector<uint8_t>(90, 'g'));
  const PairImport result = Import();
  EXPECT_FALSE(result.stored);
  EXPECT_FALSE(result.why.isEmpty());
  EXPECT_TRUE(RecordsFolderNames().empty());
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
