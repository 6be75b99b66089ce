#include "app/database/ImportedRecord.h"

#include <cstring>
#include <system_error>

namespace tavrin::database {
namespace fs = std::filesystem;

namespace {

// How many names a new record tries before it gives up.
constexpr int kFreeNameAttempts = 100;

QString RowText(const fs::path& file, RowPath rowPath) {
  return QString::fromStdString(rowPath == RowPath::Bare ? file.filename().string() : file.string());
}

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool DeleteRow(int32_t id, CDatabase* database) {
  CECGFileRS rows(database);
  rows.SetFilter(QStringLiteral("ecg_file_id = ?"), {id});
  if (!rows.Open()) return false;
  const bool ok = rows.IsEOF() || rows.Delete();
  rows.Close();
  return ok;
}

// Adds the row with its path; false with the driver's text.
bool AddRow(const ImportedRecordRequest& request, const QString& path, CECGFileRS& row, QString& failure) {
  if (!row.Open() || !row.AddNew()) {
    failure = row.LastError();
    return false;
  }
  if (request.fillRow) request.fillRow(row);
  row.m_ecg_file_path = path;
  if (!row.Update()) {
    failure = row.LastError();
    row.Close();
    return false;
  }
  row.Close();
  return true;
}

// The program's text first, the system's or driver's cause on the line after.
QString WithCause(const QString& text, const QString& cause) {
  return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString FileFailure(int error) { return WithCause(QStringLiteral("心電図ファイルを保存できませんでした。"), SystemText(error)); }

QString RowFailure(const QString& driverText) {
  return WithCause(QStringLiteral("データベースに記録を保存できませんでした。"), driverText);
}

}  // namespace

bool RowsAtPath(const QString& storedPath, std::vector<int32_t>& ids, CDatabase* database) {
  ids.clear();
  CECGFileRS rows(database);
  rows.SetFilter(QStringLiteral("ecg_file_path = ?"), {storedPath});
  rows.SetSort(QStringLiteral("ecg_file_id"));
  if (!rows.Open()) return false;
  for (; !rows.IsEOF(); rows.MoveNext()) ids.push_back(rows.m_ecg_file_id);
  rows.Close();
  return true;
}

ImportedRecordOutcome StoreImportedRecord(const ImportedRecordRequest& request,
                                          const std::function<void(const CECGFileRS& row)>& stored) {
  ImportedRecordOutcome outcome;
  paths::StagedFile& file = *request.file;
  CECGFileRS row(request.database);
  QString driverText;
  int error = 0;
  if (request.replacedRows.empty()) {
    const fs::path placed = file.PlaceUnderFreeName(kFreeNameAttempts, error);
    if (placed.empty()) {
      outcome.failure = FileFailure(error);
      return outcome;
    }
    if (!AddRow(request, RowText(placed, request.rowPath), row, driverText)) {
      // The file was placed a moment ago under a name nobody else had: ours to take back.
      std::error_code removeError;
      fs::remove(placed, removeError);
      outcome.rowFailed = true;
      outcome.failure = RowFailure(driverText);
      return outcome;
    }
    outcome.file = placed;
  } else {
    const fs::path target = file.Target();
    if (!AddRow(request, RowText(target, request.rowPath), row, driverText)) {
      outcome.rowFailed = true;
      outcome.failure = RowFailure(driverText);
      return outcome;
    }
    if (!file.Place(paths::Placement::ReplaceExisting, error)) {
      DeleteRow(row.m_ecg_file_id, request.database);
      outcome.failure = FileFailure(error);
      return outcome;
    }
    // A replaced row that cannot be deleted is passed over: the new one stands.
    for (const int32_t id : request.replacedRows) DeleteRow(id, request.database);
    outcome.file = target;
  }
  outcome.stored = true;
  if (stored) stored(row);
  return outcome;
}

}  // namespace tavrin::database
