#include "app/imports/RecordSetTransfer.h"

#include "app/database/ImportedRecord.h"
#include "app/imports/IncomingRecordFile.h"
#include "app/imports/NotImportedEntry.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <system_error>

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

namespace {

// The 16-byte date form: year, month, day of week (0 = Sunday), day, hour,
// minute, second, milliseconds, each unsigned 16-bit.
using SystemTime = std::array<uint16_t, 8>;

SystemTime ToSystemTime(const QDateTime& when) {
  SystemTime t{};
  if (!when.isValid()) return t;  // a null date is written as zeros, which read back as no date
  const QDate d = when.date();
  const QTime c = when.time();
  t = {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()), static_cast<uint16_t>(d.dayOfWeek() % 7),
       static_cast<uint16_t>(d.day()), static_cast<uint16_t>(c.hour()), static_cast<uint16_t>(c.minute()),
       static_cast<uint16_t>(c.second()), static_cast<uint16_t>(c.msec())};
  return t;
}

QDateTime FromSystemTime(const SystemTime& t) {
  const QDate date(t[0], t[1], t[3]);
  const QTime time(t[4], t[5], t[6], t[7]);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

template <typename T>
void WriteValue(PrivateProfile& ini, const std::string& section, const char* key, T value) {
  ini.WriteStruct(section, key, &value, sizeof value);
}

template <typename T>
T ReadValue(const PrivateProfile& ini, const std::string& section, const char* key) {
  T value{};
  if (!ini.GetStruct(section, key, &value, sizeof value)) return T{};
  return value;
}

void WriteText(PrivateProfile& ini, const std::string& section, const char* key, const QString& text) {
  ini.WriteString(section, key, text.toStdString());
}

QString ReadText(const PrivateProfile& ini, const std::string& section, const char* key) {
  return QString::fromStdString(ini.GetString(section, key).value_or(std::string()));
}

// The text columns carried, in key order after check_date.
struct TextColumn {
  const char* key;
  tavrin::database::TextField CECGFileRS::*field;
};
constexpr TextColumn kTextColumns[] = {
    {"ecg_result", &CECGFileRS::m_ecg_result},
    {"ecg_classify", &CECGFileRS::m_ecg_classify},
    {"patient_age", &CECGFileRS::m_patient_age},
    {"patient_clinic_no", &CECGFileRS::m_patient_clinic_no},
    {"patient_gender", &CECGFileRS::m_patient_gender},
    {"patient_hospital_no", &CECGFileRS::m_patient_hospital_no},
    {"patient_id", &CECGFileRS::m_patient_id},
    {"patient_item1", &CECGFileRS::m_patient_item1},
    {"patient_item2", &CECGFileRS::m_patient_item2},
    {"patient_name", &CECGFileRS::m_patient_name},
};

}  // namespace

void WriteRecordIniSection(const CECGFileRS& row, PrivateProfile& ini, const std::string& section) {
  WriteValue<int32_t>(ini, section, "ecg_para_valid", row.m_ecg_para_valid);
  WriteValue<int32_t>(ini, section, "ecg_rv5sv1_valid", row.m_ecg_rv5sv1_valid);
  WriteValue<int32_t>(ini, section, "ecg_p_valid", row.m_ecg_p_valid);
  WriteValue<int32_t>(ini, section, "ecg_hr", row.m_ecg_hr);
  WriteValue<float>(ini, section, "ecg_p_axis", row.m_ecg_p_axis);
  WriteValue<float>(ini, section, "ecg_qrs_axis", row.m_ecg_qrs_axis);
  WriteValue<float>(ini, section, "ecg_t_axis", row.m_ecg_t_axis);
  WriteValue<float>(ini, section, "ecg_rv5_sv1", row.m_ecg_rv5_sv1);
  WriteValue<int32_t>(ini, section, "ecg_pr", row.m_ecg_pr);
  WriteValue<int32_t>(ini, section, "ecg_qrs", row.m_ecg_qrs);
  WriteValue<int32_t>(ini, section, "ecg_qt", row.m_ecg_qt);
  WriteValue<int32_t>(ini, section, "ecg_qtc", row.m_ecg_qtc);
  WriteValue<SystemTime>(ini, section, "check_date", ToSystemTime(row.m_check_date.IsNull() ? QDateTime() : row.m_check_date.Value()));
  for (const TextColumn& column : kTextColumns) WriteText(ini, section, column.key, (row.*column.field).Value());
}

void FillRowFromSection(const PrivateProfile& ini, const std::string& fileName, CECGFileRS& rows) {
  rows.m_ecg_para_valid = ReadValue<int32_t>(ini, fileName, "ecg_para_valid");
  rows.m_ecg_rv5sv1_valid = ReadValue<int32_t>(ini, fileName, "ecg_rv5sv1_valid");
  rows.m_ecg_p_valid = ReadValue<int32_t>(ini, fileName, "ecg_p_valid");
  rows.m_ecg_hr = ReadValue<int32_t>(ini, fileName, "ecg_hr");
  rows.m_ecg_p_axis = ReadValue<float>(ini, fileName, "ecg_p_axis");
  rows.m_ecg_qrs_axis = ReadValue<float>(ini, fileName, "ecg_qrs_axis");
  rows.m_ecg_t_axis = ReadValue<float>(ini, fileName, "ecg_t_axis");
  rows.m_ecg_rv5_sv1 = ReadValue<float>(ini, fileName, "ecg_rv5_sv1");
  rows.m_ecg_pr = ReadValue<int32_t>(ini, fileName, "ecg_pr");
  rows.m_ecg_qrs = ReadValue<int32_t>(ini, fileName, "ecg_qrs");
  rows.m_ecg_qt = ReadValue<int32_t>(ini, fileName, "ecg_qt");
  rows.m_ecg_qtc = ReadValue<int32_t>(ini, fileName, "ecg_qtc");
  SystemTime checkDate{};
  if (!ini.GetStruct(fileName, "check_date", &checkDate, sizeof checkDate)) {
    rows.m_check_date = QDateTime::currentDateTime();
  } else if (const QDateTime when = FromSystemTime(checkDate); when.isValid()) {
    rows.m_check_date = when;
  } else {
    rows.m_check_date.SetNull();
  }
  for (const TextColumn& column : kTextColumns) rows.*column.field = ReadText(ini, fileName, column.key);
}

namespace {

// Patient ID and examination time name one examination; a record without a
// time is never taken for another.
bool SameExamination(const CECGFileRS& stored, const CECGFileRS& incoming) {
  if (stored.m_check_date.IsNull() || incoming.m_check_date.IsNull()) return false;
  // The database keeps whole seconds.
  return stored.m_patient_id.Value() == incoming.m_patient_id.Value() &&
         stored.m_check_date.Value().toSecsSinceEpoch() == incoming.m_check_date.Value().toSecsSinceEpoch();
}

// The row a record of the set replaces: the oldest whose location is the bare
// name and that is the same examination coming back. None for any other
// record of that name: the set's record is then a new record.
std::vector<int32_t> ReplacedRow(const QString& name, const CECGFileRS& incoming) {
  CECGFileRS rows;
  rows.SetFilter(QStringLiteral("ecg_file_path = ?"), {name});
  rows.SetSort(QStringLiteral("ecg_file_id"));
  std::vector<int32_t> ids;
  if (!rows.Open()) return ids;
  for (; !rows.IsEOF(); rows.MoveNext())
    if (SameExamination(rows, incoming)) {
      ids.push_back(rows.m_ecg_file_id);
      break;
    }
  rows.Close();
  return ids;
}

// The record file names of the folder: the entries ending in ".tavrin",
// whatever they are; each is examined before it is taken.
std::vector<std::string> RecordEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 7 && name.ends_with(".tavrin")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

RecordSetExport ExportRecords(const std::vector<std::pair<int, QString>>& checked, const fs::path& folder) {
  RecordSetExport result;
  std::error_code error;
  fs::create_directories(folder, error);
  PrivateProfile ini(folder / kRecordSetIniName);
  if (error || !ini.Load() || !ini.Save()) {
    result.iniFailed = true;
    return result;
  }
  for (const auto& [listRow, location] : checked) {
    const fs::path from = StoredRecordPath(location);
    const std::string fileName = tavrin::paths::FinalComponent(from.filename().string());
    const fs::path to = folder / fileName;
    int moveError = 0;
    if (fileName.empty() || !tavrin::paths::MoveFileWithoutReplacing(from, to, moveError)) {
      result.notMoved << location;
      continue;
    }
    CECGFileRS rows;
    rows.SetFilter(QStringLiteral("ecg_file_path = ?"), {location});
    rows.SetSort(QStringLiteral("ecg_file_id"));
    bool keep = !rows.Open();
    if (!keep && !rows.IsEOF()) {
      // The section is on disk before the row leaves the database.
      WriteRecordIniSection(rows, ini, fileName);
      keep = !ini.Save() || !rows.Delete();
    }
    rows.Close();
    if (keep) {
      // The row stays: the record goes back where its row says it is.
      int back = 0;
      tavrin::paths::MoveFileWithoutReplacing(to, from, back);
      result.notMoved << location;
      ini.Load();
      continue;
    }
    result.exportedRows.push_back(listRow);
  }
  return result;
}

RecordSetImport ImportRecords(const fs::path& folder, const ListRowSink& addRow) {
  RecordSetImport result;
  const fs::path records = RecordsFolder();
  PrivateProfile ini(folder / kRecordSetIniName);
  ini.Load();  // no export.ini: every value missing
  for (const std::string& fileName : RecordEntries(folder)) {
    const auto refuse = [&](const QString& why) { result.notImported << NotImportedEntry(fileName, why); };
    if (!tavrin::paths::IsPlainFileName(fileName)) {
      refuse(QStringLiteral("心電図ファイルの名前として使えない名前です。"));
      continue;
    }
    const IncomingRecordFile incoming = ReadIncomingRecordFile(folder / fileName);
    if (!incoming.whole) {
      refuse(incoming.why);
      continue;
    }
    tavrin::paths::StagedFile file;
    if (QString why; !StageIncomingRecord(incoming, records / fileName, file, why)) {
      refuse(why);
      continue;
    }
    CECGFileRS section;
    FillRowFromSection(ini, fileName, section);
    tavrin::database::ImportedRecordRequest request;
    request.file = &file;
    request.rowPath = tavrin::database::RowPath::Bare;
    request.replacedRows = ReplacedRow(QString::fromStdString(fileName), section);
    request.fillRow = [&](CECGFileRS& row) { FillRowFromSection(ini, fileName, row); };
    const tavrin::database::ImportedRecordOutcome outcome = tavrin::database::StoreImportedRecord(request, addRow);
    if (!outcome.stored) {
      refuse(outcome.failure);
      continue;
    }
    ++result.imported;
  }
  return result;
}
