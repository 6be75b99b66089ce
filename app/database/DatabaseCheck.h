#pragma once
// The check that a file is a record database: it opens as a database and
// holds the record tables. A file that exists but lacks them (empty, or
// another program's database) would only show as an empty statement panel
// and failing saves; it is reported like a damaged one.

#include <QString>

#include <filesystem>

class QSqlDatabase;

namespace tavrin::database {

class CDatabase;

// The tables every record database holds.
inline constexpr const char* kRecordTables[] = {"ecg_file", "ecg_file_english", "ecg_result_japanese",
                                                "term_template"};

// The record tables the open connection lacks, comma separated; empty when all are there.
QString MissingRecordTables(const QSqlDatabase& connection);

// The start-up check, on the data source: false with the message for the user
// (what is wrong, then the file), the same text for a file that does not open
// and for one without the record tables.
bool CheckRecordDatabase(QString& message);

// The same check on a database file that is not (yet) behind the data source:
// the record manager's choice of a database file runs it before it registers
// the file. A missing file fails; nothing is created.
bool CheckRecordDatabaseFile(const std::filesystem::path& file, QString& message);

// The user's message for a failed check, in Japanese: that the database
// cannot be used, what the file shows, what to do, then the driver's reason.
// A database another program holds locked is named as in use, with the
// advice to try again: the file itself is sound and stays where it is.
QString RecordDatabaseFailureText(const QString& reason, const QString& file);

// Whether the driver's text says another connection holds the database's
// lock (another workstation in a long write): a later try works.
bool NamesDatabaseLock(const QString& reason);

}  // namespace tavrin::database
