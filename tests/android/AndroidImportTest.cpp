/*
 * Runs pulled tablet XML files through the import and checks what is left in three places: the
 * pulled folder, the records folder and the ecg_file table. A test builds XML from a set of
 * fields, writes it into the pulled folder, imports it singly or as a folder, then reads back the
 * outcome, the record file and the row. The three have to agree: a stored record has its file and
 * row and loses its XML, while a failed import adds neither. Several tests import one name twice,
 * so their steps depend on what the earlier import left behind. The last test writes the patient
 * list from stored rows.
 */
#include "app/records/android/AndroidImport.h"
#include "app/records/android/PatientInfoList.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/android/AndroidRecordBuilder.h"
#include "tests/android/TabletRig.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Becomes the middle part of record_source, as in android/R58M0001/ECG_20240309140507.xml, so
// changing it here means changing that expected text too.
const std::string kTablet = "R58M0001";

// Adds a folder of pulled XML files to the rig, plus helpers that query rows by record path. The
// path is the link between an import outcome, its file and its row.
class AndroidImportTest : public TabletRig {
 protected:
  // The base set-up comes first because the pulled folder is created under root_. It sits beside
  // the records folder, so the tests that count files in records_ do not see XML.
  void SetUp() override {
    TabletRig::SetUp();
    pulled_ = root_ / "pulled";
    fs::create_directories(pulled_);
  }
  // The stream is a temporary, so the file is flushed and closed before the import opens it.
  // Binary mode keeps the bytes as built, and writing a name again replaces the earlier content,
  // which is how a resend is staged.
  void Pulled(const std::string& name, const std::string& content) {
    std::ofstream(pulled_ / name, std::ios::binary) << content;
  }
  // The column name is put into the text because SQL cannot bind an identifier; the path is bound.
  // When several rows share a path, the one with the highest id comes first.
  static QVariant Column(const QString& path, const char* column) {
    return QueryValue(QStringLiteral("SELECT %1 FROM ecg_file WHERE ecg_file_path = ? ORDER BY ecg_file_id DESC")
                          .arg(QLatin1String(column)),
                      {path});
  }
  // Tells a replaced record (still 1) from an added one (2 on the same path), which Column cannot
  // show.
  static int RowCount(const QString& path) {
    return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = ?"), {path}).toInt();
  }
  static AndroidRecordFields OneSecond(const char* patient) {
    AndroidRecordFields fields;
    fields.recordSecond = 1;
    fields.name = patient;
    return fields;
  }
  // Imports with the replace flag off, so the record is stored as a new one and later steps have
  // something to replace.
  AndroidImportOutcome ImportFirst(const std::string& name, const AndroidRecordFields& fields) {
    Pulled(name, BuildAndroidXml(fields));
    return ImportAndroidXmlRecord(pulled_, name, false, kTablet);
  }
  fs::path pulled_;
};

TEST_F(AndroidImportTest, StoredRecordMatchesTheXml) {
  AndroidRecordFields fields;
  // One lead stops at 4000 of the 5000 samples that 10 seconds at 500 a second need. The record is
  // still stored, and the missing tail is checked as zeros below.
  fields.samplesPerLead[5] = 4000;
  Pulled("ECG_20240309140507.xml", BuildAndroidXml(fields));
  const AndroidImportOutcome outcome = ImportAndroidXmlRecord(pulled_, "ECG_20240309140507.xml", false, kTablet);
  ASSERT_EQ(outcome.result, AndroidImportResult::Stored);
  const fs::path recordFile = records_ / "ECG_20240309140507.tavrin";
  EXPECT_EQ(outcome.recordPath.toStdString(), recordFile.string());
  // A stored record's XML is removed from the pulled folder, which is why a later folder import
  // does not meet it again.
  EXPECT_FALSE(fs::exists(pulled_ / "ECG_20240309140507.xml"));

  // The record file, read by the program's own reader.
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(recordFile, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.version, kRecordVersion60);
  EXPECT_EQ(contents.header.sampleRate, 500);
  EXPECT_EQ(contents.header.seconds, 10);
  EXPECT_EQ(contents.recordMarks.position, (std::array<int32_t, 5>{101, 152, 190, 236, 402}));
  EXPECT_EQ(contents.filterCodes, (std::array<uint32_t, 3>{12, 11, 1}));
  for (int lead = 0; lead < 12; ++lead) {
    // Has to stop the test on a wrong size, since the next line reads index 599, the last of 600.
    // The expected value depends on the lead, so swapped leads show up as well.
    ASSERT_EQ(contents.templates[lead].size(), 600u);
    EXPECT_EQ(contents.templates[lead][599], TemplateValue(lead, 599));
  }
  LeadSamples leads;
  ASSERT_EQ(ReadRecordFrames(recordFile, 0, 5000, leads), RecordFileError::None);
  // Index 4999 is the last frame of the 5000 read.
  EXPECT_EQ(leads[0][4999], SampleValue(0, 4999));
  // The two sides of the short lead's end: 3999 is its last given sample, 4000 the first one
  // filled with zero.
  EXPECT_EQ(leads[5][3999], SampleValue(5, 3999));
  EXPECT_EQ(leads[5][4000], 0);
  EXPECT_EQ(leads[11][1234], SampleValue(11, 1234));

  // The row, read back with plain SQL.
  const QString path = outcome.recordPath;
  EXPECT_EQ(Column(path, "patient_id").toString(), QStringLiteral("P-001"));
  EXPECT_EQ(Column(path, "patient_name").toString(), QStringLiteral("山田 太郎"));
  EXPECT_EQ(Column(path, "patient_age").toString(), QStringLiteral("63"));
  EXPECT_EQ(Column(path, "patient_gender").toString(), QStringLiteral("男性"));
  EXPECT_EQ(RowDateTime(Column(path, "check_date")), QStringLiteral("2024-03-09 14:05:07"));
  EXPECT_TRUE(RowDateTime(Column(path, "patient_birthday")).startsWith(QStringLiteral("1960-04-15")));
  EXPECT_EQ(Column(path, "ecg_para_valid").toInt(), 1);
  EXPECT_EQ(Column(path, "ecg_p_valid").toInt(), 1);
  EXPECT_EQ(Column(path, "ecg_hr").toInt(), 72);
  // Only the P width is doubled from sample points; the other durations are stored as given.
  EXPECT_EQ(Column(path, "ecg_p_width").toInt(), 100);
  EXPECT_EQ(Column(path, "ecg_pr").toInt(), 160);
  EXPECT_EQ(Column(path, "ecg_qrs").toInt(), 90);
  EXPECT_EQ(Column(path, "ecg_qt").toInt(), 380);
  EXPECT_EQ(Column(path, "ecg_qtc").toInt(), 410);
  EXPECT_FLOAT_EQ(Column(path, "ecg_p_axis").toFloat(), 45.0f);
  EXPECT_FLOAT_EQ(Column(path, "ecg_qrs_axis").toFloat(), 60.0f);
  EXPECT_FLOAT_EQ(Column(path, "ecg_t_axis").toFloat(), 30.0f);
  EXPECT_FLOAT_EQ(Column(path, "ecg_rv5_sv1").toFloat(), 2.85f);
  EXPECT_FLOAT_EQ(Column(path, "r_avl").toFloat(), 0.62f);
  EXPECT_FLOAT_EQ(Column(path, "s_v3").toFloat(), -1.1f);
  EXPECT_EQ(Column(path, "ecg_rv5sv1_valid").toInt(), 1);
  // The trailing space is part of the stored text; the Minnesota codes below are joined without
  // one.
  EXPECT_EQ(Column(path, "ecg_result").toString(), QStringLiteral("洞調律 正常心電図 "));
  EXPECT_EQ(Column(path, "minnesota_code").toString(), QStringLiteral("1-2-3 4-1"));
  // The expected name is looked up under code 1 instead of being written out, so the check follows
  // the wording held in the table.
  const QVariant classify = QueryValue(QStringLiteral("SELECT name FROM ecg_result_japanese WHERE code = ?"), {1});
  EXPECT_EQ(Column(path, "ecg_classify").toString(), classify.toString());
  // An SQL NULL and an empty text both pass here, because a null QString compares equal to an
  // empty one.
  EXPECT_EQ(Column(path, "result_code").toString(), QString());
  // Where it came from: this tablet's entry.
  EXPECT_EQ(Column(path, "record_source").toString(), QStringLiteral("android/R58M0001/ECG_20240309140507.xml"));
}

// Odd patient fields blank their own column and do not stop the record from being stored.
TEST_F(AndroidImportTest, PatientFieldEdgeCases) {
  struct Case {
    int gender;
    const char* age;
    int checkHour;
    const char* storedGender;
    const char* storedAge;
    bool checkDateNull;
  };
  // Gender 0 is stored as male, 1 as female and 2 as empty text. Ages "0" and "abc" both become
  // empty. Hour 23 is accepted, while hour 24 makes no valid time and leaves check_date null.
  const Case cases[] = {
      {1, "40", 10, "女性", "40", false},
      {2, "0", 24, "", "", true},
      {0, "abc", 23, "男性", "", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    AndroidRecordFields fields;
    fields.recordSecond = 1;
    fields.gender = c.gender;
    fields.age = c.age;
    fields.checkHour = c.checkHour;
    fields.resCode = "";
    // The counter supplies the last digit, giving names ending in 0, 1 and 2, so each case has its
    // own file and row.
    const std::string name = "ECG_2024030914050" + std::to_string(n++) + ".xml";
    Pulled(name, BuildAndroidXml(fields));
    const AndroidImportOutcome outcome = ImportAndroidXmlRecord(pulled_, name, false, kTablet);
    ASSERT_EQ(outcome.result, AndroidImportResult::Stored);
    EXPECT_EQ(Column(outcome.recordPath, "patient_gender").toString(), QString::fromUtf8(c.storedGender));
    EXPECT_EQ(Column(outcome.recordPath, "patient_age").toString(), QString::fromUtf8(c.storedAge));
    EXPECT_EQ(Column(outcome.recordPath, "check_date").isNull(), c.checkDateNull);
    EXPECT_EQ(Column(outcome.recordPath, "ecg_result").toString(), QString());
  }
}

// Three refusals that differ in what happens to the XML: a record of zero seconds is thrown away
// with its file, while one that is too long or unreadable stays in the pulled folder.
TEST_F(AndroidImportTest, RecordsThatAreNotStored) {
  AndroidRecordFields empty;
  empty.recordSecond = 0;
  Pulled("ECG_20240101000000.xml", BuildAndroidXml(empty));
  AndroidRecordFields tooLong;
  tooLong.recordSecond = 70000;
  // Two samples a lead are far too few for 70000 seconds, yet TooLong is expected, so the length
  // limit has to be tested before the sample count.
  tooLong.samplesPerLead.assign(12, 2);
  Pulled("ECG_20240101000001.xml", BuildAndroidXml(tooLong));
  Pulled("ECG_20240101000002.xml", "<ECG><Patient>");  // not well formed

  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000000.xml", false, kTablet).result, AndroidImportResult::Discarded);
  EXPECT_FALSE(fs::exists(pulled_ / "ECG_20240101000000.xml"));
  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000001.xml", false, kTablet).result, AndroidImportResult::TooLong);
  EXPECT_TRUE(fs::exists(pulled_ / "ECG_20240101000001.xml"));
  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000002.xml", false, kTablet).result, AndroidImportResult::Unreadable);
  EXPECT_TRUE(fs::exists(pulled_ / "ECG_20240101000002.xml"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0);
  EXPECT_TRUE(fs::is_empty(records_));
}

// With no record file written there must be no row either, or the table would point at a file that
// does not exist.
TEST_F(AndroidImportTest, RecordFileThatCannotBeWrittenAddsNoRow) {
  AndroidRecordFields fields;
  fields.recordSecond = 1;
  Pulled("ECG_20240101000003.xml", BuildAndroidXml(fields));
  // The records folder is a file (tests may run as root, so permissions
  // alone cannot stop the write).
  const fs::path notAFolder = root_ / "not-a-folder";
  std::ofstream(notAFolder) << "x";
  SetDataPathSetting(QString::fromStdString(notAFolder.string()));
  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000003.xml", false, kTablet).result, AndroidImportResult::Failed);
  // The import must not remove or overwrite what stands in the folder's place.
  EXPECT_EQ(ReadFileText(notAFolder), "x");
  EXPECT_TRUE(fs::exists(pulled_ / "ECG_20240101000003.xml"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0);
}

// A record table that cannot be opened stops each XML file before it is
// read: a whole record and one that holds none (which would be thrown away)
// both stay where they are, and nothing is stored.
TEST_F(AndroidImportTest, ARecordTableThatCannotBeOpenedLeavesEveryXmlFileInPlace) {
  AndroidRecordFields empty;
  empty.recordSecond = 0;
  Pulled("ECG_20240101000000.xml", BuildAndroidXml(empty));
  Pulled("ECG_20240101000001.xml", BuildAndroidXml(OneSecond("表")));
  {
    // Holds for this block alone; the row count after it needs the table to be readable again.
    RecordTableAway away;
    // Without this check a Failed result could come from some other cause than the missing table.
    ASSERT_TRUE(away.Away());
    for (const char* name : {"ECG_20240101000000.xml", "ECG_20240101000001.xml"}) {
      EXPECT_EQ(ImportAndroidXmlRecord(pulled_, name, false, kTablet).result, AndroidImportResult::Failed) << name;
      EXPECT_TRUE(fs::exists(pulled_ / name)) << name;
    }
  }
  EXPECT_TRUE(fs::is_empty(records_));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0);
}

// The new file and the new row have to succeed together: when the insert is refused, the old row,
// the old file's bytes and the XML all stay.
TEST_F(AndroidImportTest, ARowThatCannotBeStoredKeepsTheReplacedRecordAndItsFile) {
  const AndroidRecordFields first = OneSecond("初回");
  const AndroidImportOutcome original = ImportFirst("ECG_20240309140507.xml", first);
  ASSERT_EQ(original.result, AndroidImportResult::Stored);
  const std::string before = ReadFileText(original.recordPath.toStdString());

  AndroidRecordFields again = first;
  // A different length makes the new record file differ from the old one, so an overwrite would
  // show in the byte comparison.
  again.recordSecond = 2;
  Pulled("ECG_20240309140507.xml", BuildAndroidXml(again));
  {
    RefusedRowInserts refused;
    ASSERT_TRUE(refused.Active());
    // Both paths are tried while inserts are refused: first as a replacement, then as a new
    // record, which would otherwise leave a file under a second name.
    EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240309140507.xml", true, kTablet).result, AndroidImportResult::Failed);
    EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240309140507.xml", false, kTablet).result, AndroidImportResult::Failed);
  }
  EXPECT_EQ(RowCount(original.recordPath), 1);
  EXPECT_EQ(Column(original.recordPath, "patient_name").toString(), QStringLiteral("初回"));
  EXPECT_EQ(ReadFileText(original.recordPath.toStdString()), before);
  EXPECT_TRUE(fs::exists(pulled_ / "ECG_20240309140507.xml")) << "left for the next sync";
  int files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(records_)) ++files;
  EXPECT_EQ(files, 1) << "no second file, no partial file";
}

// When no lead reaches the stated length the record is refused, unlike the single short lead in
// the first test, which is filled with zeros.
TEST_F(AndroidImportTest, SamplesThatDoNotCoverTheStatedLengthAreRefused) {
  AndroidRecordFields fields;
  // 65535 seconds is reported as short of samples and not as too long, so this length is still
  // within the limit.
  fields.recordSecond = 65535;
  fields.samplesPerLead.assign(12, 10);
  Pulled("ECG_20240101000004.xml", BuildAndroidXml(fields));
  AndroidRecordFields oneShort;
  oneShort.recordSecond = 2;
  // Two seconds at 500 a second need 1000 samples, so 999 is the closest miss.
  oneShort.samplesPerLead.assign(12, 999);
  Pulled("ECG_20240101000005.xml", BuildAndroidXml(oneShort));
  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000004.xml", false, kTablet).result,
            AndroidImportResult::ShortOfSamples);
  EXPECT_EQ(ImportAndroidXmlRecord(pulled_, "ECG_20240101000005.xml", false, kTablet).result,
            AndroidImportResult::ShortOfSamples);
  EXPECT_TRUE(fs::exists(pulled_ / "ECG_20240101000004.xml"));
  EXPECT_TRUE(fs::is_empty(records_));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0);
}

// A replacement is matched on the whole file name. The neighbour differs in its prefix alone, so
// matching by time stamp would delete it too.
TEST_F(AndroidImportTest, ReplacementDeletesOnlyOlderRowsOfTheSameFile) {
  const AndroidRecordFields first = OneSecond("初回");
  const AndroidImportOutcome original = ImportFirst("ECG_20240309140507.xml", first);
  ASSERT_EQ(original.result, AndroidImportResult::Stored);
  // Another record that shares the time stamp, and its file.
  AndroidRecordFields other;
  other.recordSecond = 1;
  other.name = "別人";
  Pulled("XYZ_20240309140507.xml", BuildAndroidXml(other));
  const AndroidImportOutcome neighbour = ImportAndroidXmlRecord(pulled_, "XYZ_20240309140507.xml", false, kTablet);
  ASSERT_EQ(neighbour.result, AndroidImportResult::Stored);

  AndroidRecordFields again = first;
  again.name = "再送";
  again.recordSecond = 2;
  Pulled("ECG_20240309140507.xml", BuildAndroidXml(again));
  // The first argument lists the names asked for again, and these are imported as replacements.
  // The two earlier XML files went when they were stored, so one outcome is expected.
  const std::vector<AndroidImportOutcome> outcomes =
      ImportAndroidFolder({"ECG_20240309140507.xml"}, pulled_, kTablet, 50, nullptr);
  ASSERT_EQ(outcomes.size(), 1u);
  ASSERT_EQ(outcomes[0].result, AndroidImportResult::Stored);
  // The new record takes over the old path, so one row there, with the new name and a length of 2
  // seconds, proves that the old row is gone.
  EXPECT_EQ(RowCount(original.recordPath), 1);
  EXPECT_EQ(Column(original.recordPath, "patient_name").toString(), QStringLiteral("再送"));
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(original.recordPath.toStdString(), contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 2);
  // The neighbour sharing the time stamp keeps its row and file.
  EXPECT_EQ(RowCount(neighbour.recordPath), 1);
  EXPECT_TRUE(fs::exists(neighbour.recordPath.toStdString()));
  // No temporary file is left beside the records.
  int files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(records_)) ++files;
  // The replaced record's file and the neighbour's.
  EXPECT_EQ(files, 2);
}

// Without a request to replace, a repeated name must not touch the stored record; the new file
// gets "-2" before its extension.
TEST_F(AndroidImportTest, SameNameWithoutReplacementIsANewRecordUnderTheNextFreeName) {
  for (int seconds : {1, 2}) {
    AndroidRecordFields fields;
    fields.recordSecond = seconds;
    Pulled("ECG_20240309140507.xml", BuildAndroidXml(fields));
    // The empty list asks for no replacement. Each pass finds a single XML, because the first was
    // removed once stored, so index 0 is the file just written.
    ASSERT_EQ(ImportAndroidFolder({}, pulled_, kTablet, 50, nullptr)[0].result, AndroidImportResult::Stored);
  }
  const fs::path first = records_ / "ECG_20240309140507.tavrin";
  const fs::path second = records_ / "ECG_20240309140507-2.tavrin";
  EXPECT_EQ(RowCount(QString::fromStdString(first.string())), 1);
  EXPECT_EQ(RowCount(QString::fromStdString(second.string())), 1);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(first, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 1) << "the first record's file is untouched";
  ASSERT_EQ(ReadRecordFile(second, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 2);
}

// A replacement may take over a file only through a row of the same source. With no such row, the
// file found under that name is kept and the record goes to the "-2" name.
TEST_F(AndroidImportTest, AskedAgainWithoutARowOfItsFileTakesNoFile) {
  // A file of the name that no row holds (another record's, or one left behind).
  std::ofstream(records_ / "ECG_20240309140507.tavrin") << "someone else's";
  AndroidRecordFields fields;
  fields.recordSecond = 1;
  Pulled("ECG_20240309140507.xml", BuildAndroidXml(fields));
  const std::vector<AndroidImportOutcome> outcomes = ImportAndroidFolder({"ECG_20240309140507.xml"}, pulled_, kTablet, 50, nullptr);
  ASSERT_EQ(outcomes[0].result, AndroidImportResult::Stored);
  EXPECT_EQ(ReadFileText(records_ / "ECG_20240309140507.tavrin"), "someone else's");
  EXPECT_EQ(outcomes[0].recordPath.toStdString(), (records_ / "ECG_20240309140507-2.tavrin").string());
  EXPECT_EQ(RowCount(outcomes[0].recordPath), 1);
}

// Once a second row points at the file, overwriting it would change that other record's data. The
// resend is therefore stored beside it, and even the row it would have replaced stays.
TEST_F(AndroidImportTest, AResendNeverTakesAFileThatAnotherRecordsRowAlsoHolds) {
  const AndroidImportOutcome original = ImportFirst("ECG_20240309140507.xml", OneSecond("初回"));
  ASSERT_EQ(original.result, AndroidImportResult::Stored);
  // Another record's row on that same file (written by hand, or by another program).
  {
    // The block ends this connection before the import runs.
    tavrin::database::CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("INSERT INTO ecg_file (ecg_file_path, patient_name) VALUES (?, ?)"),
                              {original.recordPath, QStringLiteral("他人")}));
  }
  const std::string before = ReadFileText(original.recordPath.toStdString());
  AndroidRecordFields again = OneSecond("再送");
  // Two seconds instead of one, so the byte comparison below would reveal an overwritten file.
  again.recordSecond = 2;
  Pulled("ECG_20240309140507.xml", BuildAndroidXml(again));
  const AndroidImportOutcome resent = ImportAndroidXmlRecord(pulled_, "ECG_20240309140507.xml", true, kTablet);
  ASSERT_EQ(resent.result, AndroidImportResult::Stored);
  EXPECT_EQ(resent.recordPath.toStdString(), (records_ / "ECG_20240309140507-2.tavrin").string());
  EXPECT_EQ(ReadFileText(original.recordPath.toStdString()), before);
  EXPECT_EQ(RowCount(original.recordPath), 2) << "both rows on the shared file stay";
  EXPECT_EQ(RowCount(resent.recordPath), 1);
}

// Checks the whole list byte for byte, including CRLF line ends, escaping and order. The patient
// with two records is listed twice, and the entries come out by check day 5, 3, 1, not in the
// order they were added.
TEST_F(AndroidImportTest, PatientListOfStoredRecords) {
  // ASSERT_EQ returns from the function it stands in, so the lambda must return void, and a
  // failure leaves the lambda but not the test.
  const auto add = [&](const std::string& name, const char* id, const char* age, int gender, int checkDay) {
    AndroidRecordFields fields;
    fields.recordSecond = 1;
    fields.id = id;
    fields.age = age;
    fields.gender = gender;
    fields.name = std::string("患者") + id;
    fields.checkDay = checkDay;
    fields.birthYear = 1990, fields.birthMonth = 1, fields.birthDay = 2;
    Pulled(name, BuildAndroidXml(fields));
    ASSERT_EQ(ImportAndroidXmlRecord(pulled_, name, false, kTablet).result, AndroidImportResult::Stored);
  };
  add("ECG_1.xml", "7", "34", 1, 3);
  add("ECG_2.xml", "7", "", 0, 5);
  add("ECG_3.xml", "", "50", 0, 4);  // no ID: left out
  // Both special characters must be escaped on output, in the ID and also in the name, which is
  // built from the ID.
  add("ECG_4.xml", "9<&", "60", 2, 1);
  const fs::path list = root_ / "PatientInfo_List.xml";
  ASSERT_TRUE(WritePatientInfoList(list));
  // The record of day 5 has no age: its Age element is empty and its birthday reads 1900-1-1,
  // although 1990-1-2 was given.
  EXPECT_EQ(ReadFileText(list),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PatInfo>\r\n"
            "<Patient>\r\n<ID>7</ID>\r\n<Age/>\r\n<Name>患者7</Name>\r\n<Gender>0</Gender>\r\n"
            "<Birthday Year=\"1900\" Month=\"1\" Day=\"1\"/>\r\n</Patient>\r\n"
            "<Patient>\r\n<ID>7</ID>\r\n<Age>34</Age>\r\n<Name>患者7</Name>\r\n<Gender>1</Gender>\r\n"
            "<Birthday Year=\"1990\" Month=\"1\" Day=\"2\"/>\r\n</Patient>\r\n"
            "<Patient>\r\n<ID>9&lt;&amp;</ID>\r\n<Age>60</Age>\r\n<Name>患者9&lt;&amp;</Name>\r\n<Gender>2</Gender>\r\n"
            "<Birthday Year=\"1990\" Month=\"1\" Day=\"2\"/>\r\n</Patient>\r\n"
            "</PatInfo>\r\n");
}

}  // namespace
