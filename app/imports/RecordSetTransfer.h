#pragma once
// Record sets: stored records moved out into a folder with an export.ini that
// carries each record's database row (one section per record file name), and
// such a folder brought back in.

#include "app/imports/ImportRows.h"
#include "app/imports/PrivateProfile.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* kRecordSetIniName = "export.ini";

// Writes the 23 keys of one row into a section of the profile (in memory).
void WriteRecordIniSection(const tavrin::database::CECGFileRS& row, PrivateProfile& ini, const std::string& section);

// Fills a row's columns from the section of that record file name (missing
// values: zeros, empty texts, the current time); the path is the caller's.
void FillRowFromSection(const PrivateProfile& ini, const std::string& section, tavrin::database::CECGFileRS& row);

struct RecordSetExport {
  bool iniFailed = false;          // export.ini could not be made or written: nothing moved
  std::vector<int> exportedRows;   // list rows whose record left the database, in the given order
  QStringList notMoved;            // stored locations that stayed where they were
};

// Moves the checked records (list row, stored location) into the folder,
// never over a file already there; a record whose file cannot be moved keeps
// its row and gets no section.
RecordSetExport ExportRecords(const std::vector<std::pair<int, QString>>& checked, const std::filesystem::path& folder);

struct RecordSetImport {
  int imported = 0;
  QStringList notImported;  // one NotImportedEntry (name and why) per file refused
};

// Imports every "*.tavrin" entry of the folder that is a regular file (not
// a link) with a plain name and a whole record, as a record of the records
// folder with its section's row. It replaces a record only when that is
// the same examination coming back: the oldest row holding the bare name
// with the section's patient ID and examination time; any other record of
// that name is kept, and the set's record takes the next free name.
RecordSetImport ImportRecords(const std::filesystem::path& folder, const ListRowSink& addRow);
