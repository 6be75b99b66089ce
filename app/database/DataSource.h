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
// When "Net DSN path" is set it returns true at once. On failure it shows
// "Failed to register DSN" and returns false; "Net DSN path" then stays empty.
bool RegisterDataSource();

// Registers (or re-registers) the user data source for an existing database
// file, through the ODBC installer. The record manager's database choice uses
// it. False when the driver is missing or the data source cannot be written.
bool AddTavrinDataSource(const std::filesystem::path& databaseFile);

// The per-user database file the first start creates.
std::filesystem::path DefaultDatabaseFile();

}  // namespace tavrin::database
