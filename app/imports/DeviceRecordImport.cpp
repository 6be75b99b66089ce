#include "app/imports/DeviceRecordImport.h"

#include "analysis/EcgData.h"
#include "app/analysisrun/AnalysisRun.h"
#include "app/controls/TextConversions.h"
#include "app/database/StatementLookup.h"
#include "app/imports/files/DeviceRecordFile.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/storage/recordfile/ByteCodec.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"


#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

namespace {

constexpr int kLeadInSeconds = 3;
constexpr int kMaleText = 61464;  // "男性"

// UTF-16 into the program's text, cut at a whole character to fit `bytes`.
QString Converted(const std::u16string& text, size_t bytes) {
  const std::string utf8 = Utf16ToUtf8(text).value_or(std::string());
  std::vector<char> buffer(bytes + 1, '\0');
  AnsiToUtf8(buffer.data(), buffer.size(), utf8);
  return QString::fromUtf8(buffer.data());
}

LeadSetInfo LeadSetOf(const DeviceRecordHeader& header) {
  LeadSetInfo set{};
  set.setIndex = header.leadSetIndex;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    const std::string utf8 = Utf16ToUtf8(header.leadNames[lead]).value_or(std::string());
    AnsiToUtf8(set.names[lead], kLeadNameBytes, utf8);
    set.shown[lead] = header.shown[lead] != 0 ? 1 : 0;
  }
  return set;
}

QDateTime ExamTime(const DeviceRecordHeader& header) {
  const auto& t = header.examTime;
  const QDate date(t[0], t[1], t[3]);
  const QTime time(t[4], t[5], t[6], t[7]);
  return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Writes the record file beside its name and places it without replacing
// anything; false when it could not be written, and `exists` when a file of
// that name appeared meanwhile.
bool WriteNewRecordFile(const fs::path& target, const RecordFileContents& contents, const std::vector<int16_t>& frames,
                        bool& exists) {
  std::vector<uint8_t> bytes = EncodeHeaderAndBlocks(contents);
  bytes.reserve(bytes.size() + 2 * frames.size());
  tavrin::recordfile::ByteWriter writer(bytes);
  for (int16_t value : frames) writer.I16(value);
  int error = 0;
  const bool written = tavrin::paths::WriteBytesBeside(target, tavrin::paths::Placement::KeepExisting,
                                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
  exists = !written && error == EEXIST;
  return written;
}

// Runs the analysis and copies its results into the row; false leaves the row's measurements at 0.
bool AnalyseInto(CECGFileRS& row, const DeviceRecordHeader& header, const std::vector<int16_t>& samples,
                 std::chrono::milliseconds limit) {
  const QString age = Converted(header.texts[kDeviceAge], 50);
  const QString gender = Converted(header.texts[kDeviceGender], 50);
  const bool male = gender == LoadString(kMaleText);
  const bool axes = header.shown[0] != 0 && header.shown[1] != 0 && header.shown[2] != 0;
  std::vector<int> shownLeads;
  for (int lead = 0; lead < kLeadCount; ++lead)
    if (header.shown[lead] != 0) shownLeads.push_back(lead);
  const bool diagnosis = header.leadSetIndex == 0 && shownLeads.size() == kLeadCount;
  if (shownLeads.empty()) return false;

  const auto rate = static_cast<uint32_t>(header.sampleRate);
  const auto instants = static_cast<size_t>(rate) * static_cast<size_t>(header.seconds);
  auto job = std::make_shared<AnalysisJob>();
  CEcgData& data = job->data;
  try {
    if (!data.init(kLeadCount, rate, static_cast<uint32_t>(header.seconds + kLeadInSeconds), DeviceAnalysisAge(age),
                   male, axes, diagnosis))
      return false;
  } catch (...) {
    return false;
  }
  // The leads the file shows fill the first slots, in lead order; the other
  // slots repeat them in turn.
  const size_t n = shownLeads.size();
  for (size_t slot = 0; slot < n; ++slot) {
    std::vector<int16_t>& target = data.leadData[slot];
    const size_t count = std::min(instants, target.size());
    for (size_t i = 0; i < count; ++i) target[i] = samples[i * kLeadCount + static_cast<size_t>(shownLeads[slot])];
  }
  size_t j = 0;
  for (size_t slot = n; slot < kLeadCount; ++slot) {
    data.leadData[slot] = data.leadData[j];
    j = (j + 1) % n;
  }

  const std::optional<int> outcome = RunAnalysis(job, limit);
  if (!outcome || *outcome == 0) return false;

  const int32_t t = data.msPerPoint;
  row.m_ecg_para_valid = 1;
  row.m_ecg_p_valid = data.pStatus == 1 ? 1 : 0;
  row.m_ecg_rv5sv1_valid = diagnosis ? 1 : 0;
  row.m_ecg_hr = static_cast<int32_t>(data.heartRate);
  row.m_ecg_pr = static_cast<int32_t>(data.prInterval) * t;
  row.m_ecg_qrs = static_cast<int32_t>(data.qrsDuration) * t;
  row.m_ecg_qt = static_cast<int32_t>(data.qtInterval) * t;
  row.m_ecg_qtc = static_cast<int32_t>(data.qtcInterval) * t;
  row.m_ecg_p_axis = static_cast<float>(data.pAxis);
  row.m_ecg_qrs_axis = static_cast<float>(data.qrsAxis);
  row.m_ecg_t_axis = static_cast<float>(data.tAxis);
  if (!diagnosis) return true;

  const auto& v5 = data.leads[10].qrs;
  const auto& v1 = data.leads[6].qrs;
  row.m_ecg_rv5_sv1 = static_cast<float>((std::max(v5.r.amplitude, v5.rPrime.amplitude) -
                                          std::min(v1.s.amplitude, v1.sPrime.amplitude)) / 1000.0);
  int32_t autoDiagnosis = 1, classify = 1;
  GetAutoDiagnosisSetting(autoDiagnosis);
  GetEnableClassifySetting(classify);
  std::vector<std::optional<QString>> texts;
  if (autoDiagnosis != 0 && !data.diagResult.empty() && tavrin::database::LookUpStatementTexts(data.diagResult, texts)) {
    if (classify != 0) row.m_ecg_classify = texts[0].value_or(QString());
    QString result;
    // A code the statement table lacks adds no text.
    for (size_t i = 1; i < data.diagResult.size(); ++i)
      if (texts[i]) result += *texts[i] + QLatin1Char(' ');
    row.m_ecg_result = result;
  }
  return true;
}

}  // namespace

uint32_t DeviceAnalysisAge(const QString& age) {
  qsizetype at = 0;
  while (at < age.size() && age[at].isSpace()) ++at;
  const bool negative = at < age.size() && age[at] == QLatin1Char('-');
  if (at < age.size() && (age[at] == QLatin1Char('-') || age[at] == QLatin1Char('+'))) ++at;
  int64_t value = 0;
  while (at < age.size() && age[at] >= QLatin1Char('0') && age[at] <= QLatin1Char('9'))
    value = std::min<int64_t>(value * 10 + (age[at++].unicode() - '0'), 1000);
  if (negative) value = -value;
  return value < 1 || value > 100 ? 25U : static_cast<uint32_t>(value);
}

DeviceImport ImportDeviceRecord(const fs::path& deviceFile, const ListRowSink& addRow, std::chrono::milliseconds limit) {
  DeviceRecordHeader header;
  std::vector<int16_t> samples;
  if (ReadDeviceRecordFile(deviceFile, header, samples) != DeviceFileError::None) return DeviceImport::NotADeviceFile;
  const std::string fileName = tavrin::paths::FinalComponent(deviceFile.filename().string());
  if (fileName.empty()) return DeviceImport::NotADeviceFile;
  const fs::path target = RecordsFolder() / fileName;
  std::error_code error;
  if (fs::exists(target, error)) return DeviceImport::AlreadyImported;

  RecordFileContents contents;
  contents.header.version = kRecordVersion30;
  contents.header.sampleRate = static_cast<uint16_t>(header.sampleRate);
  contents.header.seconds = static_cast<uint16_t>(header.seconds + kLeadInSeconds);
  contents.header.leadSet = LeadSetOf(header);
  const size_t leadIn = static_cast<size_t>(header.sampleRate) * kLeadInSeconds * kLeadCount;
  std::vector<int16_t> frames(leadIn + samples.size(), 0);
  std::copy(samples.begin(), samples.end(), frames.begin() + static_cast<std::ptrdiff_t>(leadIn));
  bool exists = false;
  if (!WriteNewRecordFile(target, contents, frames, exists))
    return exists ? DeviceImport::AlreadyImported : DeviceImport::NotStored;
  frames.clear();
  frames.shrink_to_fit();

  const QString name = QString::fromStdString(fileName);
  CECGFileRS row;
  if (!DeleteFirstRowAt(name) || !row.Open() || !row.AddNew()) {
    fs::remove(target, error);
    return DeviceImport::NotStored;
  }
  row.m_ecg_file_path = name;
  if (const QDateTime when = ExamTime(header); when.isValid()) row.m_check_date = when;
  else row.m_check_date.SetNull();
  row.m_patient_name = Converted(header.texts[kDevicePatientName], 50);
  row.m_patient_age = Converted(header.texts[kDeviceAge], 50);
  row.m_patient_gender = Converted(header.texts[kDeviceGender], 50);
  row.m_patient_id = Converted(header.texts[kDevicePatientId], 50);
  row.m_patient_clinic_no = Converted(header.texts[kDeviceClinicNo], 50);
  row.m_patient_hospital_no = Converted(header.texts[kDeviceHospitalNo], 50);
  row.m_patient_item1 = QString();
  row.m_patient_item2 = QString();
  row.m_ecg_result = QString();
  row.m_ecg_classify = QString();
  row.m_ecg_para_valid = 0;
  row.m_ecg_p_valid = 0;
  row.m_ecg_rv5sv1_valid = 0;
  row.m_ecg_hr = 0;
  row.m_ecg_pr = 0;
  row.m_ecg_qrs = 0;
  row.m_ecg_qt = 0;
  row.m_ecg_qtc = 0;
  row.m_ecg_p_axis = 0.0F;
  row.m_ecg_qrs_axis = 0.0F;
  row.m_ecg_t_axis = 0.0F;
  row.m_ecg_rv5_sv1 = 0.0F;
  AnalyseInto(row, header, samples, limit);
  if (addRow) addRow(row);
  if (!row.Update()) {
    // A record file without its row is a record nobody finds: take it back.
    row.Close();
    fs::remove(target, error);
    return DeviceImport::NotStored;
  }
  row.Close();
  return DeviceImport::Imported;
}

QString DescribeDeviceImport(DeviceImport result) {
  switch (result) {
    case DeviceImport::Imported: return QString();
    case DeviceImport::AlreadyImported: return QStringLiteral("同じ名前の心電図ファイルがすでにあります。");
    case DeviceImport::NotADeviceFile: return QStringLiteral("完全な心電計の記録ファイルではありません。");
    case DeviceImport::NotStored: return QStringLiteral("心電図ファイルまたはデータベースの記録を保存できませんでした。");
  }
  return QString();
}

bool ImportDeviceRecordFile(const fs::path& deviceFile, const ListRowSink& addRow) {
  const DeviceImport result = ImportDeviceRecord(deviceFile, addRow);
  return result == DeviceImport::Imported || result == DeviceImport::AlreadyImported;
}
