#pragma once
// Each test process gets its own profile (HOME, XDG_* folders) and its own
// ODBC configuration: ODBCSYSINI names a folder with an odbcinst.ini of its
// own, ODBCINI the user data-source file. Nothing touches the real ones.

#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/database/DatabaseMessages.h"
#include "tests/paths/TempProfile.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Which setup routine the SQLite3 driver's entry names.
enum class DriverSetup {
  SetupModule,     // our module, whose ConfigDSN does the work
  DriverOwnSetup,  // the driver's own library, which has no ConfigDSN
  NotInstalled,    // no SQLite3 driver at all
};

// The data source registered and its record table empty.
inline ::testing::AssertionResult EmptyRecordTable() {
  if (!tavrin::database::RegisterDataSource()) return ::testing::AssertionFailure() << "no data source";
  tavrin::database::CDatabase db;
  if (!db.Open()) return ::testing::AssertionFailure() << "the record database does not open";
  if (!db.ExecuteSQL("DELETE FROM ecg_file")) return ::testing::AssertionFailure() << "ecg_file was not emptied";
  return ::testing::AssertionSuccess();
}

inline std::filesystem::path OdbcFolder() { return TempProfile::Current().Root() / "odbc"; }
inline std::filesystem::path UserOdbcIni() { return OdbcFolder() / "user.odbc.ini"; }

inline void WriteDriverIni(DriverSetup setup) {
  std::filesystem::create_directories(OdbcFolder());
  std::ofstream ini(OdbcFolder() / "odbcinst.ini", std::ios::trunc);
  if (setup == DriverSetup::NotInstalled) return;
  ini << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << SQLITE3_ODBC_DRIVER << "\nSetup="
      << (setup == DriverSetup::SetupModule ? TAVRIN_ODBCSETUP_MODULE : SQLITE3_ODBC_DRIVER) << "\n";
}

inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Points the driver manager at this test program's own ODBC configuration
// (call first: the driver manager remembers its folders from its first use).
inline void UseTestOdbcConfiguration() {
  WriteDriverIni(DriverSetup::SetupModule);
  setenv("ODBCSYSINI", OdbcFolder().c_str(), 1);
  setenv("ODBCINI", UserOdbcIni().c_str(), 1);
}

// The main of a widget test program on the record database: its own profile
// and ODBC configuration first, then an offscreen application.
#define TAVRIN_ODBC_WIDGETS_TEST_MAIN()             \
  int main(int argc, char** argv) {                 \
    TempProfile profile;                            \
    UseTestOdbcConfiguration();                     \
    qputenv("QT_QPA_PLATFORM", "offscreen");        \
    QApplication application(argc, argv);           \
    ::testing::InitGoogleTest(&argc, argv);         \
    return RUN_ALL_TESTS();                         \
  }

// Collects what the database shows the user.
class MessageCapture {
 public:
  MessageCapture() {
    tavrin::database::SetDatabaseMessageSink([this](const QString& text) { messages << text; });
  }
  ~MessageCapture() { tavrin::database::SetDatabaseMessageSink({}); }
  QStringList messages;
};

// While it lives, another connection holds the record database in a write
// transaction that keeps every other connection out (as another workstation's
// long write does): their statements wait for the lock, then fail.
class HeldDatabaseLock {
 public:
  HeldDatabaseLock() { held_ = holder_.Open() && holder_.ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE")); }
  ~HeldDatabaseLock() {
    if (held_) holder_.ExecuteSQL(QStringLiteral("ROLLBACK"));
  }
  HeldDatabaseLock(const HeldDatabaseLock&) = delete;
  HeldDatabaseLock& operator=(const HeldDatabaseLock&) = delete;
  bool Held() const { return held_; }

 private:
  tavrin::database::CDatabase holder_;
  bool held_ = false;
};

// One value of a query through the data source, as any other program would read it.
inline QVariant QueryValue(const QString& sql, const QVariantList& values = {}) {
  tavrin::database::CDatabase db;
  if (!db.Open()) return QVariant();
  QSqlQuery query(db.Connection());
  query.prepare(sql);
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec() || !query.next()) return QVariant();
  return query.value(0);
}
