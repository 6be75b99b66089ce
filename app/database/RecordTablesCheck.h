#pragma once
// Whether a database file is a record database of this program: it opens
// through the SQLite ODBC driver and holds the record tables. Used before a
// chosen file replaces the one behind the data source, so that a wrong or
// broken file never becomes the program's database.

#include <QString>

#include <filesystem>

namespace tavrin::database {

// The tables every record database holds.
inline constexpr const char* kRecordTables[] = {"ecg_file", "ecg_file_english", "term_template",
                                                "ecg_result_japanese"};

// True when the file exists, opens as a database (without being created) and
// holds every record table. error tells why not.
bool RecordDatabaseFileUsable(const std::filesystem::path& file, QString& error);

}  // namespace tavrin::database
