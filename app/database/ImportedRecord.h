#pragma once
// How an import stores one record: its file, already written beside the
// name it wants, and its ecg_file row. Nothing an import stores takes
// another record's file.
//
// A new record takes the first free name (the wanted one, else "-2", "-3"
// ... before the extension; a name is free when no file has it and no row
// holds it) and its row holds that name. A record that replaces the record
// of a row (a record asked for again, a record set brought back) stores its
// row first, then takes the file's name over the replaced record's file, and
// only then are the replaced rows deleted: a failure at any step leaves the
// old row and file as they were.
//
// Every store runs under an entry of the store journal (StoreJournal.h), so
// that a kill at any step leaves, after the next start, either the old
// record with its row or the new one with its row.

#include "app/database/ECGFileRS.h"
#include "platform/paths/PrivateFiles.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace tavrin::database {

class CDatabase;
struct StoreIntent;
class StoreJournalEntry;

// How many names a new record file tries ("k", "k-2" ... "k-100") before it gives up.
inline constexpr int kRecordNameAttempts = 100;

enum class RowPath {
  Full,  // the row holds the record file's full path
  Bare,  // the row holds its file name alone (a record in the records folder)
};

struct ImportedRecordRequest {
  // The staged file; it names the file the record wants.
  paths::StagedFile* file = nullptr;
  RowPath rowPath = RowPath::Full;
  // The rows this record replaces (their ecg_file_id), all at the wanted
  // file's path; empty for a new record.
  std::vector<int32_t> replacedRows;
  // Fills the new row's columns; the path is set afterwards.
  std::function<void(CECGFileRS& row)> fillRow;
  CDatabase* database = nullptr;  // none: the recordset connects itself
};

struct ImportedRecordOutcome {
  bool stored = false;
  std::filesystem::path file;  // where the record file lies (stored only)
  bool rowFailed = false;      // the row, not the file, could not be stored
  bool namesUsedUp = false;    // every name the record could take was taken
  QString failure;             // why not, for the import's end message
};

// Stores the record; `stored` calls back with the stored row (for a list).
ImportedRecordOutcome StoreImportedRecord(const ImportedRecordRequest& request,
                                          const std::function<void(const CECGFileRS& row)>& stored = {});

// Places a new record file under the first free name of `wanted`: for each
// name no file has and no row holds, the intent (its file and row path set to
// that name) is journaled in entry and place(name, error) is called; EEXIST
// from it (the name taken meanwhile) goes on to the next name. The name
// taken; empty with failure (the program's text, the cause on the next line)
// and namesUsedUp when every name was taken.
std::filesystem::path PlaceUnderFreeRecordName(const std::filesystem::path& wanted, RowPath rowPath,
                                               StoreIntent& intent, StoreJournalEntry& entry,
                                               const std::function<bool(const std::filesystem::path&, int&)>& place,
                                               QString& failure, bool& namesUsedUp, CDatabase* database = nullptr);

// The text a row holds for a record file.
QString RowText(const std::filesystem::path& file, RowPath rowPath);

// The ids of the rows whose ecg_file_path is exactly this text, oldest
// first; false when the table cannot be read.
bool RowsAtPath(const QString& storedPath, std::vector<int32_t>& ids, CDatabase* database = nullptr);

}  // namespace tavrin::database
