#include "app/database/DataSource.h"

#include "app/database/Database.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/DatabaseMessages.h"
#include "app/database/SeedDatabase.h"
#include "app/settings/FolderSettings.h"
#include "platform/odbcsetup/OdbcSetup.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <odbcinst.h>

#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace tavrin::database {
namespace fs = std::filesystem;
namespace {

enum class Registration { Registered, NoMemory, Failed };

Registration Register(const fs::path& databaseFile) {
  // The data-source file is private like the settings: the installer keeps
  // the mode of a file that exists.
  paths::MakePrivateFile(odbcsetup::UserDataSourceFile());
  std::string list;
  try {
    // Access-style attributes (DBQ, DEFAULTDIR ...), the one form the setup
    // routine accepts; it turns them into the SQLite driver's own.
    const std::vector<odbcsetup::Attribute> attributes = {
        {"DSN", kDataSourceName},
        {"DESCRIPTION", kDataSourceName},
        {"DBQ", databaseFile.filename().string()},
        {"DEFAULTDIR", databaseFile.parent_path().string()},
        {"DRIVERID", "25"},
        {"FIL", "Ms Access"},
    };
    list = odbcsetup::BuildAttributeList(attributes);
    if (SQLConfigDataSource(nullptr, ODBC_ADD_DSN, kDriverName, list.c_str())) return Registration::Registered;
    // The driver's own Setup= module has no setup routine on Linux: write the
    // data source with the installer's calls instead.
    if (odbcsetup::IsDriverInstalled(kDriverName) && odbcsetup::AddUserDataSource(kDriverName, attributes))
      return Registration::Registered;
  } catch (const std::bad_alloc&) {
    return Registration::NoMemory;
  }
  const std::string reason = odbcsetup::LastInstallerError();
  if (!reason.empty()) qWarning("Data source \"%s\": %s", kDataSourceName, reason.c_str());
  return Registration::Failed;
}

}  // namespace

fs::path DefaultDatabaseFile() { return paths::UserDataFolder() / kDatabaseFileName; }

bool AddTavrinDataSource(const fs::path& databaseFile) {
  return Register(databaseFile) == Registration::Registered;
}

bool RegisterRecordDatabase(const fs::path& databaseFile, QString& reason) {
  if (!CheckRecordDatabaseFile(databaseFile, reason)) return false;
  if (AddTavrinDataSource(databaseFile)) return true;
  reason = QStringLiteral("The ODBC installer refused the data source: %1")
               .arg(QString::fromStdString(odbcsetup::LastInstallerError()));
  return false;
}

namespace {

// A lost or overwritten entry in the user's data-source file would leave the
// registered database unreachable.
void RestoreDataSource(const fs::path& databaseFile) {
  const std::string named = odbcsetup::UserDataSourceDatabase(kDataSourceName);
  if (!named.empty() && fs::path(named).lexically_normal() == databaseFile.lexically_normal()) return;
  QString reason;
  if (!RegisterRecordDatabase(databaseFile, reason))
    qWarning("The data source \"%s\" was not registered again: %s", kDataSourceName, qPrintable(reason));
}

}  // namespace

bool RegisterDataSource() {
  QString registeredPath;
  GetNetDsnPathSetting(registeredPath);
  if (!registeredPath.isEmpty()) {
    RestoreDataSource(registeredPath.toStdString());
    return true;
  }

  const fs::path file = DefaultDatabaseFile();
  QString error;
  bool needsSeed = false;
  if (!paths::EnsurePrivateFolder(file.parent_path())) {
    error = QStringLiteral("The folder %1 cannot be created").arg(QString::fromStdString(file.parent_path().string()));
  } else if (CreatePrivateDatabaseFile(file, needsSeed, error)) {
    const Registration registration = Register(file);
    if (registration == Registration::NoMemory) {
      ShowDatabaseMessage(QStringLiteral("Failed to allocate memory while configing DSN!"));
      return false;
    }
    if (registration == Registration::Failed) {
      error = QStringLiteral("The ODBC installer refused the data source");
    } else if (needsSeed) {
      CDatabase db;
      if (!db.Open() || !SeedDatabase(db, error)) {
        if (error.isEmpty()) error = db.LastError();
      }
    }
  }
  if (!error.isEmpty()) {
    qWarning("Record database not set up: %s", qPrintable(error));
    ShowDatabaseMessage(QStringLiteral("Failed to register DSN"));
    return false;
  }
  SetNetDsnPathSetting(QString::fromStdString(file.string()));
  return true;
}

}  // namespace tavrin::database
