#pragma once
// The seed database: the tables and statement rows a new database file gets,
// from the SQL kept in the program's resources (resources/database/seed.sql).

#include <QString>
#include <QStringList>

#include <filesystem>

namespace tavrin::database {

class CDatabase;

// The seed SQL split into its statements (each ends with ';' at a line end;
// lines starting with "--" outside a statement are comments).
QStringList SeedStatements();

// Creates the file (mode 0600) when it is missing. Sets `empty` when the file
// holds nothing yet, so that it still needs the seed. False when the path
// cannot be a private database file of this user.
bool CreatePrivateDatabaseFile(const std::filesystem::path& file, bool& empty, QString& error);

// Runs the seed in one transaction on an open, empty database: all or nothing.
bool SeedDatabase(CDatabase& db, QString& error);

}  // namespace tavrin::database
