#pragma once
// The user data source "Tavrin" behind every recordset: its registration at
// the first start, and the database file it names.
//
// The database is a SQLite file reached through unixODBC and the SQLite ODBC
// driver. It lives in the per-user data folder (mode 0700), is private to the
// user (mode 0600), and is created from the seed SQL the first time the data
// source is registered. The data source carries NoCreat=1, so a missing file
// is an error and never a silent new database.

#include <QString>

#include <filesystem>

namespace tavrin::database {

inline constexpr char kDataSourceName[] = "Tavrin";
// The ODBC driver of the data source, as odbcinst.ini names it.
inline constexpr char kDriverName[] = "SQLite3";
inline constexpr char kDatabaseFileName[] = "Tavrin.mdb";
// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 2000;

// When "Net DSN path" is empty (the first start): creates the database file
// from the seed SQL unless it exists already (an existing file is kept as it
// is), registers the data source for it and stores its path in "Net DSN path".
// On failure it shows "Failed to register DSN" and returns false; "Net DSN
// path" then stays empty.
// When "Net DSN path" is set it returns true. If the data source is missing
// from the user's data-source file or names another database, and the file
// of "Net DSN path" is a record database, the data source is registered for
// it again; otherwise the data source is left alone (a database that cannot
// be reached is reported by the start-up's check).
bool RegisterDataSource();

// Registers (or re-registers) the user data source for an existing database
// file, through the ODBC installer. False when the driver is missing or the
// data source cannot be written.
bool AddTavrinDataSource(const std::filesystem::path& databaseFile);

// The record manager's database choice and the start-up's repair: the file
// must pass the record-database check before the data source is pointed at
// it. False with the reason when it fails or cannot be registered.
bool RegisterRecordDatabase(const std::filesystem::path& databaseFile, QString& reason);

// The per-user database file the first start creates.
std::filesystem::path DefaultDatabaseFile();

}  // namespace tavrin::database
