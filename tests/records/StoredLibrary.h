#pragma once
// A record database of a few dozen stored records, each saved through the
// program's own save from a LUDB recording (synthetic ECG where the LUDB
// folder is missing), with patient data chosen to exercise the search.

#include "app/storage/ECGInfo.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <vector>

struct StoredEntry {
  CECGInfo record;                 // as saved
  std::filesystem::path file;      // the stored record file
  int32_t rowId = -1;
};

// The records folder the library saves into.
std::filesystem::path LibraryFolder();

// Empties ecg_file and the records folder, then saves the library's records.
// The entries are in the order they were saved.
const std::vector<StoredEntry>& RebuildLibrary();
// The library as it was last built, rebuilt when a test changed it.
const std::vector<StoredEntry>& Library();
// Marks the library as changed (a test deleted, edited or added rows).
void LibraryChanged();

// One record saved through the program's save; false when the save failed.
bool SaveThroughProgram(CECGInfo& record, const std::vector<int16_t>& frames, StoredEntry& entry);

// 10 s of 12 interleaved leads at 500/s: LUDB record number, or synthetic.
std::vector<int16_t> RecordingFrames(int number);

inline constexpr int kLibrarySize = 36;
