#pragma once
// Stored records for the transfer tests: record files of both current
// versions in a records folder and their ecg_file rows, written through
// the program's own recordset.

#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/database/ECGFileRS.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QDateTime>

#include <filesystem>
#include <functional>
#include <vector>

namespace transfertest {

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

// seconds x 500 instants: lead k of instant j holds (j % 100) + 10 k. Lead
// measures carry recognisable R and S amplitudes.
inline bool WriteRecord(const fs::path& path, int seconds, uint8_t version = kRecordVersion70,
                        int templateCount = 400) {
  RecordFileContents contents;
  contents.header.version = version;
  contents.header.sampleRate = 500;
  contents.header.seconds = static_cast<uint16_t>(seconds);
  SetLeadSet(contents.header.leadSet, 0, true);
  contents.hasRecordMarks = true;
  contents.recordMarks = WaveMarks{{100, 150, 200, 260, 500}};
  contents.hasLeadMarks = version == kRecordVersion70;
  for (int lead = 0; lead < kLeadCount; ++lead) contents.leadMarks[lead] = WaveMarks{{102, 152, 202, 262, 502 + 2 * lead}};
  contents.hasTemplates = true;
  for (int lead = 0; lead < kLeadCount; ++lead)
    contents.templates[lead].assign(static_cast<size_t>(templateCount), static_cast<int16_t>(7 * lead + 1));
  contents.hasFilterCodes = true;
  contents.filterCodes = {14, 10, 0};
  contents.hasMeasures = version == kRecordVersion70;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    auto& words = contents.measures[lead].word;
    words[kMeasureQAmplitude + 1] = static_cast<int16_t>(1000 + lead);  // R
    words[kMeasureQAmplitude + 3] = static_cast<int16_t>(lead == 10 ? 2500 : 0);  // R' (V5 larger)
    words[kMeasureQAmplitude + 2] = static_cast<int16_t>(-500 - lead);  // S
    words[kMeasureQAmplitude + 4] = static_cast<int16_t>(lead == 6 ? -1800 : 0);  // S' (V1 deeper)
  }
  std::vector<int16_t> frames;
  frames.reserve(static_cast<size_t>(seconds) * 500 * kLeadCount);
  for (int instant = 0; instant < seconds * 500; ++instant)
    for (int lead = 0; lead < kLeadCount; ++lead) frames.push_back(static_cast<int16_t>(instant % 100 + 10 * lead));
  return WriteRecordFile(path, contents, frames) == RecordFileError::None;
}

// The row's values before they are written; tests change what they need.
struct RowValues {
  QString path;
  QString name = "山田 太郎";
  QString id = "P-0001";
  QString age = "54歳";
  QString gender = "男性";
  QString clinicNo = "C-7";
  QString hospitalNo = "H-9";
  QDateTime checkDate = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
  QDateTime birthday = QDateTime(QDate(1970, 1, 2), QTime(0, 0));
  int32_t hr = 75, pr = 160, qrs = 96, qt = 400, qtc = 447, pWidth = 100, pValid = 1;
  float pAxis = 45.7F, qrsAxis = -30.9F, tAxis = 20.2F;
  QString classification = "正常範囲(1100)";
  QString statements = "洞調律 左室高電位 ";
  QString statementCodes = "1100 3210 ";
  QString minnesota = "1-1-1 4-2";
};

inline int32_t AddRow(const RowValues& v) {
  CECGFileRS rs;
  if (!rs.Open() || !rs.AddNew()) return -1;
  rs.m_ecg_file_path = v.path;
  rs.m_patient_name = v.name;
  rs.m_patient_id = v.id;
  rs.m_patient_age = v.age;
  rs.m_patient_gender = v.gender;
  rs.m_patient_clinic_no = v.clinicNo;
  rs.m_patient_hospital_no = v.hospitalNo;
  if (v.checkDate.isValid()) rs.m_check_date = v.checkDate;
  if (v.birthday.isValid()) rs.m_patient_birthday = v.birthday;
  rs.m_ecg_hr = v.hr;
  rs.m_ecg_pr = v.pr;
  rs.m_ecg_qrs = v.qrs;
  rs.m_ecg_qt = v.qt;
  rs.m_ecg_qtc = v.qtc;
  rs.m_ecg_p_width = v.pWidth;
  rs.m_ecg_p_valid = v.pValid;
  rs.m_ecg_p_axis = v.pAxis;
  rs.m_ecg_qrs_axis = v.qrsAxis;
  rs.m_ecg_t_axis = v.tAxis;
  rs.m_ecg_classify = v.classification;
  rs.m_ecg_result = v.statements;
  rs.m_result_code = v.statementCodes;
  rs.m_minnesota_code = v.minnesota;
  if (!rs.Update()) return -1;
  return rs.m_ecg_file_id.Value();
}

// The data source registered, the record table empty, and a fresh records folder.
inline fs::path FreshRecordsFolder(const std::string& name) {
  EXPECT_TRUE(tavrin::database::RegisterDataSource());
  tavrin::database::CDatabase db;
  EXPECT_TRUE(db.Open());
  EXPECT_TRUE(db.ExecuteSQL("DELETE FROM ecg_file"));
  const fs::path folder = TempProfile::Current().Root() / name;
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  SetDataPathSetting(QString::fromStdString(folder.string()));
  return folder;
}

// A stored record: its file in the folder and its row; the file's full path.
inline fs::path StoreRecord(const fs::path& folder, const std::string& name, RowValues values = {}, int seconds = 10) {
  const fs::path path = folder / name;
  EXPECT_TRUE(WriteRecord(path, seconds));
  values.path = QString::fromStdString(path.string());
  EXPECT_GT(AddRow(values), 0);
  return path;
}

inline std::string FileText(const fs::path& path) { return ReadFileText(path); }

}  // namespace transfertest
