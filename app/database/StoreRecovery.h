#pragma once
// The start-up's completion of stores a kill cut short (StoreJournal.h).
// For each entry no running store holds:
//   - a new record whose file has its name: its row is added when missing
//     (the record kept whole); whose file did not get there: the staged
//     file goes;
//   - a replacing record whose file has its name: the replaced rows go;
//     whose file did not get there: the new row and the staged file go, and
//     the old record keeps its file and rows.
// An entry whose rows cannot be reached now (the database locked or gone)
// stays for the next start.

namespace tavrin::database {

class CDatabase;

struct StoreRecoveryCounts {
  int completed = 0;  // the new record stands with its row
  int undone = 0;     // the old state stands
  int left = 0;       // kept for the next start
};

StoreRecoveryCounts RecoverInterruptedStores(CDatabase* database = nullptr);

}  // namespace tavrin::database
