#include "app/save/SaveRecord.h"

#include "app/database/ECGFileRS.h"
#include "app/save/SafeFileName.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "app/storage/recordfile/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

using tavrin::database::CECGFileRS;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

std::filesystem::path PartialName(const std::filesystem::path& to) {
  std::random_device random;
  return to.parent_path() / ("." + to.filename().string() + "." + std::to_string(random() % 1000000) + ".partial");
}

QString FailureText(int error, const std::filesystem::path& path) {
  return QStringLiteral("Save Failed, LastErrorNo(%1)\n%2\n%3")
      .arg(error)
      .arg(QString::fromLocal8Bit(std::strerror(error)))
      .arg(QString::fromStdString(path.string()));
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
  rs.m_ecg_para_valid = record.m_analysed;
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

bool CopyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
  error = 0;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = errno;
    return false;
  }
  const std::filesystem::path partial = PartialName(to);
  const int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    error = errno;
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(out) != 0) ok = false;
  if (!ok) error = errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  ::close(in);
  if (ok && ::rename(partial.c_str(), to.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) ::unlink(partial.c_str());
  if (!ok && error == 0) error = EIO;
  return ok;
}

QString StoredRecordName(const QString& instrumentNo, const QDateTime& examTime) {
  return SafeFileNameComponent(instrumentNo) + QLatin1Char('-') + examTime.toString(QStringLiteral("yyyyMMddHHmmss")) +
         QStringLiteral(".tavrin");
}

SaveOutcome RecordSaver::Save(CECGInfo& record, SaveState& state, const std::filesystem::path& temporaryRecord) const {
  SaveOutcome outcome;
  if (!state.idle || !state.recordPresent) return outcome;
  if (state.recordSaved) {
    outcome.status = SaveStatus::AlreadySaved;
    outcome.message = kAlreadySavedMessage;
    return outcome;
  }
  if (!state.patientEntered) {
    if (!askPatient || !askPatient(record)) {
      outcome.status = SaveStatus::Cancelled;
      return outcome;
    }
    state.patientEntered = true;
  }

  QString instrumentNo, dataPath;
  GetInstrumentNoSetting(instrumentNo);
  GetDataPathSetting(dataPath);
  const std::filesystem::path stored =
      std::filesystem::path(dataPath.toStdString()) / StoredRecordName(instrumentNo, record.m_examTime).toStdString();

  WriteBackMarks(record, temporaryRecord);

  outcome.status = SaveStatus::Failed;
  int error = 0;
  if (!copyFile(temporaryRecord, stored, error)) {
    outcome.message = FailureText(error, stored);
    return outcome;
  }
  const QString storedText = QString::fromStdString(stored.string());
  int32_t rowId = -1;
  QString databaseError;
  if (!AddRow(record, storedText, rowId, databaseError)) {
    // Without its row the file would be a record nobody can find: take it back.
    std::error_code ignored;
    std::filesystem::remove(stored, ignored);
    outcome.message = QStringLiteral("Save Failed: the record database could not store the record.\n%1")
                          .arg(databaseError);
    return outcome;
  }
  record.m_fileId = rowId;
  state.recordSaved = true;
  outcome.status = SaveStatus::Saved;
  outcome.message = kSavedMessage;
  outcome.storedPath = stored;
  outcome.rowId = rowId;
  if (state.secondsRecorded >= 10) outcome.uploadTargets = GetEnabledUploadTargets(true);
  return outcome;
}
