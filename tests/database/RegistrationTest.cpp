// The first start's registration of the data source and its database file.

#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "tests/database/DatabaseTestSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tavrin::database;

namespace {

QString NetDsnPath() {
  QString path;
  GetNetDsnPathSetting(path);
  return path;
}

// The user data sources as the driver manager lists them.
QStringList ListedDataSources() {
  QStringList names;
  SQLHENV env = SQL_NULL_HENV;
  if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) return names;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[256];
  SQLCHAR description[256];
  SQLSMALLINT nameLength = 0;
  SQLSMALLINT descriptionLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST_USER;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof(name), &nameLength, description,
                                      sizeof(description), &descriptionLength))) {
    names << QString::fromUtf8(reinterpret_cast<const char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return names;
}

int FileMode(const fs::path& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) return -1;
  return status.st_mode & 07777;
}

}  // namespace

TEST(Registration, FirstStartCreatesThePrivateDatabaseAndRegistersTheUserDataSource) {
  MessageCapture capture;
  ASSERT_TRUE(NetDsnPath().isEmpty());

  ASSERT_TRUE(RegisterDataSource());

  const fs::path file = tavrin::paths::UserDataFolder() / "Tavrin.mdb";
  EXPECT_EQ(NetDsnPath().toStdString(), file.string());
  EXPECT_EQ(FileMode(file), 0600);
  EXPECT_EQ(FileMode(file.parent_path()), 0700);
  EXPECT_TRUE(capture.messages.isEmpty());

  EXPECT_TRUE(ListedDataSources().contains("Tavrin"));
  const std::string ini = ReadFileText(UserOdbcIni());
  EXPECT_NE(ini.find("[Tavrin]"), std::string::npos);
  EXPECT_NE(ini.find("Driver=SQLite3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Database=" + file.string()), std::string::npos) << ini;
  EXPECT_NE(ini.find("NoCreat=1"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("DBQ"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("PWD"), std::string::npos) << ini;

  // The four tables are there, with the statement rows.
  for (const char* table : {"ecg_file", "ecg_file_english", "ecg_result_japanese", "term_template"})
    EXPECT_EQ(QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toInt(), 1)
        << table;
  EXPECT_GT(QueryValue("SELECT count(*) FROM ecg_result_japanese").toInt(), 100);
}

TEST(Registration, SecondStartChangesNothingAndAsksNoInstaller) {
  ASSERT_TRUE(RegisterDataSource());
  const fs::path file = NetDsnPath().toStdString();
  const std::string iniBefore = ReadFileText(UserOdbcIni());
  const std::string databaseBefore = ReadFileText(file);

  // With no driver left to ask, only a registration that asks nobody can succeed.
  WriteDriverIni(DriverSetup::NotInstalled);
  MessageCapture capture;
  EXPECT_TRUE(RegisterDataSource());

  EXPECT_EQ(ReadFileText(UserOdbcIni()), iniBefore);
  EXPECT_EQ(ReadFileText(file), databaseBefore);
  EXPECT_TRUE(capture.messages.isEmpty());
}

TEST(Registration, WorksWhenTheDriversOwnSetupLibraryHasNoSetupRoutine) {
  WriteDriverIni(DriverSetup::DriverOwnSetup);
  ASSERT_TRUE(RegisterDataSource());
  EXPECT_TRUE(ListedDataSources().contains("Tavrin"));
  CDatabase db;
  EXPECT_TRUE(db.Open()) << db.LastError().toStdString();
}

TEST(Registration, WithoutTheDriverFailsWithItsMessageAndLeavesTheSettingEmpty) {
  WriteDriverIni(DriverSetup::NotInstalled);
  MessageCapture capture;

  EXPECT_FALSE(RegisterDataSource());

  EXPECT_EQ(capture.messages, QStringList{"Failed to register DSN"});
  EXPECT_TRUE(NetDsnPath().isEmpty());
  EXPECT_FALSE(ListedDataSources().contains("Tavrin"));

  // The next start tries again, and succeeds once the driver is there.
  WriteDriverIni(DriverSetup::SetupModule);
  EXPECT_TRUE(RegisterDataSource());
  EXPECT_GT(QueryValue("SELECT count(*) FROM ecg_result_japanese").toInt(), 100);
}

TEST(Registration, KeepsADatabaseFileThatIsAlreadyThere) {
  // A profile that was reset while the records stayed: the file is used, not replaced.
  ASSERT_TRUE(RegisterDataSource());
  ASSERT_TRUE(QueryValue("SELECT count(*) FROM ecg_file").isValid());
  {
    CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_file (patient_name) VALUES (?)", {QString("山田 太郎")}));
  }
  SetNetDsnPathSetting(QString());

  ASSERT_TRUE(RegisterDataSource());

  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file").toString(), QString("山田 太郎"));
}

TEST(Registration, ADatabaseLeftEmptyByAnInterruptedFirstStartIsSeeded) {
  const fs::path file = tavrin::paths::UserDataFolder() / "Tavrin.mdb";
  fs::create_directories(file.parent_path());
  std::ofstream(file).close();

  ASSERT_TRUE(RegisterDataSource());

  EXPECT_GT(QueryValue("SELECT count(*) FROM ecg_result_japanese").toInt(), 100);
}

TEST(Registration, TheRecordManagersChoicePointsTheDataSourceAtAnotherFile) {
  ASSERT_TRUE(RegisterDataSource());
  const fs::path other = TempProfile::Current().Root() / "other place" / "Tavrin.mdb";
  fs::remove_all(other.parent_path());  // a copy left by an earlier run in this process
  fs::create_directories(other.parent_path());
  fs::copy_file(NetDsnPath().toStdString(), other);
  {
    CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL("INSERT INTO term_template (term_string) VALUES ('first file')"));
  }

  ASSERT_TRUE(AddTavrinDataSource(other));

  EXPECT_EQ(QueryValue("SELECT count(*) FROM term_template").toInt(), 0);
  const std::string ini = ReadFileText(UserOdbcIni());
  EXPECT_NE(ini.find("Database=" + other.string()), std::string::npos) << ini;
}

namespace {

// A start after an earlier one: the database holds a row and "Net DSN path" names it.
fs::path StartedDatabaseWithOneRecord() {
  std::error_code error;
  fs::remove_all(tavrin::paths::UserDataFolder() / "Tavrin.mdb", error);
  SetNetDsnPathSetting(QString());
  EXPECT_TRUE(RegisterDataSource());
  CDatabase db;
  EXPECT_TRUE(db.Open());
  EXPECT_TRUE(db.ExecuteSQL("INSERT INTO ecg_file (patient_name) VALUES (?)", {QString("残る 記録")}));
  return NetDsnPath().toStdString();
}

void WriteUserOdbcIni(const std::string& text) {
  std::ofstream ini(UserOdbcIni(), std::ios::trunc);
  ini << text;
}

}  // namespace

TEST(Registration, ALostOrRedirectedDataSourceIsRegisteredAgainForTheRecordedDatabase) {
  struct Case {
    const char* what;
    std::string ini;
  };
  const Case cases[] = {
      {"file emptied", ""},
      {"file removed", "-"},
      {"section of another data source only", "[Other]\nDriver=SQLite3\nDatabase=/tmp/other.db\n"},
      {"pointing elsewhere", "[Tavrin]\nDriver=SQLite3\nDatabase=/nowhere/Tavrin.mdb\nNoCreat=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = StartedDatabaseWithOneRecord();
    if (c.ini == "-")
      fs::remove(UserOdbcIni());
    else
      WriteUserOdbcIni(c.ini);
    MessageCapture capture;

    EXPECT_TRUE(RegisterDataSource());

    EXPECT_TRUE(capture.messages.isEmpty()) << capture.messages.join('\n').toStdString();
    const std::string ini = ReadFileText(UserOdbcIni());
    EXPECT_NE(ini.find("Database=" + file.string()), std::string::npos) << ini;
    EXPECT_NE(ini.find("NoCreat=1"), std::string::npos) << ini;
    EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file").toString(), QString("残る 記録"));
    EXPECT_EQ(NetDsnPath().toStdString(), file.string());
  }
}

TEST(Registration, ADataSourceIsNotPointedAtAFileThatIsNoRecordDatabase) {
  const fs::path file = StartedDatabaseWithOneRecord();
  WriteUserOdbcIni("");
  fs::remove(file);
  MessageCapture capture;

  EXPECT_TRUE(RegisterDataSource());

  EXPECT_EQ(ReadFileText(UserOdbcIni()).find("[Tavrin]"), std::string::npos) << "left alone";
  EXPECT_FALSE(fs::exists(file)) << "no new database in its place";
  EXPECT_EQ(NetDsnPath().toStdString(), file.string());
}

TEST(Registration, TheDataSourceFileIsPrivate) {
  struct Case {
    const char* what;
    int modeBefore;  // -1: no file yet
  };
  for (const Case c : {Case{"a new file", -1}, Case{"a file others could read", 0644}}) {
    SCOPED_TRACE(c.what);
    std::error_code error;
    fs::remove(UserOdbcIni(), error);
    if (c.modeBefore >= 0) {
      WriteUserOdbcIni("");
      chmod(UserOdbcIni().c_str(), static_cast<mode_t>(c.modeBefore));
    }
    StartedDatabaseWithOneRecord();
    EXPECT_NE(ReadFileText(UserOdbcIni()).find("[Tavrin]"), std::string::npos);
    EXPECT_EQ(FileMode(UserOdbcIni()), 0600);
  }
}
