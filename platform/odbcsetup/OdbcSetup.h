#pragma once
// Data-source set-up for the SQLite ODBC driver, reached through the ODBC
// installer. The driver ships no setup routine of its own on Linux, so this
// library supplies one (ConfigDSN, exported by the module named in the
// driver's Setup= line) and the same work as plain calls for the program.
//
// Callers describe a data source with the attributes of the Access driver
// (DSN, DESCRIPTION, DBQ, DEFAULTDIR, DRIVERID, FIL); they become the SQLite
// driver's own entries: Database = DEFAULTDIR joined with DBQ, and NoCreat=1,
// so that a missing database file is an error and never a new empty database.
// A password (PWD) is never written into the data-source file.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::odbcsetup {

struct Attribute {
  std::string keyword;
  std::string value;
};

// "KEY=value\0KEY=value\0\0" -> pairs, in order. A pair without '=' has an empty value.
std::vector<Attribute> ParseAttributeList(const char* list);
// The reverse: each pair ended by a NUL, the list by one more NUL.
std::string BuildAttributeList(const std::vector<Attribute>& attributes);

// What a data source's section holds for the SQLite driver.
struct DataSourceEntries {
  std::string name;                 // the section, from DSN
  std::vector<Attribute> entries;   // Description, Database, NoCreat
  std::string error;                // non-empty when the attributes cannot describe a data source
};
// Keywords compare without regard to case. Unknown keywords are dropped.
DataSourceEntries TranslateAttributes(const std::vector<Attribute>& attributes);

// Carries out one installer request (ODBC_ADD_DSN, ODBC_CONFIG_DSN or
// ODBC_REMOVE_DSN) for the named driver in the installer's current
// configuration mode (user or system). On failure an installer error is
// posted (SQLInstallerError reads it) and false is returned.
bool ConfigureDataSource(unsigned short request, const char* driver, const char* attributes);

// Adds (or replaces) a user data source, whatever the configuration mode was;
// the mode is left as ODBC_BOTH_DSN, the installer's default.
bool AddUserDataSource(const char* driver, const std::vector<Attribute>& attributes);

// The user's data-source file the installer writes: $ODBCINI, or ~/.odbc.ini.
std::filesystem::path UserDataSourceFile();

// The Database entry of a user data source; empty when the data source or
// the entry is missing. The configuration mode is left as ODBC_BOTH_DSN.
std::string UserDataSourceDatabase(const char* dataSource);

// True when the driver has an entry with a Driver= line in odbcinst.ini.
bool IsDriverInstalled(const char* driver);

// The last installer error's text, empty when none is pending.
std::string LastInstallerError();

}  // namespace tavrin::odbcsetup
