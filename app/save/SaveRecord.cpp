#include "app/save/SaveRecord.h"

#include "app/database/DatabaseCheck.h"
#include "app/database/ECGFileRS.h"
#include "app/save/SafeFileName.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "app/storage/recordfile/RecordFile.h"

#include "platform/paths/PrivateFiles.h"

#include <cerrno>
#include <cstring>

namespace {

using tavrin::database::CECGFileRS;

QString FailureText(int error, const std::filesystem::path& path) {
  return QStringLiteral("Save Failed, LastErrorNo(%1)\n%2\n%3")
      .arg(error)
      .arg(QString::fromLocal8Bit(std::strerror(error)))
      .arg(QString::fromStdString(path.string()));
}

// The message of a record file stored without its row.
QString RowFailureText(const QString& stored, const QString& databaseError) {
  if (tavrin::database::NamesDatabaseLock(databaseError))
    return QStringLiteral("心電図ファイルは保存しましたが、記録データベースは他のプログラムが使用中のため、"
                          "記録を保存できませんでした。しばらく待ってから、もう一度保存（F7）してください。\n%1\n%2")
        .arg(stored, databaseError);
  return QStringLiteral("心電図ファイルは保存しましたが、データベースに記録を保存できませんでした。"
                        "もう一度保存（F7）すると記録を追加します。\n%1\n%2")
      .arg(stored, databaseError);
}

// The record's fields into a new row; false with the driver's text.
bool AddRow(const CECGInfo& record, const QString& storedPath, int32_t& rowId, QString& error) {
  CECGFileRS rs;
  rs.SetSort(QStringLiteral("ecg_file_id"));
  if (!rs.Open()) {
    error = rs.LastError();
    return false;
  }
  rs.AddNew();
  rs.m_ecg_file_path = storedPath;
  rs.m_patient_name = record.m_patientName;
  rs.m_patient_age = record.m_age;
  rs.m_patient_gender = record.m_gender;
  rs.m_patient_id = record.m_patientId;
  rs.m_patient_clinic_no = record.m_clinicNo;
  rs.m_patient_hospital_no = record.m_hospitalNo;
  rs.m_patient_item1 = record.m_item1;
  rs.m_patient_item2 = record.m_item2;
  if (record.m_examTime.isValid()) rs.m_check_date = record.m_examTime;
  else rs.m_check_date.SetNull();
  if (record.m_birthday.isValid()) rs.m_patient_birthday = record.m_birthday;
  else rs.m_patient_birthday.SetNull();
  SetRowResults(rs, record);
  if (!rs.Update()) {
    error = rs.LastError();
    rs.Close();
    return false;
  }
  // The key the update put into the field is the new row's.
  rowId = rs.m_ecg_file_id;
  if (rs.Requery()) {
    rs.MoveLast();
    if (!rs.IsEOF() && rs.m_ecg_file_path.Value() == storedPath) rowId = rs.m_ecg_file_id;
  }
  rs.Close();
  return true;
}

// The marks back into the temporary record file by its version; a record
// without a P wave has its P onset and offset zeroed first.
void WriteBackMarks(CECGInfo& record, const std::filesystem::path& file) {
  RecordFileContents contents;
  if (ReadRecordFile(file, contents) != RecordFileError::None) return;
  const uint8_t version = contents.header.version;
  if (version != kRecordVersion60 && version != kRecordVersion70) return;
  if (record.m_pPresent == 0) {
    record.m_marks.position[kPOnset] = record.m_marks.position[kPOffset] = 0;
    if (version == kRecordVersion70)
      for (WaveMarks& marks : record.m_leadMarks) marks.position[kPOnset] = marks.position[kPOffset] = 0;
  }
  RecordResultsUpdate update;
  update.recordMarks = record.m_marks;
  if (version == kRecordVersion70) update.leadMarks = record.m_leadMarks;
  UpdateRecordResults(file, update);
}

}  // namespace

void SetRowResults(tavrin::database::CECGFileRS& rs, const CECGInfo& record) {
  rs.m_ecg_para_valid = record.m_analysed != 0 ? 1 : 0;
  rs.m_ecg_p_valid = record.m_pPresent;
  rs.m_ecg_hr = record.m_hr;
  rs.m_ecg_p_width = record.m_pDuration;
  rs.m_ecg_pr = record.m_pr;
  rs.m_ecg_qrs = record.m_qrs;
  rs.m_ecg_qt = record.m_qt;
  rs.m_ecg_qtc = record.m_qtc;
  rs.m_ecg_p_axis = static_cast<float>(record.m_pAxis);
  rs.m_ecg_qrs_axis = static_cast<float>(record.m_qrsAxis);
  rs.m_ecg_t_axis = static_cast<float>(record.m_tAxis);
  rs.m_ecg_rv5_sv1 = record.m_rv5sv1;
  rs.m_ecg_rv5sv1_valid = record.m_rv5sv1Valid;
  rs.m_r_avl = record.m_rAvl;
  rs.m_s_v3 = record.m_sV3;
  rs.m_ecg_result = record.m_statements;
  rs.m_ecg_classify = record.m_classification;
  rs.m_result_code = record.m_statementCodes;
  rs.m_minnesota_code = record.m_minnesotaCodes;
  rs.m_ecg_qrs_name = record.m_qrsNames;
}

bool CopyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to, int& error, bool replace) {
  return tavrin::paths::CopyFileBeside(
      from, to, replace ? tavrin::paths::Placement::ReplaceExisting : tavrin::paths::Placement::KeepExisting, error);
}

std::string ClashName(const std::string& name, int clash) {
  return tavrin::paths::NumberedName(name, clash).string();
}

QString StoredRecordName(const QString& instrumentNo, const QDateTime& examTime, int clash) {
  const QString name = SafeFileNameComponent(instrumentNo) + QLatin1Char('-') +
                       examTime.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".tavrin");
  return QString::fromStdString(ClashName(name.toStdString(), clash));
}

namespace {

// Copies a record file into the folder under the first name of the clash
// rule that is free, never replacing a file; stored is where it went. On
// failure error holds the system error number (EEXIST when every name tried
// was taken) and stored the last name tried.
bool CopyRecordUnderFreeName(const std::filesystem::path& from, const std::filesystem::path& folder,
                             const std::string& name, std::filesystem::path& stored, int& error,
                             const RecordFileCopy& copy) {
  for (int clash = 1; clash <= kStoredNameAttempts; ++clash) {
    stored = folder / ClashName(name, clash);
    if (copy(from, stored, error, false)) return true;
    if (error != EEXIST) return false;
  }
  return false;
}

}  // namespace

SaveOutcome RecordSaver::Save(CECGInfo& record, SaveState& state, const std::filesystem::path& temporaryRecord) const {
  SaveOutcome outcome;
  if (!state.idle || !state.recordPresent) return outcome;
  if (state.recordSaved) {
    outcome.status = SaveStatus::AlreadySaved;
    outcome.message = kAlreadySavedMessage;
    return outcome;
  }
  // A record file that lacks frames its header announces (the working
  // folder filled during the recording) would be stored as a record of
  // empty traces.
  RecordFileContents contents;
  if (const RecordFileError check = ReadRecordFile(temporaryRecord, contents); check != RecordFileError::None) {
    outcome.status = SaveStatus::Failed;
    outcome.message = QStringLiteral("記録が完全でないため、保存しませんでした。\n%1\n%2")
                          .arg(QString::fromUtf8(DescribeRecordFileError(check)),
                               QString::fromStdString(temporaryRecord.string()));
    return outcome;
  }

  if (!state.patientEntered) {
    if (!askPatient || !askPatient(record)) {
      outcome.status = SaveStatus::Cancelled;
      return outcome;
    }
    state.patientEntered = true;
  }

  WriteBackMarks(record, temporaryRecord);

  outcome.status = SaveStatus::Failed;
  std::filesystem::path stored;
  int error = 0;
  std::error_code ignored;
  if (!state.storedWithoutRow.empty() && std::filesystem::is_regular_file(state.storedWithoutRow, ignored)) {
    // The file this record was stored in by a save whose row failed: it is
    // written again (the marks may have changed since) and gets its row now.
    stored = state.storedWithoutRow;
    if (!copyFile(temporaryRecord, stored, error, true)) {
      outcome.message = FailureText(error, stored);
      return outcome;
    }
  } else {
    QString instrumentNo, dataPath;
    GetInstrumentNoSetting(instrumentNo);
    GetDataPathSetting(dataPath);
    const std::filesystem::path folder(dataPath.toStdString());
    if (!CopyRecordUnderFreeName(temporaryRecord, folder, StoredRecordName(instrumentNo, record.m_examTime).toStdString(),
                                 stored, error, copyFile)) {
      outcome.message = FailureText(error, stored);
      return outcome;
    }
  }
  const QString storedText = QString::fromStdString(stored.string());
  int32_t rowId = -1;
  QString databaseError;
  bool added = false;
  const std::function<void()> addRow = [&] { added = AddRow(record, storedText, rowId, databaseError); };
  if (runDatabaseWork) runDatabaseWork(addRow);
  else addRow();
  if (!added) {
    state.storedWithoutRow = stored;
    outcome.message = RowFailureText(storedText, databaseError);
    return outcome;
  }
  state.storedWithoutRow.clear();
  record.m_fileId = rowId;
  state.recordSaved = true;
  outcome.status = SaveStatus::Saved;
  outcome.message = kSavedMessage;
  outcome.storedPath = stored;
  outcome.rowId = rowId;
  if (state.secondsRecorded >= 10) outcome.uploadTargets = GetEnabledUploadTargets(true);
  return outcome;
}
