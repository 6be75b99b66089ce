#pragma once
// CSE sample files imported as analysed records: each file of at least 10 s
// is analysed at once and stored as a current-version record file in the
// records folder, named "<Instrument No>-<file's base name>.tavrin", with a
// row in ecg_file.

#include "app/imports/files/CseFile.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

enum class CseImport {
  Imported,
  TooShort,        // fewer than 5000 rows (or the file could not be read)
  NotAnalysed,     // the analysis could not start or found nothing
  FileNotWritten,  // the record file could not be written
  RowNotStored,    // the row could not be stored (the record file is taken back)
};

// Analyses the first 500 x (rows / 500) rows and stores the record and its
// row. When the store fails, storeFailure (if given) receives its own words.
CseImport ImportCseSamples(const std::filesystem::path& recordPath, const QString& patientName,
                           const std::vector<CseRow>& table, int rowCount, QString* storeFailure = nullptr);

// Imports the chosen files in order (".dat" read as binary, any other as
// text). The texts for the files that were not imported, one line each with
// the reason; empty when all were.
QStringList ImportCseFiles(const QStringList& paths);
