#include "app/imports/DeviceRecordImport.h"

#include "analysis/EcgData.h"
#include "app/analysisrun/AnalysisRun.h"
#include "app/controls/TextConversions.h"
#include "app/database/ImportedRecord.h"
#include "app/database/RecordSource.h"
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

// The record file's bytes: header, blocks and frames.
std::vector<uint8_t> RecordBytes(const RecordFileContents& contents, const std::vector<int16_t>& frames) {
  std::vector<uint8_t> bytes = EncodeHeaderAndBlocks(contents);
  bytes.reserve(bytes.size() + 2 * frames.size());
  tavrin::recordfile::ByteWriter writer(bytes);
  for (int16_t value : frames) writer.I16(value);
  return bytes;
}

// What the analysis gives the row; all zero and empty when it failed or ran too long.
struct DeviceAnalysis {
  int32_t valid = 0, pValid = 0, rv5sv1Valid = 0;
  int32_t hr = 0, pr = 0, qrs = 0, qt = 0, qtc = 0;
  float pAxis = 0.0F, qrsAxis = 0.0F, tAxis = 0.0F, rv5sv1 = 0.0F;
  QString classify, result;
};

// Runs the analysis within the limit, before anything is stored.
DeviceAnalysis Analyse(const DeviceRecordHeader& header, const std::vector<int16_t>& samples,
                       std::chrono::milliseconds limit) {
  DeviceAnalysis found;
  const QString age = Converted(header.texts[kDeviceAge], 50);
  const QString gender = Converted(header.texts[kDeviceGender], 50);
  const bool male = gender == LoadString(kMaleText);
  const bool axes = header.shown[0] != 0 && header.shown[1] != 0 && header.shown[2] != 0;
  std::vector<int> shownLeads;
  for (int lead = 0; lead < kLeadCount; ++lead)
    if (header.shown[lead] != 0) shownLeads.push_back(lead);
  const bool diagnosis = header.leadSetIndex == 0 && shownLeads.size() == kLeadCount;
  if (shownLeads.empty()) return found;

  const auto rate = static_cast<uint32_t>(header.sampleRate);
  const auto instants = static_cast<size_t>(rate) * static_cast<size_t>(header.seconds);
  auto job = std::make_shared<AnalysisJob>();
  CEcgData& data = job->data;
  try {
    if (!data.init(kLeadCount, rate, static_cast<uint32_t>(header.seconds + kLeadInSeconds), DeviceAnalysisAge(age),
                   male, axes, diagnosis))
      return found;
  } catch (...) {
    return found;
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
  if (!outcome || *outcome == 0) return found;

  const int32_t t = data.msPerPoint;
  found.valid = 1;
  found.pValid = data.pStatus == 1 ? 1 : 0;
  found.rv5sv1Valid = diagnosis ? 1 : 0;
  found.hr = static_cast<int32_t>(data.heartRate);
  found.pr = static_cast<int32_t>(data.prInterval) * t;
  found.qrs = static_cast<int32_t>(data.qrsDuration) * t;
  found.qt = static_cast<int32_t>(data.qtInterval) * t;
  found.qtc = static_cast<int32_t>(data.qtcInterval) * t;
  found.pAxis = static_cast<float>(data.pAxis);
  found.qrsAxis = static_cast<float>(data.qrsAxis);
  found.tAxis = static_cast<float>(data.tAxis);
  if (!diagnosis) return found;

  const auto& v5 = data.leads[10].qrs;
  const auto& v1 = data.leads[6].qrs;
  found.rv5sv1 = static_cast<float>((std::max(v5.r.amplitude, v5.rPrime.amplitude) -
                                     std::min(v1.s.amplitude, v1.sPrime.amplitude)) / 1000.0);
  int32_t autoDiagnosis = 1, classify = 1;
  GetAutoDiagnosisSetting(autoDiagnosis);
  GetEnableClassifySetting(classify);
  std::vector<std::optional<QString>> texts;
  if (autoDiagnosis != 0 && !data.diagResult.empty() && tavrin::database::LookUpStatementTexts(data.diagResult, texts)) {
    if (classify != 0) found.classify = texts[0].value_or(QString());
    // A code the statement table lacks adds no text.
    for (size_t i = 1; i < data.diagResult.size(); ++i)
      if (texts[i]) found.result += *texts[i] + QLatin1Char(' ');
  }
  return found;
}

// The row's patient texts from the file, its results from the analysis.
void FillDeviceRow(CECGFileRS& row, const DeviceRecordHeader& header, const DeviceAnalysis& analysis) {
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
  row.m_ecg_result = analysis.result;
  row.m_ecg_classify = analysis.classify;
  row.m_ecg_para_valid = analysis.valid;
  row.m_ecg_p_valid = analysis.pValid;
  row.m_ecg_rv5sv1_valid = analysis.rv5sv1Valid;
  row.m_ecg_hr = analysis.hr;
  row.m_ecg_pr = analysis.pr;
  row.m_ecg_qrs = analysis.qrs;
  row.m_ecg_qt = analysis.qt;
  row.m_ecg_qtc = analysis.qtc;
  row.m_ecg_p_axis = analysis.pAxis;
  row.m_ecg_qrs_axis = analysis.qrsAxis;
  row.m_ecg_t_axis = analysis.tAxis;
  row.m_ecg_rv5_sv1 = analysis.rv5sv1;
}

// Where a device record came from: its file's name, whichever road (the
// handheld, the FTP server) brought it.
QString DeviceRecordSource(const std::string& fileName) {
  return QStringLiteral("device/") + QString::fromStdString(fileName);
}

// Whether this device record is stored already: a row made of a device file
// of this name, or a row that lists the records folder's file of this name
// (as the name alone, as device records and record pairs store it, or as its
// full path). A file that no row lists does not count. False when the table
// cannot be read.
bool Listed(const fs::path& target, bool& listed) {
  const std::string name = target.filename().string();
  std::vector<tavrin::database::SourcedRow> sourced;
  if (!tavrin::database::RowsFromSource(DeviceRecordSource(name), sourced)) return false;
  listed = !sourced.empty();
  std::vector<int32_t> rows;
  for (const QString& text : {QString::fromStdString(name), QString::fromStdString(target.string())}) {
    if (!tavrin::database::RowsAtPath(text, rows)) return false;
    listed = listed || !rows.empty();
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
  bool listed = false;
  if (!Listed(target, listed)) return DeviceImport::NotStored;
  if (listed) return DeviceImport::AlreadyImported;

  RecordFileContents contents;
  contents.header.version = kRecordVersion30;
  contents.header.sampleRate = static_cast<uint16_t>(header.sampleRate);
  contents.header.seconds = static_cast<uint16_t>(header.seconds + kLeadInSeconds);
  contents.header.leadSet = LeadSetOf(header);
  const size_t leadIn = static_cast<size_t>(header.sampleRate) * kLeadInSeconds * kLeadCount;
  tavrin::paths::StagedFile file;
  {
    std::vector<int16_t> frames(leadIn + samples.size(), 0);
    std::copy(samples.begin(), samples.end(), frames.begin() + static_cast<std::ptrdiff_t>(leadIn));
    const std::vector<uint8_t> bytes = RecordBytes(contents, frames);
    int error = 0;
    if (!file.WriteBytes(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
      return DeviceImport::NotStored;
  }

  // The analysis runs while the file waits staged, so that nothing of this
  // import lies between placing the file and adding its row: the store does both.
  const DeviceAnalysis analysis = Analyse(header, samples, limit);
  tavrin::database::ImportedRecordRequest request;
  request.file = &file;
  request.rowPath = tavrin::database::RowPath::Bare;
  request.fillRow = [&](CECGFileRS& row) {
    FillDeviceRow(row, header, analysis);
    row.m_record_source = DeviceRecordSource(fileName);
  };
  return tavrin::database::StoreImportedRecord(request, addRow).stored ? DeviceImport::Imported
                                                                       : DeviceImport::NotStored;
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
