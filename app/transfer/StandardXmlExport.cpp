/*
 * Builds one record's standard XML from its database row and its record file. The export reads and
 * checks the file first, zeroes one GenerateData, has the Fill helpers put in patient, device,
 * measurements and statements, then adds the waveform and hands everything to the format library.
 * A failed check or write comes back as a reason text, and no output is begun until the record has
 * passed its checks. The library call is serialised by a mutex shared by all exports.
 */
#include "app/transfer/StandardXmlExport.h"

#include "analysis/EcgData.h"
#include "app/controls/TextConversions.h"
#include "app/controls/TextHelpers.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/PatientSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/transfer/UploadExports.h"
#include "formats/FormatApi.h"
#include "platform/paths/PrivateFiles.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

namespace {

// Positions in the record file's lead order, used to index its measure blocks. If that order
// changed, the amplitude fields would silently be filled from other leads.
constexpr int kLeadV1 = 6, kLeadV2 = 7, kLeadV3 = 8, kLeadV5 = 10, kLeadV6 = 11, kLeadAvl = 4;
constexpr int kMinimumSeconds = 10;

// The format library keeps process-wide state: one writer at a time.
std::mutex& FormatLibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

// N is deduced from the field itself, so the limit always matches the array; a plain pointer does
// not compile here.
template <size_t N>
void CopyText(char (&field)[N], const QString& text) {
  AnsiToUtf8(field, N, text.toStdString());  // cut at the last whole character
}

// The C-style leading integer of a text (0 when it has none).
int32_t LeadingInteger(const QString& text) {
  return static_cast<int32_t>(std::strtol(text.toStdString().c_str(), nullptr, 10));
}

// Maximal runs of characters other than the blank.
QStringList BlankSeparated(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// An invalid time becomes -1 in all six parts, which no real date or time can hold.
void SetDateTime(DateTimeInfo& info, const QDateTime& time) {
  if (!time.isValid()) {
    info = {-1, -1, -1, -1, -1, -1};
    return;
  }
  info = {time.date().year(), time.date().month(), time.date().day(),
          time.time().hour(), time.time().minute(), time.time().second()};
}

// Slot 0 holds the classification and slots 1 onward the statements, and the code list follows the
// same numbering. With codes "10 20 30" and statements "B C", B falls back to 20 and C to 30, even
// when the classification is empty. Statements beyond kStatementCount - 1 are dropped.
void FillStatements(GenerateData& data, const CECGFileRS& row) {
  const QStringList codes = BlankSeparated(row.m_result_code.Value());
  const auto fill = [&](AnalysisDiagnosis& entry, const QString& text, int tokenIndex) {
    int32_t number = 0;
    const QString shown = SplitTextAndNumber(text, &number);
    // A number inside the text wins; the code list is asked only when there is none. If both lack
    // one the code becomes 0, which differs from the -1 of an unused slot.
    if (number == 0 && tokenIndex < codes.size()) number = LeadingInteger(codes[tokenIndex]);
    entry.code = number;
    CopyText(entry.text, shown);
  };
  const QString classification = row.m_ecg_classify.Value();
  if (!classification.isEmpty()) fill(data.analysis_diagnosis[0], classification, 0);
  const QStringList statements = BlankSeparated(row.m_ecg_result.Value());
  for (int k = 1; k < kStatementCount && k - 1 < statements.size(); ++k) fill(data.analysis_diagnosis[k], statements[k - 1], k);
  const QStringList minnesota = BlankSeparated(row.m_minnesota_code.Value());
  for (int k = 0; k < kStatementCount && k < minnesota.size(); ++k) {
    // Parsing stops at the first non-digit, so "4-1" would give 4; without the dash it gives 41.
    // The text field keeps the dash.
    data.minnesota[k].code = LeadingInteger(QString(minnesota[k]).remove(QLatin1Char('-')));
    CopyText(data.minnesota[k].text, minnesota[k]);
  }
}

int16_t LargerOf(const LeadMeasureBlock& block, int first, int second) {
  return std::max(block.word[first], block.word[second]);
}
int16_t SmallerOf(const LeadMeasureBlock& block, int first, int second) {
  return std::min(block.word[first], block.word[second]);
}

void FillMeasurements(GenerateData& data, const CECGFileRS& row, const RecordFileContents& file, int32_t qtcMethod) {
  AnalysisMeasurements& m = data.analysis_measurements;
  const int32_t heartRate = row.m_ecg_hr.Value();
  m.p_exist = row.m_ecg_p_valid.Value() == 1;
  m.heart_rate = static_cast<int16_t>(heartRate);
  m.pr_interval = static_cast<int16_t>(row.m_ecg_pr.Value());
  m.qrs_duration = static_cast<int16_t>(row.m_ecg_qrs.Value());
  m.qt_interval = static_cast<int16_t>(row.m_ecg_qt.Value());
  m.p_width = static_cast<int16_t>(row.m_ecg_p_width.Value());
  m.p_axis = static_cast<int16_t>(static_cast<int32_t>(row.m_ecg_p_axis.Value()));
  m.qrs_axis = static_cast<int16_t>(static_cast<int32_t>(row.m_ecg_qrs_axis.Value()));
  m.t_axis = static_cast<int16_t>(static_cast<int32_t>(row.m_ecg_t_axis.Value()));
  // Milliseconds per beat by integer division: 72 beats a minute gives 833. A rate of 0 gives 0
  // instead of a division by zero. PP is not measured separately but takes the RR value.
  m.rr_interval = m.pp_interval = static_cast<int16_t>(heartRate != 0 ? 60000 / heartRate : 0);
  m.qtc_interval = static_cast<int16_t>(row.m_ecg_qtc.Value());
  // Method 1 replaces the row's QTc with QT divided by the cube root of the beat length in
  // seconds. QT 400 at rate 75 gives 400 / cbrt(0.8), cut to 430. Without a positive rate the
  // row's value stays.
  if (qtcMethod == 1 && heartRate > 0)
    m.qtc_interval = static_cast<int16_t>(static_cast<int32_t>(row.m_ecg_qt.Value() / std::cbrt(60.0 / heartRate)));
  // Without measure blocks the amplitude fields below keep the zeros the caller put in.
  if (!file.hasMeasures) return;
  const auto& blocks = file.measures;
  // Each rv or ravl field takes the larger of the words 1 and 3 past kMeasureQAmplitude, each sv
  // field the smaller of 2 and 4. With -300 and -800 the sv field gets -800, the deeper one.
  m.rv5 = LargerOf(blocks[kLeadV5], kMeasureQAmplitude + 1, kMeasureQAmplitude + 3);
  m.sv1 = SmallerOf(blocks[kLeadV1], kMeasureQAmplitude + 2, kMeasureQAmplitude + 4);
  m.rv6 = LargerOf(blocks[kLeadV6], kMeasureQAmplitude + 1, kMeasureQAmplitude + 3);
  m.sv2 = SmallerOf(blocks[kLeadV2], kMeasureQAmplitude + 2, kMeasureQAmplitude + 4);
  m.ravl = LargerOf(blocks[kLeadAvl], kMeasureQAmplitude + 1, kMeasureQAmplitude + 3);
  m.sv3 = SmallerOf(blocks[kLeadV3], kMeasureQAmplitude + 2, kMeasureQAmplitude + 4);
}

// Keeps the low 16 bits of each position, so a mark of -1 comes out as 65535. The order of the
// values must follow the members of LeadWavePos.
LeadWavePos LowBits(const WaveMarks& marks) {
  return {static_cast<uint16_t>(marks.position[kPOnset]), static_cast<uint16_t>(marks.position[kPOffset]),
          static_cast<uint16_t>(marks.position[kQrsOnset]), static_cast<uint16_t>(marks.position[kQrsOffset]),
          static_cast<uint16_t>(marks.position[kTEnd])};
}

void FillPatient(GenerateData& data, const CECGFileRS& row) {
  const QString gender = row.m_patient_gender.Value();
  // The gender is compared as text with two string table entries, so a value stored in any other
  // wording, or an empty one, becomes 2.
  data.patient_sex = gender == LoadString(61491) ? 1 : gender == LoadString(61464) ? 0 : 2;
  data.patient_race = 3;
  const QDateTime birthday = row.m_patient_birthday.IsNull() ? QDateTime() : row.m_patient_birthday.Value();
  if (birthday.isValid())
    data.patient_birthday = {birthday.date().year(), birthday.date().month(), birthday.date().day()};
  else
    data.patient_birthday = {-1, -1, -1};
  data.patient_age_unit = 1;
  data.patient_age = LeadingInteger(row.m_patient_age.Value());
  data.patient_height_unit = data.patient_weight_unit = data.low_pressure_unit = data.high_pressure_unit = 1;
  // These four are not taken from the row. They are set to -1 because the zeros of the cleared
  // structure could be read as measured values.
  data.patient_height = data.patient_weight = data.low_pressure = data.high_pressure = -1;
  CopyText(data.patient_id, row.m_patient_id.Value());
  CopyText(data.patient_name, row.m_patient_name.Value());
  CopyText(data.hospitalization_number, row.m_patient_hospital_no.Value());
  CopyText(data.outpatient_number, row.m_patient_clinic_no.Value());
}

void FillDevice(GenerateData& data) {
  QString hospital, instrument;
  int32_t deviceType = 0;
  GetHospitalSetting(hospital);
  GetInstrumentNoSetting(instrument);
  GetDeviceTypeSetting(deviceType);
  CopyText(data.hospital_name, hospital);
  CopyText(data.device_id, instrument);
  std::strcpy(data.product_model, deviceType == 0 ? "USB" : "Bluetooth");
  std::strcpy(data.manufacturer_name, "QUORAN");
  data.analysis_lib_version = GetLibVersion();
  data.acquisition_device_version = 0;
}

}  // namespace

// "a.b.ini" gives "a.b.xml", and a name without a dot, or with only a leading one, gets ".xml"
// appended. A record already called "a.xml" gives "a.xml.xml", so the export cannot replace its
// own source, nor can the later removal of the export delete it.
fs::path XmlPathForRecord(const fs::path& recordPath) {
  const std::string name = recordPath.filename().string();
  const size_t dot = name.rfind('.');
  std::string xmlName = dot == std::string::npos || dot == 0 ? name + ".xml" : name.substr(0, dot) + ".xml";
  if (xmlName == name) xmlName = name + ".xml";
  return recordPath.parent_path() / xmlName;
}

QString RecordRowMissingReason() { return QStringLiteral("記録がデータベースに見つかりません"); }

XmlExportResult ExportRecordToStandardXml(const CECGFileRS& row, const fs::path& recordPath, const fs::path& xmlPath) {
  const auto refused = [](const QString& reason) { return XmlExportResult{false, reason}; };
  RecordFileContents file;
  if (ReadRecordFile(recordPath, file) != RecordFileError::None)
    return refused(QStringLiteral("記録ファイルを読めません: ") + QString::fromStdString(recordPath.string()));
  const uint8_t version = file.header.version;
  if (version != kRecordVersion60 && version != kRecordVersion70)
    return refused(QStringLiteral("この版の記録ファイル (0x%1) は書き出せません").arg(version, 2, 16, QLatin1Char('0')));
  // The signed cast also refuses very large lengths: 40000 seconds reads as -25536.
  if (static_cast<int16_t>(file.header.seconds) < kMinimumSeconds)
    return refused(QStringLiteral("記録が%1秒未満です（%2秒）").arg(kMinimumSeconds).arg(static_cast<int16_t>(file.header.seconds)));
  const uint32_t rate = file.header.sampleRate;
  const uint32_t instants = rate * file.header.seconds;
  LeadSamples leads;
  // A record missing frames is not sent.
  if (ReadRecordFrames(recordPath, 0, instants, leads) != RecordFileError::None || leads[0].size() != instants)
    return refused(QStringLiteral("記録ファイルの波形が欠けています"));

  GenerateData data;
  // Must come before the fills: text fields they leave alone stay empty and numbers stay 0. It
  // also requires GenerateData to remain a plain structure.
  std::memset(&data, 0, sizeof data);
  // These three codes hold only for files without their own; the filter codes of the file replace
  // them below.
  data.highpass_filter = 19;
  data.lowpass_filter = 12;
  data.AC_filter = 2;
  for (int k = 0; k < kStatementCount; ++k) data.analysis_diagnosis[k].code = data.minnesota[k].code = -1;

  FillPatient(data, row);
  FillDevice(data);
  const QDateTime checkDate = row.m_check_date.IsNull() ? QDateTime() : row.m_check_date.Value();
  SetDateTime(data.check_date, checkDate);
  // The end is the start plus the recorded length: 10:00:00 with 10 seconds gives 10:00:10. The
  // waveform's begin and end times are copied from these two fields, so both must be set before it
  // is filled.
  SetDateTime(data.audit_date, checkDate.isValid() ? checkDate.addSecs(file.header.seconds) : QDateTime());
  if (file.hasFilterCodes) {
    data.highpass_filter = static_cast<int32_t>(file.filterCodes[0]);
    data.lowpass_filter = static_cast<int32_t>(file.filterCodes[1]);
    data.AC_filter = static_cast<int32_t>(file.filterCodes[2]);
  }
  // Read once and used twice, for the QTc value and for the library's last argument, so a setting
  // changed in between cannot make the two disagree.
  const int32_t qtcMethod = GetQtcMethodSetting();
  FillMeasurements(data, row, file, qtcMethod);
  FillStatements(data, row);

  WaveformInfo& wave = data.waveform;
  wave.lead_number = kLeadCount;
  wave.acquisition_time = file.header.seconds;
  wave.sample_rate = static_cast<int16_t>(rate);
  wave.rhythm_length = static_cast<int32_t>(instants);
  wave.begin_time = data.check_date;
  wave.end_time = data.audit_date;
  if (file.hasRecordMarks) wave.global_wave_position = LowBits(file.recordMarks);
  if (file.hasLeadMarks)
    for (int lead = 0; lead < kLeadCount; ++lead) wave.lead_wave_position[lead] = LowBits(file.leadMarks[lead]);
  if (file.hasMeasures)
    for (int lead = 0; lead < kLeadCount; ++lead)
      for (int slot = 0; slot < kLeadMeasurementSlots; ++slot)
        wave.lead_measurements[lead].slot(slot) = file.measures[lead].word[slot];

  std::vector<int16_t> beats;
  for (int lead = 0; lead < kLeadCount; ++lead) beats.insert(beats.end(), file.templates[lead].begin(), file.templates[lead].end());
  // Templates are laid end to end, one whole lead after another, and this single length, taken
  // from the last lead, describes them all. They therefore need a common length.
  wave.beat_length = static_cast<uint16_t>(file.templates[kLeadCount - 1].size());
  std::vector<int16_t> rhythm;
  rhythm.reserve(static_cast<size_t>(instants) * kLeadCount);
  // Unlike the templates, the rhythm is interleaved by instant: lead 3 at instant 2 sits at 2 *
  // kLeadCount + 3.
  for (uint32_t instant = 0; instant < instants; ++instant)
    for (int lead = 0; lead < kLeadCount; ++lead) rhythm.push_back(leads[lead][instant]);
  // The sizes count samples over all leads, not bytes and not instants.
  const DataStoreInfo rhythmInfo{0, static_cast<int32_t>(rhythm.size()), 0};
  const DataStoreInfo beatInfo{0, static_cast<int32_t>(beats.size()), 1};

  // The export is noted before its file is created, and a failed write takes the note back. A
  // successful one leaves it in place for the sender.
  if (!NoteUploadExport(xmlPath)) return refused(QStringLiteral("作業フォルダに書き込めません"));
  int error = 0;
  const bool written = tavrin::paths::WriteFileBeside(
      xmlPath, tavrin::paths::Placement::ReplaceExisting,
      [&](int fd) {
        HoldUploadExport(xmlPath, fd);  // until its sender removes it
        // The format library writes only to a path: it is given the private
        // file already opened, by its name in /proc.
        const std::string opened = "/proc/self/fd/" + std::to_string(fd);
        std::lock_guard lock(FormatLibraryMutex());
        return CreateStandardXML(opened.c_str(), GenerateType::PC, data, &rhythmInfo, rhythm.data(), &beatInfo,
                                 beats.data(), qtcMethod != 1);
      },
      error);
  if (!written) {
    ForgetUploadExport(xmlPath);
    return refused(QStringLiteral("XMLファイルを書けません: ") + QString::fromLocal8Bit(std::strerror(error)));
  }
  return XmlExportResult{true, {}};
}
