#include "app/imports/CseImport.h"

#include "analysis/EcgData.h"
#include "app/analysisrun/MeasureBlock.h"
#include "app/controls/TextHelpers.h"
#include "app/database/ECGFileRS.h"
#include "app/database/ImportedRecord.h"
#include "app/database/StatementLookup.h"
#include "app/imports/ImportRows.h"
#include "app/save/SafeFileName.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/storage/ECGInfo.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

namespace {

constexpr uint32_t kCseAge = 30;

WaveMarks MarksOf(const uint32_t (&positions)[WAVEPOS_COUNT]) {
  WaveMarks marks{};
  for (int i = 0; i < kWaveMarkCount; ++i) marks.position[i] = static_cast<int32_t>(positions[i]);
  return marks;
}

int16_t Larger(int16_t a, int16_t b) { return std::max(a, b); }

QString ReasonText(CseImport result) {
  switch (result) {
    case CseImport::TooShort: return QStringLiteral("10秒分のデータがないか、ファイルを読めません。");
    case CseImport::NotAnalysed: return QStringLiteral("解析できる心電図がありません。");
    case CseImport::FileNotWritten: return QStringLiteral("心電図ファイルを書き込めませんでした。");
    case CseImport::RowNotStored: return QStringLiteral("データベースに記録を保存できませんでした。");
    case CseImport::Imported: break;
  }
  return {};
}

// The UTC clock's date and time, kept as the column's local date-time.
QDateTime UtcNowAsLocal() {
  const QDateTime utc = QDateTime::currentDateTimeUtc();
  return QDateTime(utc.date(), utc.time());
}

}  // namespace

CseImport ImportCseSamples(const fs::path& recordPath, const QString& patientName, const std::vector<CseRow>& table,
                           int rowCount, QString* storeFailure) {
  rowCount = std::min<int>(rowCount, static_cast<int>(table.size()));
  const int seconds = rowCount / kCseSampleRate;
  if (seconds < kCseMinimumRows / kCseSampleRate) return CseImport::TooShort;
  auto data = std::make_unique<CEcgData>();
  try {
    if (!data->init(kLeadCount, kCseSampleRate, static_cast<uint32_t>(seconds), kCseAge, true, true, true))
      return CseImport::NotAnalysed;
  } catch (...) {
    return CseImport::NotAnalysed;
  }
  const size_t instants = static_cast<size_t>(kCseSampleRate) * static_cast<size_t>(seconds);
  for (int k = 0; k < kLeadCount; ++k) {
    std::vector<int16_t>& lead = data->leadData[static_cast<size_t>(k)];
    for (size_t i = 0; i < instants && i < lead.size(); ++i) lead[i] = table[i][static_cast<size_t>(k)];
  }
  int ok = 0;
  try {
    ok = data->analysis_all();
  } catch (...) {
    ok = 0;
  }
  if (ok == 0) return CseImport::NotAnalysed;

  // The results, intervals in milliseconds.
  const int32_t t = data->msPerPoint;
  const bool pPresent = data->pStatus == 1;
  const uint32_t global[WAVEPOS_COUNT] = {data->pOnset, data->pOffset, data->qrsOnset, data->qrsOffset, data->tOffset};
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = kCseSampleRate;
  contents.header.seconds = static_cast<uint16_t>(seconds);
  contents.header.leadSet = CurrentLeadSet;
  contents.hasRecordMarks = contents.hasLeadMarks = contents.hasTemplates = contents.hasFilterCodes =
      contents.hasMeasures = true;
  contents.recordMarks = MarksOf(global);
  contents.filterCodes = {19, 12, 2};
  CECGInfo names;
  for (int c = 0; c < kLeadCount; ++c) {
    const tagDMLEADINFO& lead = data->leads[static_cast<size_t>(c)];
    contents.leadMarks[static_cast<size_t>(c)] = MarksOf(lead.wavePos);
    contents.templates[static_cast<size_t>(c)] = lead.samples;
    contents.measures[static_cast<size_t>(c)] = MeasureBlockOf(*data, static_cast<uint32_t>(c), pPresent);
    names.AppendQrsName(QString::fromLatin1(lead.qrs.label, static_cast<qsizetype>(strnlen(lead.qrs.label, sizeof lead.qrs.label))));
  }
  auto r = [&data](int lead) { return Larger(data->leads[lead].qrs.r.amplitude, data->leads[lead].qrs.rPrime.amplitude); };
  auto s = [&data](int lead) { return std::min(data->leads[lead].qrs.s.amplitude, data->leads[lead].qrs.sPrime.amplitude); };

  QString classification, statements, codes;
  int32_t autoDiagnosis = 1, classify = 1;
  GetAutoDiagnosisSetting(autoDiagnosis);
  GetEnableClassifySetting(classify);
  std::vector<std::optional<QString>> texts;
  if (tavrin::database::LookUpStatementTexts(data->diagResult, texts) && !data->diagResult.empty()) {
    if (classify != 0) {
      classification = texts[0].value_or(QString());
      codes = QString::asprintf("%d ", data->diagResult[0]);
    }
    if (autoDiagnosis != 0) {
      for (size_t i = 1; i < data->diagResult.size(); ++i) {
        if (texts[i]) statements += *texts[i] + QLatin1Char(' ');
        codes += QString::asprintf("%d ", data->diagResult[i]);
      }
    }
  }
  QStringList minnesota;
  for (int32_t code : data->minnesotaCode) minnesota << QString::fromStdString(FormatMinnesotaCode(code));

  std::vector<int16_t> frames(instants * kLeadCount);
  for (size_t i = 0; i < instants; ++i)
    std::copy_n(table[i].begin(), kLeadCount, frames.begin() + static_cast<std::ptrdiff_t>(i * kLeadCount));
  std::vector<uint8_t> bytes;
  tavrin::paths::StagedFile file;
  int error = 0;
  if (EncodeRecordFile(contents, frames, bytes) != RecordFileError::None ||
      !file.WriteBytes(recordPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
    return CseImport::FileNotWritten;

  // Each import is a record of its own: a second import of the same file
  // takes the next free name, never the first record's file.
  tavrin::database::ImportedRecordRequest request;
  request.file = &file;
  request.fillRow = [&](CECGFileRS& row) {
    const QDateTime now = UtcNowAsLocal();
    row.m_patient_name = patientName;
    row.m_patient_age = QStringLiteral("    ");
    row.m_patient_gender = QStringLiteral("  ");
    row.m_patient_id = QString();
    row.m_patient_clinic_no = QString();
    row.m_patient_hospital_no = QString();
    row.m_patient_item1 = QString();
    row.m_patient_item2 = QString();
    row.m_check_date = now;
    row.m_patient_birthday = now;
    row.m_ecg_para_valid = 1;
    row.m_ecg_p_valid = pPresent ? 1 : 0;
    row.m_ecg_rv5sv1_valid = 1;
    row.m_ecg_hr = static_cast<int32_t>(data->heartRate);
    row.m_ecg_pr = static_cast<int32_t>(data->prInterval) * t;
    row.m_ecg_qrs = static_cast<int32_t>(data->qrsDuration) * t;
    row.m_ecg_qt = static_cast<int32_t>(data->qtInterval) * t;
    row.m_ecg_qtc = static_cast<int32_t>(data->qtcInterval) * t;
    row.m_ecg_p_width = (static_cast<int32_t>(data->pOffset) - static_cast<int32_t>(data->pOnset)) * t;
    row.m_ecg_p_axis = static_cast<float>(data->pAxis);
    row.m_ecg_qrs_axis = static_cast<float>(data->qrsAxis);
    row.m_ecg_t_axis = static_cast<float>(data->tAxis);
    row.m_ecg_rv5_sv1 = static_cast<float>((r(10) - s(6)) / 1000.0);
    row.m_r_avl = static_cast<float>(r(4) / 1000.0);
    row.m_s_v3 = static_cast<float>(s(8) / 1000.0);
    row.m_ecg_classify = classification;
    row.m_ecg_result = statements;
    row.m_result_code = codes;
    row.m_minnesota_code = minnesota.join(QLatin1Char(' '));
    row.m_ecg_qrs_name = names.m_qrsNames;
  };
  const tavrin::database::ImportedRecordOutcome stored = tavrin::database::StoreImportedRecord(request);
  if (stored.stored) return CseImport::Imported;
  if (storeFailure) *storeFailure = stored.failure;
  return stored.rowFailed ? CseImport::RowNotStored : CseImport::FileNotWritten;
}

QStringList ImportCseFiles(const QStringList& paths) {
  QStringList notImported;
  if (paths.isEmpty()) return notImported;
  QString instrumentNo;
  GetInstrumentNoSetting(instrumentNo);
  const fs::path records = RecordsFolder();
  std::vector<CseRow> table;
  table.reserve(kCseRowLimit);
  for (const QString& path : paths) {
    const fs::path file(path.toStdString());
    const int rows = IsCseBinaryPath(path.toStdString()) ? ReadCseBinaryFile(file, table, kCseRowLimit)
                                                        : ReadCseTextFile(file, table, kCseRowLimit);
    CseImport result = CseImport::TooShort;
    QString storeFailure;
    if (rows >= kCseMinimumRows) {
      const QString base = QFileInfo(path).completeBaseName();
      const fs::path recordPath = records / (SafeFileNameComponent(instrumentNo) + QLatin1Char('-') + base + QStringLiteral(".tavrin")).toStdString();
      result = ImportCseSamples(recordPath, base, table, rows, &storeFailure);
    }
    if (result != CseImport::Imported)
      notImported << QFileInfo(path).fileName() + QStringLiteral("：") +
                         (storeFailure.isEmpty() ? ReasonText(result) : storeFailure.replace(QLatin1Char('\n'), QLatin1Char(' ')));
  }
  return notImported;
}
