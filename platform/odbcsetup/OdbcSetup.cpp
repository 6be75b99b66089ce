#include "platform/odbcsetup/OdbcSetup.h"

#include <sqlext.h>
#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tavrin::odbcsetup {
namespace {

bool SameKeyword(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const std::string* Find(const std::vector<Attribute>& attributes, const char* keyword) {
  for (const Attribute& attribute : attributes)
    if (SameKeyword(attribute.keyword, keyword)) return &attribute.value;
  return nullptr;
}

// A line break would start a new line of the INI file, a bracket a new section.
bool SafeIniText(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos;
}

bool SafeSectionName(const std::string& name) {
  return !name.empty() && name.find_first_of("[]=\r\n") == std::string::npos &&
         name.size() <= SQL_MAX_DSN_LENGTH;
}

}  // namespace

std::vector<Attribute> ParseAttributeList(const char* list) {
  std::vector<Attribute> attributes;
  if (list == nullptr) return attributes;
  for (const char* pair = list; *pair != '\0'; pair += std::strlen(pair) + 1) {
    const char* equals = std::strchr(pair, '=');
    if (equals == nullptr)
      attributes.push_back({pair, std::string()});
    else
      attributes.push_back({std::string(pair, equals), std::string(equals + 1)});
  }
  return attributes;
}

std::string BuildAttributeList(const std::vector<Attribute>& attributes) {
  std::string list;
  for (const Attribute& attribute : attributes) {
    list += attribute.keyword;
    list += '=';
    list += attribute.value;
    list += '\0';
  }
  list += '\0';
  return list;
}

DataSourceEntries TranslateAttributes(const std::vector<Attribute>& attributes) {
  DataSourceEntries result;
  const std::string* dsn = Find(attributes, "DSN");
  if (dsn == nullptr || !SafeSectionName(*dsn)) {
    result.error = "The data source needs a name without brackets, '=' or line breaks";
    return result;
  }
  result.name = *dsn;

  if (const std::string* description = Find(attributes, "DESCRIPTION")) {
    if (!SafeIniText(*description)) {
      result.error = "The description holds a line break";
      return result;
    }
    result.entries.push_back({"Description", *description});
  }

  // The SQLite driver reads only Database; a DBQ it would ignore and open an
  // empty, unnamed database instead.
  std::string database;
  if (const std::string* native = Find(attributes, "Database")) database = *native;
  if (const std::string* dbq = Find(attributes, "DBQ"); dbq != nullptr && !dbq->empty()) {
    const std::filesystem::path file(*dbq);
    const std::string* folder = Find(attributes, "DEFAULTDIR");
    if (file.is_absolute())
      database = file.lexically_normal().string();
    else if (folder != nullptr && std::filesystem::path(*folder).is_absolute())
      database = (std::filesystem::path(*folder) / file).lexically_normal().string();
    else {
      result.error = "The database file must be given with its full folder (DEFAULTDIR)";
      return result;
    }
  }
  if (database.empty() || !std::filesystem::path(database).is_absolute()) {
    result.error = "The data source needs the full path of its database file";
    return result;
  }
  if (!SafeIniText(database)) {
    result.error = "The database path holds a line break";
    return result;
  }
  result.entries.push_back({"Database", database});
  result.entries.push_back({"NoCreat", "1"});
  return result;
}

std::filesystem::path UserDataSourceFile() {
  if (const char* named = std::getenv("ODBCINI"); named != nullptr && *named != '\0') return named;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".odbc.ini";
}

std::string UserDataSourceDatabase(const char* dataSource) {
  char database[FILENAME_MAX + 1] = {};
  SQLSetConfigMode(ODBC_USER_DSN);
  const int length = SQLGetPrivateProfileString(dataSource, "Database", "", database, sizeof(database), "odbc.ini");
  SQLSetConfigMode(ODBC_BOTH_DSN);
  return length > 0 ? std::string(database) : std::string();
}

bool IsDriverInstalled(const char* driver) {
  if (driver == nullptr || *driver == '\0') return false;
  char library[FILENAME_MAX + 1] = {};
  const int length =
      SQLGetPrivateProfileString(driver, "Driver", "", library, sizeof(library), "ODBCINST.INI");
  return length > 0 && library[0] != '\0';
}

bool ConfigureDataSource(unsigned short request, const char* driver, const char* attributes) {
  const std::vector<Attribute> pairs = ParseAttributeList(attributes);
  if (request == ODBC_REMOVE_DSN) {
    const std::string* dsn = Find(pairs, "DSN");
    if (dsn == nullptr || !SafeSectionName(*dsn)) {
      SQLPostInstallerError(ODBC_ERROR_INVALID_DSN, "No data source name to remove");
      return false;
    }
    if (!SQLRemoveDSNFromIni(dsn->c_str())) {
      SQLPostInstallerError(ODBC_ERROR_REQUEST_FAILED, "The data source could not be removed");
      return false;
    }
    return true;
  }
  if (request != ODBC_ADD_DSN && request != ODBC_CONFIG_DSN) {
    SQLPostInstallerError(ODBC_ERROR_INVALID_REQUEST_TYPE, "Unknown data-source request");
    return false;
  }

  const DataSourceEntries translated = TranslateAttributes(pairs);
  if (!translated.error.empty()) {
    SQLPostInstallerError(ODBC_ERROR_INVALID_KEYWORD_VALUE, translated.error.c_str());
    return false;
  }
  if (!IsDriverInstalled(driver)) {
    SQLPostInstallerError(ODBC_ERROR_INVALID_NAME, "The ODBC driver is not installed");
    return false;
  }
  // Adding replaces a section of the same name whole, so no stale entry survives.
  if (request == ODBC_ADD_DSN && !SQLWriteDSNToIni(translated.name.c_str(), driver)) {
    SQLPostInstallerError(ODBC_ERROR_REQUEST_FAILED, "The data source could not be written");
    return false;
  }
  for (const Attribute& entry : translated.entries) {
    if (!SQLWritePrivateProfileString(translated.name.c_str(), entry.keyword.c_str(),
                                      entry.value.c_str(), "odbc.ini")) {
      SQLPostInstallerError(ODBC_ERROR_REQUEST_FAILED, "The data source could not be written");
      return false;
    }
  }
  return true;
}

bool AddUserDataSource(const char* driver, const std::vector<Attribute>& attributes) {
  const std::string list = BuildAttributeList(attributes);
  SQLSetConfigMode(ODBC_USER_DSN);
  const bool added = ConfigureDataSource(ODBC_ADD_DSN, driver, list.c_str());
  // Every installer call clears the pending errors: keep the reason across
  // the mode's restoring.
  DWORD code = ODBC_ERROR_GENERAL_ERR;
  char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
  WORD length = 0;
  const bool haveReason = !added && SQL_SUCCEEDED(SQLInstallerError(1, &code, message, sizeof(message), &length));
  SQLSetConfigMode(ODBC_BOTH_DSN);
  if (haveReason) SQLPostInstallerError(code, message);
  return added;
}

std::string LastInstallerError() {
  DWORD code = 0;
  char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
  WORD length = 0;
  std::string text;
  for (WORD index = 1; index <= 8; ++index) {
    const SQLRETURN result = SQLInstallerError(index, &code, message, sizeof(message), &length);
    if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO) break;
    if (!text.empty()) text += "; ";
    text += message;
  }
  return text;
}

}  // namespace tavrin::odbcsetup
