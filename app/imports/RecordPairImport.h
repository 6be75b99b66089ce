#pragma once
// A record that arrives as a pair: a record file under another name and an
// export.ini-style file whose section carries its row. It becomes a new
// record of the records folder, only when the record file is whole, and
// never over another record's file: it takes the first free name
// ("<base>.tavrin", "<base>-2.tavrin" ...), which the row stores.

#include "app/imports/ImportRows.h"

#include <QString>

#include <filesystem>
#include <string>

struct PairImport {
  bool stored = false;     // record file placed and its row stored
  std::string storedName;  // the record file's name in the records folder
  QString why;             // for the user when not stored
};

// section names the record ("<base>.tavrin", a plain file name) and its
// section in iniFile. When the row cannot be stored the placed file is taken
// back: nothing is left half-stored.
PairImport ImportRecordPair(const std::filesystem::path& recordFile, const std::filesystem::path& iniFile,
                            const std::string& section, const ListRowSink& addRow);
