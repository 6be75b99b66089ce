// Record sets: export of checked records with export.ini, import back into
// the database, and the cases where a file cannot move.
#include "app/imports/RecordSetTransfer.h"
#include "app/settings/FolderSettings.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

class RecordSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    const fs::path root = TempProfile::Current().Root() / ("recordset-" + std::to_string(++serial));
    records = root / "records";
    exportFolder = root / "usb-stick" / "set";
    fs::create_directories(records);
    SetDataPathSetting(QString::fromStdString(records.string()));
  }

  // A stored record: its file in the records folder and a row with every column set.
  int32_t StoreRecord(const QString& location, const QString& name, int hr) {
    const fs::path file = StoredRecordPath(location);
    EXPECT_TRUE(WholeRecord(file, hr % 7 + 1));
    CECGFileRS rows;
    EXPECT_TRUE(rows.Open());
    EXPECT_TRUE(rows.AddNew());
    rows.m_ecg_file_path = location;
    rows.m_patient_name = name;
    rows.m_patient_age = QStringLiteral("54");
    rows.m_patient_gender = QStringLiteral("女性");
    rows.m_patient_id = QStringLiteral("ID-") + name;
    rows.m_patient_clinic_no = QStringLiteral("C1");
    rows.m_patient_hospital_no = QStringLiteral("H2");
    rows.m_patient_item1 = QStringLiteral("身長170");
    rows.m_patient_item2 = QStringLiteral("x");
    rows.m_check_date = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
    rows.m_patient_birthday = QDateTime(QDate(1970, 1, 2), QTime(0, 0));
    rows.m_ecg_hr = hr;
    rows.m_ecg_p_axis = 45.5F;
    rows.m_ecg_qrs_axis = -30.25F;
    rows.m_ecg_t_axis = 20.0F;
    rows.m_ecg_pr = 160;
    rows.m_ecg_qrs = 96;
    rows.m_ecg_qt = 380;
    rows.m_ecg_qtc = 410;
    rows.m_ecg_rv5_sv1 = 3.25F;
    rows.m_ecg_result = QStringLiteral("洞調律 左室高電位 ");
    rows.m_ecg_classify = QStringLiteral("境界域(9130)");
    rows.m_ecg_para_valid = 1;
    rows.m_ecg_p_valid = 1;
    rows.m_ecg_rv5sv1_valid = 1;
    rows.m_ecg_p_width = 100;
    rows.m_r_avl = 0.5F;
    rows.m_s_v3 = -1.25F;
    rows.m_minnesota_code = QStringLiteral("3-1");
    rows.m_result_code = QStringLiteral("9130 1100 ");
    rows.m_ecg_qrs_name = QStringLiteral("qR-");
    EXPECT_TRUE(rows.Update());
    return rows.m_ecg_file_id;
  }

  // A whole record file; records of other lengths differ in their bytes.
  static bool WholeRecord(const fs::path& file, int seconds) {
    fs::create_directories(file.parent_path());
    return transfertest::WriteRecord(file, seconds);
  }
  static std::vector<uint8_t> WholeRecordBytes(const fs::path& file, int seconds) {
    return WholeRecord(file, seconds) ? ReadBytesOf(file) : std::vector<uint8_t>{};
  }

  int Rows(const QString& location) {
    return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = ?"), {location}).toInt();
  }
  QVariant Column(const QString& location, const char* column) {
    return QueryValue(QStringLiteral("SELECT ") + QLatin1String(column) +
                          QStringLiteral(" FROM ecg_file WHERE ecg_file_path = ? ORDER BY ecg_file_id DESC"),
                      {location});
  }

  static inline int serial = 0;
  fs::path records, exportFolder;
};

TEST_F(RecordSet, ExportThenImportIntoAnEmptyDatabaseRestoresTheTwentyThreeValues) {
  const QString full = QString::fromStdString((records / "B.tavrin").string());
  StoreRecord(QStringLiteral("A.tavrin"), QStringLiteral("佐藤"), 71);
  StoreRecord(full, QStringLiteral("鈴木"), 72);
  StoreRecord(QStringLiteral("C.tavrin"), QStringLiteral("unchecked"), 73);

  const RecordSetExport exported = ExportRecords({{0, QStringLiteral("A.tavrin")}, {1, full}}, exportFolder);
  EXPECT_FALSE(exported.iniFailed);
  EXPECT_EQ(exported.exportedRows, (std::vector<int>{0, 1}));
  EXPECT_TRUE(exported.notMoved.isEmpty());
  EXPECT_TRUE(fs::exists(exportFolder / "A.tavrin"));
  EXPECT_TRUE(fs::exists(exportFolder / "B.tavrin")) << "a full path lands under its bare name";
  EXPECT_FALSE(fs::exists(records / "A.tavrin"));
  EXPECT_EQ(Rows(QStringLiteral("A.tavrin")) + Rows(full), 0);
  EXPECT_EQ(Rows(QStringLiteral("C.tavrin")), 1);
  PrivateProfile ini(exportFolder / kRecordSetIniName);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A.tavrin", "B.tavrin"}));

  ASSERT_TRUE(EmptyRecordTable());
  int listed = 0;
  const RecordSetImport imported = ImportRecords(exportFolder, [&listed](const CECGFileRS&) { ++listed; });
  EXPECT_EQ(imported.imported, 2);
  EXPECT_EQ(listed, 2);
  EXPECT_TRUE(fs::exists(records / "B.tavrin"));
  const QString b = QStringLiteral("B.tavrin");
  ASSERT_EQ(Rows(b), 1) << "the row holds the bare name";
  EXPECT_EQ(Column(b, "patient_name").toString(), QStringLiteral("鈴木"));
  EXPECT_EQ(Column(b, "patient_age").toString(), QStringLiteral("54"));
  EXPECT_EQ(Column(b, "patient_gender").toString(), QStringLiteral("女性"));
  EXPECT_EQ(Column(b, "patient_id").toString(), QStringLiteral("ID-鈴木"));
  EXPECT_EQ(Column(b, "patient_clinic_no").toString(), QStringLiteral("C1"));
  EXPECT_EQ(Column(b, "patient_hospital_no").toString(), QStringLiteral("H2"));
  EXPECT_EQ(Column(b, "patient_item1").toString(), QStringLiteral("身長170"));
  EXPECT_EQ(Column(b, "patient_item2").toString(), QStringLiteral("x"));
  EXPECT_EQ(RowDateTime(Column(b, "check_date")), QStringLiteral("2024-03-05 09:15:30"));
  EXPECT_EQ(Column(b, "ecg_hr").toInt(), 72);
  EXPECT_FLOAT_EQ(Column(b, "ecg_p_axis").toFloat(), 45.5F);
  EXPECT_FLOAT_EQ(Column(b, "ecg_qrs_axis").toFloat(), -30.25F);
  EXPECT_FLOAT_EQ(Column(b, "ecg_t_axis").toFloat(), 20.0F);
  EXPECT_FLOAT_EQ(Column(b, "ecg_rv5_sv1").toFloat(), 3.25F);
  EXPECT_EQ(Column(b, "ecg_pr").toInt(), 160);
  EXPECT_EQ(Column(b, "ecg_qrs").toInt(), 96);
  EXPECT_EQ(Column(b, "ecg_qt").toInt(), 380);
  EXPECT_EQ(Column(b, "ecg_qtc").toInt(), 410);
  EXPECT_EQ(Column(b, "ecg_para_valid").toInt(), 1);
  EXPECT_EQ(Column(b, "ecg_p_valid").toInt(), 1);
  EXPECT_EQ(Column(b, "ecg_rv5sv1_valid").toInt(), 1);
  EXPECT_EQ(Column(b, "ecg_result").toString(), QStringLiteral("洞調律 左室高電位")) << "a profile value loses its end blanks";
  EXPECT_EQ(Column(b, "ecg_classify").toString(), QStringLiteral("境界域(9130)"));
  for (const char* notCarried : {"patient_birthday", "ecg_p_width", "r_avl", "s_v3", "minnesota_code", "result_code",
                                 "ecg_qrs_name"})
    EXPECT_TRUE(Column(b, notCarried).isNull()) << notCarried;
}

TEST_F(RecordSet, ASecondImportReplacesBareNameRowsAndLeavesCompletedPathsBeside) {
  StoreRecord(QStringLiteral("A.tavrin"), QStringLiteral("one"), 71);
  StoreRecord(QStringLiteral("B.tavrin"), QStringLiteral("two"), 72);
  ASSERT_EQ(ExportRecords({{0, QStringLiteral("A.tavrin")}, {1, QStringLiteral("B.tavrin")}}, exportFolder).exportedRows.size(), 2u);
  ASSERT_EQ(ImportRecords(exportFolder, {}).imported, 2);
  // A search has since completed B's location to a full path.
  const QString fullB = QString::fromStdString((records / "B.tavrin").string());
  ASSERT_TRUE(tavrin::database::CDatabase().Open());
  QueryValue(QStringLiteral("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_path = ?"), {fullB, QStringLiteral("B.tavrin")});
  const std::vector<uint8_t> firstB = ReadBytesOf(records / "B.tavrin");
  const std::vector<uint8_t> secondA = WholeRecordBytes(exportFolder / "A.tavrin", 5);
  const std::vector<uint8_t> secondB = WholeRecordBytes(exportFolder / "B.tavrin", 6);
  ASSERT_EQ(ImportRecords(exportFolder, {}).imported, 2);
  EXPECT_EQ(Rows(QStringLiteral("A.tavrin")), 1) << "the same examination: replaced";
  EXPECT_EQ(ReadBytesOf(records / "A.tavrin"), secondA) << "its file with it";
  // B's file belongs to the row of the full path: the set's B is another
  // record beside it, under the next free name.
  EXPECT_EQ(Rows(fullB), 1) << "not matched, so a second row stands beside it";
  EXPECT_EQ(ReadBytesOf(records / "B.tavrin"), firstB);
  EXPECT_EQ(Rows(QStringLiteral("B.tavrin")), 0);
  EXPECT_EQ(Rows(QStringLiteral("B-2.tavrin")), 1);
  EXPECT_EQ(ReadBytesOf(records / "B-2.tavrin"), secondB);
}

TEST_F(RecordSet, AFileOfTheSameNameWithoutItsRowIsNeverTaken) {
  WriteBytesTo(records / "A.tavrin", {4, 4});  // a file no bare-name row holds
  const std::vector<uint8_t> setA = WholeRecordBytes(exportFolder / "A.tavrin", 8);
  std::vector<QString> listed;
  ASSERT_EQ(ImportRecords(exportFolder, [&](const CECGFileRS& row) { listed.push_back(row.m_ecg_file_path.Value()); })
                .imported,
            1);
  EXPECT_EQ(ReadBytesOf(records / "A.tavrin"), (std::vector<uint8_t>{4, 4}));
  EXPECT_EQ(ReadBytesOf(records / "A-2.tavrin"), setA);
  EXPECT_EQ(Rows(QStringLiteral("A-2.tavrin")), 1);
  EXPECT_EQ(listed, (std::vector<QString>{QStringLiteral("A-2.tavrin")}));
}

TEST_F(RecordSet, AStoreThatFailsKeepsTheOldRowAndFileAndListsNothing) {
  StoreRecord(QStringLiteral("A.tavrin"), QStringLiteral("old"), 71);
  const std::vector<uint8_t> oldBytes = ReadBytesOf(records / "A.tavrin");
  ASSERT_TRUE(WholeRecord(exportFolder / "A.tavrin", 5));
  std::vector<QString> listed;
  const ListRowSink list = [&](const CECGFileRS& row) { listed.push_back(row.m_ecg_file_path.Value()); };
  {
    RefusedRowInserts refused;
    ASSERT_TRUE(refused.Active());
    const RecordSetImport result = ImportRecords(exportFolder, list);
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.notImported.size(), 1);
    EXPECT_TRUE(result.notImported[0].startsWith(QStringLiteral("A.tavrin："))) << result.notImported[0].toStdString();
  }
  EXPECT_EQ(Rows(QStringLiteral("A.tavrin")), 1);
  EXPECT_EQ(Column(QStringLiteral("A.tavrin"), "patient_name").toString(), QStringLiteral("old"));
  EXPECT_EQ(ReadBytesOf(records / "A.tavrin"), oldBytes);
  EXPECT_TRUE(listed.empty());
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(records)) left.push_back(item.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"A.tavrin"}));
}

TEST_F(RecordSet, AFileThatCannotMoveKeepsItsRowAndGetsNoSection) {
  StoreRecord(QStringLiteral("A.tavrin"), QStringLiteral("kept"), 71);
  StoreRecord(QStringLiteral("B.tavrin"), QStringLiteral("gone"), 72);
  StoreRecord(QStringLiteral("C.tavrin"), QStringLiteral("moved"), 73);
  fs::remove(records / "B.tavrin");
  WriteBytesTo(exportFolder / "A.tavrin", {9, 9});  // already there: never overwritten
  // An export.ini already in the folder keeps its sections.
  { std::ofstream(exportFolder / kRecordSetIniName, std::ios::binary) << "[older.tavrin]\r\necg_hr=4800000048\r\n"; }
  const RecordSetExport exported = ExportRecords(
      {{0, QStringLiteral("A.tavrin")}, {1, QStringLiteral("B.tavrin")}, {2, QStringLiteral("C.tavrin")}}, exportFolder);
  EXPECT_EQ(exported.exportedRows, (std::vector<int>{2}));
  EXPECT_EQ(exported.notMoved, (QStringList{QStringLiteral("A.tavrin"), QStringLiteral("B.tavrin")}));
  EXPECT_EQ(ReadBytesOf(exportFolder / "A.tavrin"), (std::vector<uint8_t>{9, 9}));
  EXPECT_TRUE(fs::exists(records / "A.tavrin"));
  EXPECT_EQ(Rows(QStringLiteral("A.tavrin")), 1);
  EXPECT_EQ(Rows(QStringLiteral("B.tavrin")), 1);
  EXPECT_EQ(Rows(QStringLiteral("C.tavrin")), 0);
  PrivateProfile ini(exportFolder / kRecordSetIniName);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"older.tavrin", "C.tavrin"}));
}

TEST_F(RecordSet, AnExportFolderThatCannotBeMadeMovesNothing) {
  StoreRecord(QStringLiteral("A.tavrin"), QStringLiteral("one"), 71);
  WriteBytesTo(exportFolder.parent_path() / "file", {1});
  const RecordSetExport exported = ExportRecords({{0, QStringLiteral("A.tavrin")}}, exportFolder.parent_path() / "file" / "set");
  EXPECT_TRUE(exported.iniFailed);
  EXPECT_TRUE(exported.exportedRows.empty());
  EXPECT_TRUE(fs::exists(records / "A.tavrin"));
  EXPECT_EQ(Rows(QStringLiteral("A.tavrin")), 1);
}

TEST_F(RecordSet, ARecordWithoutASectionGetsZerosEmptyTextsAndTheCurrentTime) {
  ASSERT_TRUE(WholeRecord(exportFolder / "lonely.tavrin", 1));
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  ASSERT_EQ(ImportRecords(exportFolder, {}).imported, 1);
  const QString name = QStringLiteral("lonely.tavrin");
  ASSERT_EQ(Rows(name), 1);
  EXPECT_EQ(Column(name, "ecg_hr").toInt(), 0);
  EXPECT_EQ(Column(name, "patient_name").toString(), QString());
  EXPECT_GE(Column(name, "check_date").toDateTime(), before);
}

TEST_F(RecordSet, SectionValuesWithABadSumReadAsMissingAndLongTextsComeBackCut) {
  std::string longName;
  for (int i = 0; i < 260; ++i) longName += "名";
  fs::create_directories(exportFolder);
  ASSERT_TRUE(WholeRecord(exportFolder / "r.tavrin", 1));
  PrivateProfile ini(exportFolder / kRecordSetIniName);
  ini.WriteString("r.tavrin", "ecg_hr", "4800000049");  // sum off by one
  ini.WriteString("r.tavrin", "ecg_qt", "7C0100007D");  // 380
  ini.WriteString("r.tavrin", "patient_name", longName);
  ASSERT_TRUE(ini.Save());
  ASSERT_EQ(ImportRecords(exportFolder, {}).imported, 1);
  const QString name = QStringLiteral("r.tavrin");
  EXPECT_EQ(Column(name, "ecg_hr").toInt(), 0);
  EXPECT_EQ(Column(name, "ecg_qt").toInt(), 380);
  EXPECT_EQ(Column(name, "patient_name").toString().size(), 255);
}

// A set whose files are not all records: each refused file is named with
// why, and only the whole regular record under a plain name comes in.
struct RefusedEntry {
  const char* what;
  std::string name;
  std::function<void(const fs::path& file)> make;
  const char* why;  // the start of the reason after the name
};

TEST_F(RecordSet, OnlyWholeRegularRecordsUnderPlainNamesComeInAndEveryOtherIsNamedWithWhy) {
  const fs::path elsewhere = exportFolder.parent_path() / "elsewhere.tavrin";
  ASSERT_TRUE(WholeRecord(elsewhere, 3));
  const std::vector<RefusedEntry> refused = {
      {"ninety bytes of garbage", "garbage.tavrin",
       [](const fs::path& file) { WriteBytesTo(file, std::vector<uint8_t>(90, 0x5A)); },
       "完全な心電図ファイルではありません。\n  "},
      {"a link to a system file", "passwd.tavrin", [](const fs::path& file) { fs::create_symlink("/etc/passwd", file); },
       "リンクです。"},
      {"a link to a whole record", "linked.tavrin",
       [&elsewhere](const fs::path& file) { fs::create_symlink(elsewhere, file); }, "リンクです。"},
      {"a line feed in the name", "line\nfeed.tavrin", [](const fs::path& file) { ASSERT_TRUE(WholeRecord(file, 2)); },
       "心電図ファイルの名前として使えない名前です。"},
      {"a folder", "folder.tavrin", [](const fs::path& file) { fs::create_directories(file); },
       "通常のファイルではありません。"},
      {"a file larger than any record", "huge.tavrin",
       [](const fs::path& file) {
         ASSERT_TRUE(WholeRecord(file, 1));
         fs::resize_file(file, uint64_t{257} << 20);  // sparse: nothing is written
       },
       "心電図ファイルとしては大きすぎます。"},
  };
  for (const RefusedEntry& entry : refused) entry.make(exportFolder / entry.name);
  const std::vector<uint8_t> good = WholeRecordBytes(exportFolder / "good.tavrin", 4);

  std::vector<QString> listed;
  const RecordSetImport result =
      ImportRecords(exportFolder, [&](const CECGFileRS& row) { listed.push_back(row.m_ecg_file_path.Value()); });
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(listed, std::vector<QString>{QStringLiteral("good.tavrin")});
  EXPECT_EQ(ReadBytesOf(records / "good.tavrin"), good);
  std::set<std::string> inRecords;
  for (const auto& item : fs::directory_iterator(records)) inRecords.insert(item.path().filename().string());
  EXPECT_EQ(inRecords, std::set<std::string>{"good.tavrin"});
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 1);
  ASSERT_EQ(result.notImported.size(), static_cast<qsizetype>(refused.size()));
  for (const RefusedEntry& entry : refused) {
    QString shown = QString::fromStdString(entry.name);
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\x0A"));
    const QString expected = shown + QStringLiteral("：") + QString::fromUtf8(entry.why);
    bool named = false;
    for (const QString& line : result.notImported) named |= line.startsWith(expected);
    EXPECT_TRUE(named) << entry.what << ": " << result.notImported.join(QLatin1Char('|')).toStdString();
  }
}

// Two record sets each holding an "S.tavrin": the second is another
// examination and comes in beside the first; the first set brought back is
// that same examination and replaces its own record in place.
TEST_F(RecordSet, ARecordOfTheSameNameReplacesOnlyTheSameExaminationComingBack) {
  const auto makeSet = [](const fs::path& folder, const QString& patientId, const QDateTime& when, int seconds) {
    CECGFileRS row;
    row.m_patient_id = patientId;
    row.m_patient_name = QStringLiteral("name of ") + patientId;
    row.m_check_date = when;
    PrivateProfile ini(folder / kRecordSetIniName);
    fs::create_directories(folder);
    WriteRecordIniSection(row, ini, "S.tavrin");
    EXPECT_TRUE(ini.Save());
    return WholeRecordBytes(folder / "S.tavrin", seconds);
  };
  const QDateTime nine(QDate(2024, 3, 5), QTime(9, 0, 0));
  const fs::path first = exportFolder / "first", second = exportFolder / "second", later = exportFolder / "later";
  const std::vector<uint8_t> firstBytes = makeSet(first, QStringLiteral("P-1"), nine, 2);
  const std::vector<uint8_t> secondBytes = makeSet(second, QStringLiteral("P-2"), nine, 3);
  const std::vector<uint8_t> laterBytes = makeSet(later, QStringLiteral("P-1"), nine.addSecs(60), 4);
  const QString s = QStringLiteral("S.tavrin");

  ASSERT_EQ(ImportRecords(first, {}).imported, 1);
  const int firstId = Column(s, "ecg_file_id").toInt();
  ASSERT_EQ(ImportRecords(second, {}).imported, 1) << "another patient's record of that name";
  EXPECT_EQ(ReadBytesOf(records / "S.tavrin"), firstBytes);
  EXPECT_EQ(Rows(s), 1);
  EXPECT_EQ(Column(s, "patient_id").toString(), QStringLiteral("P-1"));
  EXPECT_EQ(ReadBytesOf(records / "S-2.tavrin"), secondBytes);
  EXPECT_EQ(Column(QStringLiteral("S-2.tavrin"), "patient_id").toString(), QStringLiteral("P-2"));

  ASSERT_EQ(ImportRecords(later, {}).imported, 1) << "the same patient at another time";
  EXPECT_EQ(ReadBytesOf(records / "S.tavrin"), firstBytes);
  EXPECT_EQ(ReadBytesOf(records / "S-3.tavrin"), laterBytes);

  // The first set again: the same examination, in place of its own record.
  WholeRecord(first / "S.tavrin", 5);
  const std::vector<uint8_t> againBytes = ReadBytesOf(first / "S.tavrin");
  ASSERT_EQ(ImportRecords(first, {}).imported, 1);
  EXPECT_EQ(ReadBytesOf(records / "S.tavrin"), againBytes);
  EXPECT_EQ(Rows(s), 1);
  EXPECT_NE(Column(s, "ecg_file_id").toInt(), firstId) << "its row replaced";
  EXPECT_EQ(Column(s, "patient_id").toString(), QStringLiteral("P-1"));
  EXPECT_FALSE(fs::exists(records / "S-4.tavrin"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 3);
}

}  // namespace
