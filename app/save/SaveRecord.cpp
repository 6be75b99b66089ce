#include "app/save/SaveRecord.h"

#include "app/database/DatabaseCheck.h"
#include "app/database/ECGFileRS.h"
#include "app/database/ImportedRecord.h"
#include "app/database/RecordRows.h"
#include "app/database/StoreJournal.h"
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

// The message of a save that stored nothing: the rows that tell a free name
// were held locked by another program. The store's text ends with the driver's.
QString LockedBeforeStoringText(const QString& storeFailure) {
  const qsizetype lineEnd = storeFailure.indexOf(QLatin1Char('\n'));
  return QStringLiteral("記録データベースは他のプログラムが使用中のため、保存できませんでした。"
                        "しばらく待ってから、もう一度保存（F7）してください。") +
         (lineEnd < 0 ? QString() : storeFailure.mid(lineEnd));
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

// The record's patient data and results as the columns of its new row.
QVariantMap RowColumns(const CECGInfo& record) {
  CECGFileRS rs;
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
  return rs.SetColumns();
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
  // The store runs under a journal entry: a kill between the file and its
  // row leaves the next start to add the row (StoreRecovery.h).
  tavrin::database::StoreIntent intent;
  intent.contentHash = tavrin::database::FileContentHash(temporaryRecord);
  intent.rowColumns = RowColumns(record);
  tavrin::database::StoreJournalEntry journal;
  const auto runDatabase = [this](const std::function<void()>& work) {
    if (runDatabaseWork)
      runDatabaseWork(work);
    else
      work();
  };
  std::filesystem::path stored;
  int error = 0;
  std::error_code ignored;
  if (!state.storedWithoutRow.empty() && std::filesystem::is_regular_file(state.storedWithoutRow, ignored)) {
    // The file this record was stored in by a save whose row failed: it is
    // written again (the marks may have changed since) and gets its row now.
    stored = state.storedWithoutRow;
    intent.file = stored;
    intent.rowPath = QString::fromStdString(stored.string());
    if (!journal.Begin(intent, error) || !copyFile(temporaryRecord, stored, error, true)) {
      journal.Finish();
      outcome.message = FailureText(error, stored);
      return outcome;
    }
  } else {
    QString instrumentNo, dataPath;
    GetInstrumentNoSetting(instrumentNo);
    GetDataPathSetting(dataPath);
    const std::filesystem::path wanted =
        std::filesystem::path(dataPath.toStdString()) / StoredRecordName(instrumentNo, record.m_examTime).toStdString();
    QString failure;
    bool namesUsedUp = false;
    std::filesystem::path lastTried;
    // A free name is one no row holds either: the rows wait for a database
    // another program holds locked, as the row's own store does.
    runDatabase([&] {
      stored = tavrin::database::PlaceUnderFreeRecordName(
          wanted, tavrin::database::RowPath::Full, intent, journal,
          [&](const std::filesystem::path& name, int& copyError) {
            lastTried = name;
            const bool copied = copyFile(temporaryRecord, name, copyError, false);
            error = copied ? 0 : copyError;
            return copied;
          },
          failure, namesUsedUp);
    });
    if (stored.empty()) {
      // A copy that failed for its own reason keeps the save's own text.
      outcome.message = namesUsedUp || error == 0 || error == EEXIST ? failure : FailureText(error, lastTried);
      if (tavrin::database::NamesDatabaseLock(failure)) outcome.message = LockedBeforeStoringText(failure);
      return outcome;
    }
  }
  tavrin::database::PassStoreStep(tavrin::database::StoreStep::FilePlaced);
  const QString storedText = QString::fromStdString(stored.string());
  int32_t rowId = -1;
  QString databaseError;
  bool added = false;
  runDatabase([&] { added = tavrin::database::AddRecordRow(intent.rowColumns, storedText, rowId, databaseError); });
  if (!added) {
    // The journal entry stays with the file: the next save or the next start adds the row.
    state.storedWithoutRow = stored;
    outcome.message = RowFailureText(storedText, databaseError);
    return outcome;
  }
  tavrin::database::PassStoreStep(tavrin::database::StoreStep::RowAdded);
  journal.Finish();
  // The entry the try that stored the file without its row left.
  if (!state.storedWithoutRow.empty()) tavrin::database::DropLeftIntentsFor(stored);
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
