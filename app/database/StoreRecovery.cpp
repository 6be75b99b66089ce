#include "app/database/StoreRecovery.h"

#include "app/database/ImportedRecord.h"
#include "app/database/RecordRows.h"
#include "app/database/StoreJournal.h"
#include "platform/paths/PrivateFiles.h"

#include <QDebug>

#include <algorithm>
#include <system_error>

namespace tavrin::database {
namespace fs = std::filesystem;

namespace {

// The rows at the intent's row path that it added (any it does not replace).
bool AddedRows(const StoreIntent& intent, std::vector<int32_t>& added, CDatabase* database) {
  std::vector<int32_t> rows;
  if (!RowsAtPath(intent.rowPath, rows, database)) return false;
  added.clear();
  for (const int32_t id : rows)
    if (std::find(intent.replacedRows.begin(), intent.replacedRows.end(), id) == intent.replacedRows.end())
      added.push_back(id);
  return true;
}

// The staged file, only when it is still a partial file beside the record's name.
void RemoveStaged(const StoreIntent& intent) {
  if (intent.staged.empty() || intent.staged.parent_path() != intent.file.parent_path() ||
      !paths::IsPartialFileName(intent.staged.filename().string()))
    return;
  std::error_code error;
  if (fs::is_regular_file(fs::symlink_status(intent.staged, error))) fs::remove(intent.staged, error);
}

enum class Outcome { Completed, Undone, Left };

Outcome Recover(const StoreIntent& intent, CDatabase* database) {
  std::vector<int32_t> added;
  if (!AddedRows(intent, added, database)) return Outcome::Left;
  QString failure;
  int32_t id = -1;
  if (HoldsContent(intent.file, intent.contentHash)) {
    for (const int32_t replaced : intent.replacedRows)
      if (!DeleteRecordRow(replaced, database)) return Outcome::Left;
    if (added.empty() && !AddRecordRow(intent.rowColumns, intent.rowPath, id, failure, database)) return Outcome::Left;
    return Outcome::Completed;
  }
  // The file never got its name: whatever is under that name is not this
  // store's. A new record's row comes only after its file, so only a
  // replacing record can have added one.
  if (intent.kind == StoreKind::Replace)
    for (const int32_t row : added)
      if (!DeleteRecordRow(row, database)) return Outcome::Left;
  RemoveStaged(intent);
  return Outcome::Undone;
}

}  // namespace

StoreRecoveryCounts RecoverInterruptedStores(CDatabase* database) {
  StoreRecoveryCounts counts;
  for (LeftIntent& left : TakeLeftIntents()) {
    const Outcome outcome = Recover(left.intent, database);
    CloseLeftIntent(left, outcome != Outcome::Left);
    const QString file = QString::fromStdString(left.intent.file.string());
    switch (outcome) {
      case Outcome::Completed:
        ++counts.completed;
        qInfo().noquote() << "Completed an interrupted store:" << file;
        break;
      case Outcome::Undone:
        ++counts.undone;
        qInfo().noquote() << "Took back an interrupted store:" << file;
        break;
      case Outcome::Left:
        ++counts.left;
        qWarning().noquote() << "An interrupted store waits for the record database:" << file;
        break;
    }
  }
  return counts;
}

}  // namespace tavrin::database
