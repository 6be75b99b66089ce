#include "app/records/RecordActions.h"

#include "app/database/DataSource.h"
#include "app/database/ECGFileRS.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/SchemaUpgrade.h"
#include "app/records/RecordSearch.h"
#include "app/records/StoredRecordRow.h"
#include "app/save/SaveRecord.h"
#include "app/settings/FolderSettings.h"

#include <QDir>

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using tavrin::database::CECGFileRS;

namespace {

const QString kNoRecordFile = QStringLiteral("保存された場所は心電図ファイルを指していません");

// A folder or an empty path is never taken for a record file.
bool NamesNoRecordFile(const QString& storedPath, const fs::path& path) {
  std::error_code error;
  return !NamesRecordFile(storedPath) || fs::is_directory(path, error);
}

bool Readable(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

fs::path FromQString(const QString& text) { return fs::path(text.toStdString()); }
QString ToQString(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

OpenOutcome OpenStoredRecord(const QString& listedPath, CECGInfo& record, const fs::path& temporary,
                             const RelocationQuestion& relocate) {
  OpenOutcome outcome;
  fs::path path = FromQString(listedPath);
  if (NamesNoRecordFile(listedPath, path)) {
    outcome.result = OpenResult::CopyFailed;
    outcome.error = kNoRecordFile;
    return outcome;
  }
  const fs::path fileName = path.filename();
  while (!Readable(path)) {
    const std::optional<fs::path> picked = relocate ? relocate(path) : std::nullopt;
    if (!picked) return outcome;
    path = picked->parent_path() / fileName;
  }
  int copyError = 0;
  if (!CopyRecordFile(path, temporary, copyError, true)) {
    outcome.result = OpenResult::CopyFailed;
    outcome.error = QString::fromLocal8Bit(std::strerror(copyError));
    return outcome;
  }
  outcome.result = OpenResult::Opened;
  outcome.path = path;

  CECGFileRS rs;
  const bool found = FindStoredRow(rs, listedPath);
  StartRecordFromRow(record, found ? rs.m_ecg_file_id.Value() : -1);
  if (!found) return outcome;
  CopyRowIntoRecord(rs, record);
  const QString opened = ToQString(path);
  if (rs.m_ecg_file_path.Value() != opened && rs.Edit()) {
    rs.m_ecg_file_path = opened;
    rs.Update();
  }
  if (record.m_pDuration > kLongestPDuration) {
    record.m_pDuration = kReplacedPDuration;
    if (rs.Edit()) {
      rs.m_ecg_p_width = kReplacedPDuration;
      rs.Update();
    }
  }
  return outcome;
}

void StartNewExamination(const QString& listedPath, CECGInfo& record) {
  CECGFileRS rs;
  const bool found = FindStoredRow(rs, listedPath);
  // A new examination is not stored yet: its row id is never the listed one.
  StartRecordFromRow(record, -1);
  if (found) CopyRowPatient(rs, record);
}

bool ReadStoredPatient(const QString& listedPath, PatientFields& fields) {
  CECGFileRS rs;
  if (!FindStoredRow(rs, listedPath)) return false;
  fields.name = rs.m_patient_name.Value();
  fields.age = rs.m_patient_age.Value();
  fields.gender = rs.m_patient_gender.Value();
  fields.patientId = rs.m_patient_id.Value();
  fields.clinicNo = rs.m_patient_clinic_no.Value();
  fields.hospitalNo = rs.m_patient_hospital_no.Value();
  fields.item1 = rs.m_patient_item1.Value();
  fields.item2 = rs.m_patient_item2.Value();
  fields.birthday = StoredDateValid(rs.m_patient_birthday) ? rs.m_patient_birthday.Value().date() : QDate();
  return true;
}

bool WriteStoredPatient(const QString& listedPath, const PatientFields& fields) {
  CECGFileRS rs;
  if (!FindStoredRow(rs, listedPath) || !rs.Edit()) return false;
  rs.m_patient_name = fields.name;
  rs.m_patient_age = fields.age;
  rs.m_patient_gender = fields.gender;
  rs.m_patient_id = fields.patientId;
  rs.m_patient_clinic_no = fields.clinicNo;
  rs.m_patient_hospital_no = fields.hospitalNo;
  rs.m_patient_item1 = fields.item1;
  rs.m_patient_item2 = fields.item2;
  if (fields.birthday.isValid())
    rs.m_patient_birthday = QDateTime(fields.birthday, QTime(0, 0));
  else
    rs.m_patient_birthday.SetNull();
  return rs.Update();
}

DeleteResult DeleteStoredRecord(const QString& listedPath, const QString& recordsFolder, QString& error) {
  CECGFileRS rs;
  if (!FindStoredRow(rs, listedPath)) return DeleteResult::NoRow;
  const QString stored = FullStoredPath(rs.m_ecg_file_path.Value(), recordsFolder);
  const fs::path file = FromQString(stored);
  if (NamesNoRecordFile(stored, file)) {
    error = kNoRecordFile;
    return DeleteResult::NoRecordFile;
  }
  std::error_code code;
  fs::remove(file, code);
  if (code) {
    const QString reason = QString::fromStdString(code.message());
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(file, ignored))) {
      error = reason;
      return DeleteResult::FileKept;
    }
  }
  if (!rs.Delete()) {
    error = rs.LastError();
    return DeleteResult::RowNotDeleted;
  }
  return DeleteResult::Deleted;
}

bool ChooseRecordDatabase(const fs::path& file) {
  QString error;
  if (!tavrin::database::RegisterRecordDatabase(file, error)) {
    qWarning("The chosen database is not used: %s", qPrintable(error));
    return false;
  }
  SetNetDsnPathSetting(ToQString(file));
  tavrin::database::UpgradeDatabase();
  return true;
}

QString ChooseRecordsFolder(const fs::path& chosenFile) {
  const QString folder = ToQString(chosenFile.parent_path());
  // One level, as the folder the user pointed into; a failure shows at the next save.
  QDir().mkdir(folder);
  SetDataPathSetting(folder);
  return folder;
}
