// A stored record becomes a resting_ecg XML file that the format library's
// reader and xmllint accept, holding the row's and the file's values.
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/PatientSettings.h"
#include "app/transfer/StandardXmlExport.h"
#include "app/transfer/UploadExports.h"
#include "formats/FormatApi.h"
#include "tests/common/CaseNames.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QProcess>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

struct Exported {
  std::string xml;
  GenerateData data;
  std::vector<int16_t> rhythm;
  std::vector<int16_t> beats;
};

// The value attribute of the first element of that name (the format library
// reads the QTc element back under one name only, so the file itself is checked).
std::string ElementValue(const std::string& xml, const std::string& name) {
  const size_t open = xml.find("<" + name + " ");
  if (open == std::string::npos) return "(none)";
  const size_t value = xml.find("value=\"", open);
  if (value == std::string::npos || value > xml.find('>', open)) return "(no value)";
  const size_t start = value + 7;
  return xml.substr(start, xml.find('"', start) - start);
}

class StandardXmlExport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshRecordsFolder("export-" + std::to_string(++serial_));
    SetQtcMethodSetting(0);
    SetHospitalSetting("北病院");
    SetInstrumentNoSetting("007");
    SetDeviceTypeSetting(0);
  }
  // Exports the row and record; the XML read back, or nothing when refused.
  std::optional<Exported> Export(const RowValues& values, const std::function<bool(const fs::path&)>& writeRecord = {}) {
    const fs::path record = folder_ / ("r" + std::to_string(++files_) + ".tavrin");
    if (writeRecord) {
      if (!writeRecord(record)) return std::nullopt;
    } else if (!WriteRecord(record, 10)) {
      return std::nullopt;
    }
    RowValues row = values;
    row.path = QString::fromStdString(record.string());
    const int32_t id = AddRow(row);
    CECGFileRS rs;
    rs.SetFilter("ecg_file_id = ?", {id});
    EXPECT_TRUE(rs.Open());
    const fs::path xml = XmlPathForRecord(record);
    if (!ExportRecordToStandardXml(rs, record, xml)) {
      EXPECT_FALSE(fs::exists(xml));
      return std::nullopt;
    }
    QProcess lint;
    lint.start("xmllint", {"--noout", QString::fromStdString(xml.string())});
    EXPECT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    Exported out;
    out.xml = FileText(xml);
    std::memset(&out.data, 0, sizeof out.data);
    for (auto& entry : out.data.analysis_diagnosis) entry.code = -1;
    for (auto& entry : out.data.minnesota) entry.code = -1;
    out.rhythm.assign(12 * 500 * 30, 0);
    out.beats.assign(12 * 2000, 0);
    DataStoreInfo rhythmInfo{0, static_cast<int32_t>(out.rhythm.size()), 0};
    DataStoreInfo beatInfo{0, static_cast<int32_t>(out.beats.size()), 1};
    EXPECT_TRUE(ParseStandardXML(xml.c_str(), out.data, &rhythmInfo, out.rhythm.data(), &beatInfo, out.beats.data()));
    // As an upload does once it is sent: the process-wide list of exports
    // stays empty for the tests that come after.
    RemoveUploadExport(xml);
    return out;
  }
  fs::path folder_;
  int files_ = 0;
  static inline int serial_ = 0;
};

TEST_F(StandardXmlExport, CarriesTheRowTheFileAndTheSettings) {
  const auto out = Export(RowValues{});
  ASSERT_TRUE(out);
  const GenerateData& d = out->data;
  EXPECT_STREQ(d.patient_name, "山田 太郎");
  EXPECT_STREQ(d.patient_id, "P-0001");
  EXPECT_EQ(d.patient_age, 54);
  EXPECT_EQ(d.patient_sex, 0);
  EXPECT_EQ(d.patient_birthday.year, 1970);
  EXPECT_STREQ(d.hospital_name, "北病院");
  EXPECT_STREQ(d.hospitalization_number, "H-9");
  EXPECT_STREQ(d.outpatient_number, "C-7");
  EXPECT_STREQ(d.device_id, "007");
  EXPECT_STREQ(d.product_model, "USB");
  EXPECT_STREQ(d.manufacturer_name, "QUORAN");
  EXPECT_EQ(d.check_date.year, 2024);
  EXPECT_EQ(d.check_date.hour, 9);
  EXPECT_EQ(d.check_date.second, 30);
  EXPECT_EQ(d.audit_date.second, 40) << "check date plus the record's 10 s";
  EXPECT_EQ(d.highpass_filter, 14);
  EXPECT_EQ(d.lowpass_filter, 10);
  EXPECT_EQ(d.AC_filter, 0);
  const AnalysisMeasurements& m = d.analysis_measurements;
  EXPECT_TRUE(m.p_exist);
  EXPECT_EQ(m.heart_rate, 75);
  EXPECT_EQ(m.rr_interval, 800);
  EXPECT_EQ(ElementValue(out->xml, "qtcb_interval"), "447");
  EXPECT_EQ(m.p_axis, 45);
  EXPECT_EQ(m.qrs_axis, -30) << "truncated toward zero";
  EXPECT_EQ(m.rv5, 2500) << "the larger of R and R' of V5";
  EXPECT_EQ(m.sv1, -1800) << "the deeper of S and S' of V1";
  EXPECT_EQ(m.rv6, 1011);
  EXPECT_EQ(m.ravl, 1004);
  EXPECT_EQ(d.analysis_diagnosis[0].code, 1100);
  EXPECT_STREQ(d.analysis_diagnosis[0].text, "正常範囲");
  EXPECT_EQ(d.analysis_diagnosis[1].code, 3210) << "the first statement takes the second code token";
  EXPECT_STREQ(d.analysis_diagnosis[1].text, "洞調律");
  EXPECT_STREQ(d.analysis_diagnosis[2].text, "左室高電位");
  EXPECT_EQ(d.minnesota[0].code, 111);
  EXPECT_STREQ(d.minnesota[0].text, "1-1-1");
  EXPECT_EQ(d.minnesota[1].code, 42);
  EXPECT_EQ(d.minnesota[2].code, -1);
  EXPECT_EQ(d.waveform.sample_rate, 500);
  EXPECT_EQ(d.waveform.rhythm_length, 5000);
  EXPECT_EQ(d.waveform.beat_length, 400);
  // Positions travel in ms (2 ms per sample at 500 samples/s).
  EXPECT_EQ(d.waveform.lead_wave_position[11].t_offset - d.waveform.lead_wave_position[0].t_offset, 2 * 22);
  EXPECT_EQ(d.waveform.lead_measurements[10].r_amplitude, 1010);
  for (const int instant : {0, 123, 4999})
    for (const int lead : {0, 5, 11})
      EXPECT_EQ(out->rhythm[static_cast<size_t>(instant) * 12 + lead], instant % 100 + 10 * lead);
}

TEST_F(StandardXmlExport, OlderVersionHasNoPerLeadBlocks) {
  const auto out = Export(RowValues{}, [](const fs::path& p) { return WriteRecord(p, 10, kRecordVersion60); });
  ASSERT_TRUE(out);
  EXPECT_EQ(out->data.analysis_measurements.rv5, 0);
  EXPECT_EQ(out->data.analysis_measurements.sv3, 0);
  EXPECT_EQ(out->data.waveform.lead_measurements[10].r_amplitude, 0);
  EXPECT_EQ(out->data.waveform.beat_length, 400);
}

struct RefusalCase {
  const char* name;
  std::function<bool(const fs::path&)> write;
};

class StandardXmlRefusal : public StandardXmlExport, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StandardXmlRefusal, WritesNothing) { EXPECT_FALSE(Export(RowValues{}, GetParam().write)); }

TESTKIT_PRINT_CASES_BY_NAME(RefusalCase)
INSTANTIATE_TEST_SUITE_P(
    Records, StandardXmlRefusal,
    ::testing::Values(
        RefusalCase{"NineSeconds", [](const fs::path& p) { return WriteRecord(p, 9); }},
        RefusalCase{"VersionForty", [](const fs::path& p) { return WriteRecord(p, 10, kRecordVersion40); }},
        RefusalCase{"Missing", [](const fs::path&) { return true; }},
        RefusalCase{"HeaderOnly",
                    [](const fs::path& p) {
                      std::ofstream(p, std::ios::binary) << std::string(144, '\x70');
                      return true;
                    }},
        RefusalCase{"MissingFrames",
                    [](const fs::path& p) {
                      if (!WriteRecord(p, 10)) return false;
                      fs::resize_file(p, fs::file_size(p) - 24 * 100);
                      return true;
                    }}),
    testkit::CaseNames());

struct FieldCase {
  const char* name;
  std::function<void(RowValues&)> change;
  int qtcMethod;
  std::function<void(const Exported&)> check;
};

class StandardXmlFields : public StandardXmlExport, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(StandardXmlFields, FollowTheRow) {
  RowValues values;
  GetParam().change(values);
  SetQtcMethodSetting(GetParam().qtcMethod);
  const auto out = Export(values);
  ASSERT_TRUE(out);
  GetParam().check(*out);
}

std::string Repeat(const char* piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

TESTKIT_PRINT_CASES_BY_NAME(FieldCase)
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardXmlFields,
    ::testing::Values(
        FieldCase{"Female", [](RowValues& v) { v.gender = "女性"; }, 0, [](const Exported& e) { const GenerateData& d = e.data; EXPECT_EQ(d.patient_sex, 1); }},
        FieldCase{"OtherGender", [](RowValues& v) { v.gender = ""; }, 0, [](const Exported& e) { const GenerateData& d = e.data; EXPECT_EQ(d.patient_sex, 2); }},
        FieldCase{"NoHeartRate", [](RowValues& v) { v.hr = 0; }, 1,
                  [](const Exported& e) { const GenerateData& d = e.data;
                    EXPECT_EQ(d.analysis_measurements.rr_interval, 0);
                    EXPECT_EQ(ElementValue(e.xml, "qtcf_interval"), "447") << "no recomputation";
                  }},
        FieldCase{"FridericiaAt60", [](RowValues& v) { v.hr = 60; }, 1,
                  [](const Exported& e) { EXPECT_EQ(ElementValue(e.xml, "qtcf_interval"), "400"); }},
        FieldCase{"FridericiaAt75", [](RowValues&) {}, 1,
                  [](const Exported& e) { EXPECT_EQ(ElementValue(e.xml, "qtcf_interval"), "430"); }},
        FieldCase{"ClassificationWithoutNumber", [](RowValues& v) { v.classification = "境界域"; }, 0,
                  [](const Exported& e) { const GenerateData& d = e.data;
                    EXPECT_EQ(d.analysis_diagnosis[0].code, 1100) << "the first code token";
                    EXPECT_STREQ(d.analysis_diagnosis[0].text, "境界域");
                  }},
        FieldCase{"EmptyClassification", [](RowValues& v) { v.classification = ""; }, 0,
                  [](const Exported& e) { const GenerateData& d = e.data; EXPECT_EQ(d.analysis_diagnosis[0].code, -1) << "the list is empty"; }},
        FieldCase{"ElevenStatements",
                  [](RowValues& v) {
                    v.statements = "a b c d e f g h i j k";
                    v.statementCodes = "1 2 3 4 5 6 7 8 9 10 11 12";
                  },
                  0,
                  [](const Exported& e) { const GenerateData& d = e.data;
                    EXPECT_STREQ(d.analysis_diagnosis[9].text, "i");
                    EXPECT_EQ(d.analysis_diagnosis[9].code, 10);
                  }},
        FieldCase{"YearEnd", [](RowValues& v) { v.checkDate = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 55)); }, 0,
                  [](const Exported& e) { const GenerateData& d = e.data;
                    EXPECT_EQ(d.audit_date.year, 2024);
                    EXPECT_EQ(d.audit_date.month, 1);
                    EXPECT_EQ(d.audit_date.day, 1);
                    EXPECT_EQ(d.audit_date.second, 5);
                  }},
        FieldCase{"LongNameCutAtACharacter", [](RowValues& v) { v.name = QString::fromStdString(Repeat("あ", 40)); }, 0,
                  [](const Exported& e) { const GenerateData& d = e.data;
                    EXPECT_EQ(std::string(d.patient_name), Repeat("あ", 21)) << "64 bytes hold 21 whole characters";
                  }}),
    testkit::CaseNames());

// Written by the private-file writer: 0600 plus the folder's group bits,
// whatever the process umask lets through.
TEST_F(StandardXmlExport, TheFileIsPrivateWithTheFoldersGroupAccess) {
  const mode_t previousMask = umask(022);
  for (const auto& [folderMode, fileMode] : {std::pair{0700, 0600}, std::pair{0770, 0660}, std::pair{0750, 0640}}) {
    ASSERT_EQ(chmod(folder_.c_str(), static_cast<mode_t>(folderMode)), 0);
    const fs::path record = StoreRecord(folder_, "mode" + std::to_string(folderMode) + ".tavrin");
    CECGFileRS rs;
    rs.SetFilter("ecg_file_path = ?", {QString::fromStdString(record.string())});
    ASSERT_TRUE(rs.Open());
    const fs::path xml = XmlPathForRecord(record);
    ASSERT_TRUE(ExportRecordToStandardXml(rs, record, xml));
    struct stat info {};
    ASSERT_EQ(stat(xml.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(fileMode)) << "in a folder of mode " << std::oct << folderMode;
    RemoveUploadExport(xml);
  }
  umask(previousMask);
  chmod(folder_.c_str(), 0700);
}

TEST(XmlPathForRecord, IsNeverTheRecordItself) {
  EXPECT_EQ(XmlPathForRecord("/d/a.b/rec.tavrin"), fs::path("/d/a.b/rec.xml"));
  EXPECT_EQ(XmlPathForRecord("/d/a.b/rec"), fs::path("/d/a.b/rec.xml"));
  EXPECT_EQ(XmlPathForRecord("/d/rec.xml"), fs::path("/d/rec.xml.xml"));
  EXPECT_EQ(XmlPathForRecord("/d/.hidden"), fs::path("/d/.hidden.xml"));
}

}  // namespace
