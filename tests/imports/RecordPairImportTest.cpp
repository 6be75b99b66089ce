// A record that arrives as a record file and an INI section: stored as a new
// record under the first free name with the section's row, or not at all.
#include "app/imports/IncomingRecordFile.h"
#include "app/imports/RecordPairImport.h"
#include "app/settings/FolderSettings.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

// The arrived record file under another thing: refused, with why, and nothing stored.
struct ArrivedRecord {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& elsewhere)> make;
  const char* why;  // the start of the reason
};

TEST_F(RecordPairImportTest, ARecordFileThatIsALinkOrNoRegularFileIsRefusedWithWhyAndNothingIsStored) {
  const std::vector<ArrivedRecord> cases = {
      {"a link to a whole record",
       [](const fs::path& file, const fs::path& elsewhere) { fs::create_symlink(elsewhere, file); }, "リンクです。"},
      {"a link to a system file",
       [](const fs::path& file, const fs::path&) { fs::create_symlink("/etc/passwd", file); }, "リンクです。"},
      {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directories(file); },
       "通常のファイルではありません。"},
  };
  const fs::path elsewhere = arrived.parent_path() / "elsewhere.tavrin";
  ASSERT_TRUE(transfertest::WriteRecord(elsewhere, 3));
  for (const ArrivedRecord& arrival : cases) {
    fs::remove(arrived / "P.qelb");
    arrival.make(arrived / "P.qelb", elsewhere);
    const PairImport result = Import();
    EXPECT_FALSE(result.stored) << arrival.what;
    EXPECT_TRUE(result.why.startsWith(QString::fromUtf8(arrival.why))) << arrival.what << ": " << result.why.toStdString();
    EXPECT_TRUE(RecordsFolderNames().empty()) << arrival.what;
    EXPECT_EQ(Rows(), 0) << arrival.what;
  }
}

// The record file changes once it has been read: what is stored is still
// the record that was checked, whatever took its place.
struct ChangeAfterTheRead {
  const char* what;
  std::function<void(const fs::path& file)> change;
};

TEST_F(RecordPairImportTest, WhatIsStoredIsTheRecordThatWasChecked) {
  const std::vector<ChangeAfterTheRead> changes = {
      {"another whole record", [](const fs::path& file) { ASSERT_TRUE(transfertest::WriteRecord(file, 9)); }},
      {"a link to a system file", [](const fs::path& file) { fs::create_symlink("/etc/passwd", file); }},
      {"bytes that are no record", [](const fs::path& file) { WriteBytesTo(file, std::vector<uint8_t>(90, 'g')); }},
  };
  for (const ChangeAfterTheRead& change : changes) {
    ASSERT_TRUE(EmptyRecordTable());
    for (const std::string& name : RecordsFolderNames()) fs::remove(records / name);
    fs::remove(arrived / "P.qelb");
    ASSERT_TRUE(transfertest::WriteRecord(arrived / "P.qelb", 5));
    const std::vector<uint8_t> checked = ReadBytesOf(arrived / "P.qelb");
    int reads = 0;
    SetIncomingRecordReadHook([&](const fs::path& file) {
      ++reads;
      fs::remove(file);
      change.change(file);
    });
    const PairImport result = Import();
    SetIncomingRecordReadHook({});
    EXPECT_EQ(reads, 1) << change.what;
    ASSERT_TRUE(result.stored) << change.what << ": " << result.why.toStdString();
    EXPECT_EQ(ReadBytesOf(records / "P.tavrin"), checked) << change.what;
    EXPECT_FALSE(fs::is_symlink(records / "P.tavrin")) << change.what;
    EXPECT_EQ(Rows(), 1) << change.what;
  }
}

}  // namespace
