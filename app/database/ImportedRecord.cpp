#include "app/database/ImportedRecord.h"

#include "app/database/DatabaseCheck.h"
#include "app/database/RecordRows.h"
#include "app/database/StoreJournal.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tavrin::database {
namespace fs = std::filesystem;

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The program's text first, the system's or driver's cause on the line after.
QString WithCause(const QString& text, const QString& cause) {
  return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString FileFailure(int error) { return WithCause(QStringLiteral("心電図ファイルを保存できませんでした。"), SystemText(error)); }

QString RowFailure(const QString& driverText) {
  if (NamesDatabaseLock(driverText))
    return WithCause(QStringLiteral("記録データベースは他のプログラムが使用中のため、記録を保存できませんでした。"
                                    "しばらく待ってから、もう一度行ってください。"),
                     driverText);
  return WithCause(QStringLiteral("データベースに記録を保存できませんでした。"), driverText);
}

QString NamesUsedUpFailure(const fs::path& wanted) {
  return WithCause(QStringLiteral("心電図ファイルを保存できませんでした。"),
                   QStringLiteral("%1 から %2 までの名前がすべて使われています。"
                                  "使わない記録を削除するか別のフォルダーに移してから、もう一度行ってください。")
                       .arg(QString::fromStdString(wanted.filename().string()),
                            QString::fromStdString(paths::NumberedName(wanted, kRecordNameAttempts).filename().string())));
}

}  // namespace

QString RowText(const fs::path& file, RowPath rowPath) {
  return QString::fromStdString(rowPath == RowPath::Bare ? file.filename().string() : file.string());
}

fs::path PlaceUnderFreeRecordName(const fs::path& wanted, RowPath rowPath, StoreIntent& intent,
                                  StoreJournalEntry& entry, const std::function<bool(const fs::path&, int&)>& place,
                                  QString& failure, bool& namesUsedUp, CDatabase* database) {
  namesUsedUp = false;
  for (int n = 1; n <= kRecordNameAttempts; ++n) {
    const fs::path name = paths::NumberedName(wanted, n);
    // A name a file has is taken; one that cannot be looked at (no folder)
    // is left to the placing, which says why.
    std::error_code unseen;
    if (fs::exists(fs::symlink_status(name, unseen))) continue;
    bool held = false;
    QString driverText;
    if (!RowHoldsFile(name, held, driverText, database)) {
      // Without the rows no name can be known to be free.
      failure = RowFailure(driverText);
      return {};
    }
    if (held) continue;
    intent.file = name;
    intent.rowPath = RowText(name, rowPath);
    int error = 0;
    if (!entry.Begin(intent, error)) {
      failure = FileFailure(error);
      return {};
    }
    if (place(name, error)) return name;
    entry.Finish();
    if (error != EEXIST) {
      failure = FileFailure(error);
      return {};
    }
  }
  namesUsedUp = true;
  failure = NamesUsedUpFailure(wanted);
  return {};
}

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
  StoreIntent intent;
  intent.kind = request.replacedRows.empty() ? StoreKind::NewRecord : StoreKind::Replace;
  intent.staged = file.StagedPath();
  intent.contentHash = FileContentHash(intent.staged);
  if (intent.contentHash.isEmpty()) {
    outcome.failure = FileFailure(EIO);
    return outcome;
  }
  intent.replacedRows = request.replacedRows;
  {
    CECGFileRS columns(request.database);
    if (request.fillRow) request.fillRow(columns);
    intent.rowColumns = columns.SetColumns();
  }
  StoreJournalEntry journal;
  QString driverText;
  int32_t rowId = -1;
  int error = 0;
  if (intent.kind == StoreKind::NewRecord) {
    const fs::path placed = PlaceUnderFreeRecordName(
        file.Target(), request.rowPath, intent, journal,
        [&](const fs::path& name, int& placeError) { return file.PlaceAs(name, paths::Placement::KeepExisting, placeError); },
        outcome.failure, outcome.namesUsedUp, request.database);
    if (placed.empty()) return outcome;
    PassStoreStep(StoreStep::FilePlaced);
    if (!AddRecordRow(intent.rowColumns, intent.rowPath, rowId, driverText, request.database)) {
      // The file was placed a moment ago under a name nobody else had: ours to take back.
      std::error_code removeError;
      fs::remove(placed, removeError);
      journal.Finish();
      outcome.rowFailed = true;
      outcome.failure = RowFailure(driverText);
      return outcome;
    }
    PassStoreStep(StoreStep::RowAdded);
    outcome.file = placed;
  } else {
    intent.file = file.Target();
    intent.rowPath = RowText(intent.file, request.rowPath);
    if (!journal.Begin(intent, error)) {
      outcome.failure = FileFailure(error);
      return outcome;
    }
    if (!AddRecordRow(intent.rowColumns, intent.rowPath, rowId, driverText, request.database)) {
      journal.Finish();
      outcome.rowFailed = true;
      outcome.failure = RowFailure(driverText);
      return outcome;
    }
    PassStoreStep(StoreStep::RowAdded);
    if (!file.Place(paths::Placement::ReplaceExisting, error)) {
      // The new row goes again; the journal stays for the next start should that fail too.
      if (DeleteRecordRow(rowId, request.database)) journal.Finish();
      outcome.failure = FileFailure(error);
      return outcome;
    }
    PassStoreStep(StoreStep::FilePlaced);
    // A replaced row that cannot be deleted is passed over: the new one stands.
    for (const int32_t id : request.replacedRows) DeleteRecordRow(id, request.database);
    PassStoreStep(StoreStep::ReplacedRowsDeleted);
    outcome.file = intent.file;
  }
  journal.Finish();
  outcome.stored = true;
  if (stored) {
    CECGFileRS row(request.database);
    row.SetFilter(QStringLiteral("ecg_file_id = ?"), {rowId});
    if (row.Open() && !row.IsEOF()) stored(row);
    row.Close();
  }
  return outcome;
}

}  // namespace tavrin::database
