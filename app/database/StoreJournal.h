#pragma once
// The intent journal of the steps between a record file and its ecg_file
// row. Before its first step, a store (an import, a save) writes what it is
// about to do into an entry of its own in the working folder and holds that
// entry locked until it is done or undone; a kill leaves the entry unheld,
// and the next start finishes the store or takes it back (StoreRecovery.h).
// An entry names the one file and the rows its store touches, so a file this
// program did not leave mid-store is never touched, and a store another
// running instance holds is never taken.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin::database {

enum class StoreKind {
  NewRecord,  // the file takes a free name, then its row is added
  Replace,    // the row is added, the file takes the name over the old one, the replaced rows go
};

struct StoreIntent {
  StoreKind kind = StoreKind::NewRecord;
  std::filesystem::path file;    // the name the record file takes
  std::filesystem::path staged;  // where it waits until it is placed; empty when it is placed in one step
  QString rowPath;               // what the new row's ecg_file_path holds
  QByteArray contentHash;        // of the record file's bytes: tells our file from anyone else's
  std::vector<int32_t> replacedRows;
  QVariantMap rowColumns;        // the new row's other columns (CRecordset::SetColumns)
};

// The steps of a store, for a test that cuts one short.
enum class StoreStep { Journaled, FilePlaced, RowAdded, ReplacedRowsDeleted };
// Called after each step; none outside tests.
void SetStoreStepHook(std::function<void(StoreStep)> hook);
void PassStoreStep(StoreStep step);

// The folder of the entries: "stores" in the working folder.
std::filesystem::path StoreJournalFolder();

// The hash an intent keeps of a file's bytes; empty when it cannot be read.
QByteArray FileContentHash(const std::filesystem::path& file);
// True when file is a regular file (not a link) with exactly these bytes.
bool HoldsContent(const std::filesystem::path& file, const QByteArray& contentHash);

// One store's entry, held while the object lives. An entry not finished
// stays for the next start when the object goes.
class StoreJournalEntry {
 public:
  StoreJournalEntry();
  ~StoreJournalEntry();
  StoreJournalEntry(const StoreJournalEntry&) = delete;
  StoreJournalEntry& operator=(const StoreJournalEntry&) = delete;

  // Writes and holds a new entry (finishing the one held before); false with
  // the system error number.
  bool Begin(const StoreIntent& intent, int& error);
  // The store is done or taken back: the entry goes.
  void Finish();

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

// The intents of entries nobody holds, each with its entry's path; an entry
// that cannot be read (damaged) is removed, and so are entries cut while
// they were written (before any step).
struct LeftIntent {
  std::filesystem::path entry;
  StoreIntent intent;
  int fd = -1;  // holds the entry while it is dealt with; CloseLeftIntent lets it go
};
std::vector<LeftIntent> TakeLeftIntents();
// Lets the entry go; removed when done (its store finished or taken back).
void CloseLeftIntent(LeftIntent& left, bool done);
// Removes the entries nobody holds that name this file: a save's earlier try
// whose file a later try of the same save has completed.
void DropLeftIntentsFor(const std::filesystem::path& file);

}  // namespace tavrin::database
