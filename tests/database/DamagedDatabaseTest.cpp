// A database file that is missing, unreadable or damaged: the user is told,
// and neither the file nor any record file is replaced or lost.

#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/ECGFileRS.h"
#include "app/database/SchemaUpgrade.h"
#include "app/settings/FolderSettings.h"
#include "tests/common/CaseNames.h"
#include "tests/database/DatabaseTestSupport.h"

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tavrin::database;

namespace {

enum class Damage { Missing, Unreadable, Corrupted, Truncated, Empty, ForeignDatabase };

void Apply(Damage damage, const fs::path& file) {
  switch (damage) {
    case Damage::Missing:
      fs::remove(file);
      break;
    case Damage::Unreadable:
      if (geteuid() != 0) {
        chmod(file.c_str(), 0);
      } else {  // permissions do not stop root: a folder in its place does
        fs::remove(file);
        fs::create_directory(file);
      }
      break;
    case Damage::Corrupted: {
      std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
      const std::string garbage(4096, '\x5A');
      stream.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
      break;
    }
    case Damage::Truncated:
      fs::resize_file(file, 1000);
      break;
    case Damage::Empty:
      fs::resize_file(file, 0);
      break;
    case Damage::ForeignDatabase: {
      // A sound database of another program: none of the record tables.
      CDatabase db;
      ASSERT_TRUE(db.Open());
      for (const char* table : kRecordTables)
        ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)))) << table;
      ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)")));
      break;
    }
  }
}

// Each test starts from a fresh database, whatever the one before did to its file.
void StartFromFreshDatabase() {
  std::error_code error;
  fs::remove_all(DefaultDatabaseFile(), error);
  SetNetDsnPathSetting(QString());
}

class DamagedDatabase : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override { StartFromFreshDatabase(); }
};

}  // namespace

TEST_P(DamagedDatabase, IsReportedAtStartAndNothingIsReplacedOrLost) {
  ASSERT_TRUE(RegisterDataSource());
  QString path;
  GetNetDsnPathSetting(path);
  const fs::path file = path.toStdString();
  {
    CECGFileRS rs;
    ASSERT_TRUE(rs.Open());
    ASSERT_TRUE(rs.AddNew());
    rs.m_ecg_file_path = "001-20240305091530.tavrin";
    ASSERT_TRUE(rs.Update());
  }
  const fs::path recordFile = TempProfile::Current().Home() / "TavrinData" / "001-20240305091530.tavrin";
  fs::create_directories(recordFile.parent_path());
  std::ofstream(recordFile, std::ios::binary) << std::string(1234, 'p');

  Apply(GetParam(), file);
  const bool existedAfterDamage = fs::exists(file);
  const std::string damagedBytes = fs::is_regular_file(file) ? ReadFileText(file) : std::string();

  MessageCapture capture;
  EXPECT_TRUE(RegisterDataSource());  // registered before: nothing to do
  UpgradeDatabase();

  ASSERT_EQ(capture.messages.size(), 1);
  EXPECT_FALSE(capture.messages[0].trimmed().isEmpty());
  EXPECT_TRUE(capture.messages[0].contains(path)) << capture.messages[0].toStdString();
  if (GetParam() == Damage::Missing) {
    EXPECT_TRUE(capture.messages[0].contains(QStringLiteral("見つかりません")));
  }
  if (GetParam() == Damage::Unreadable) {
    EXPECT_TRUE(capture.messages[0].contains(QStringLiteral("読み書きする権限がありません")));
  }
  // The record manager's choice of a database file runs the same check.
  QString choiceMessage;
  EXPECT_FALSE(CheckRecordDatabaseFile(file, choiceMessage));
  EXPECT_TRUE(choiceMessage.contains(path)) << choiceMessage.toStdString();
  EXPECT_FALSE(capture.messages[0].contains("31827"));

  CECGFileRS rs;
  EXPECT_FALSE(rs.Open());
  EXPECT_FALSE(rs.LastError().isEmpty());

  // No silent new database, no rewrite of the damaged one, the record file intact.
  EXPECT_EQ(fs::exists(file), existedAfterDamage);
  if (fs::is_regular_file(file)) {
    EXPECT_EQ(ReadFileText(file), damagedBytes);
  }
  EXPECT_EQ(ReadFileText(recordFile), std::string(1234, 'p'));
  QString pathAfter;
  GetNetDsnPathSetting(pathAfter);
  EXPECT_EQ(pathAfter, path);
  if (GetParam() == Damage::Unreadable) chmod(file.c_str(), 0600);
}

namespace {
std::string CaseName(Damage damage) {
  switch (damage) {
    case Damage::Missing: return "Missing";
    case Damage::Unreadable: return "Unreadable";
    case Damage::Corrupted: return "Corrupted";
    case Damage::Truncated: return "Truncated";
    case Damage::Empty: return "Empty";
    case Damage::ForeignDatabase: return "ForeignDatabase";
  }
  return "Unknown";
}
TESTKIT_PRINT_CASES_BY_NAME(Damage)
}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedDatabase,
                         ::testing::Values(Damage::Missing, Damage::Unreadable, Damage::Corrupted, Damage::Truncated,
                                           Damage::Empty, Damage::ForeignDatabase),
                         testkit::CaseNames());

TEST(DamagedDatabaseSetting, APasswordThatWouldBreakTheConnectStringIsRefusedWithoutShowingIt) {
  StartFromFreshDatabase();
  ASSERT_TRUE(RegisterDataSource());
  ASSERT_TRUE(SetNetDsnPasswordSetting("x;Database=/tmp/other.db"));
  CDatabase db;
  EXPECT_FALSE(db.Open());
  EXPECT_FALSE(db.LastError().contains("other.db"));
  ASSERT_TRUE(SetNetDsnPasswordSetting("31827"));
  EXPECT_TRUE(db.Open()) << db.LastError().toStdString();
}

TEST(RecordDatabaseCheck, AWholeDatabaseFilePassesAndNothingIsCreatedForAMissingOne) {
  StartFromFreshDatabase();
  ASSERT_TRUE(RegisterDataSource());
  QString path;
  GetNetDsnPathSetting(path);
  QString message;
  EXPECT_TRUE(CheckRecordDatabase(message)) << message.toStdString();
  EXPECT_TRUE(CheckRecordDatabaseFile(path.toStdString(), message)) << message.toStdString();
  const fs::path missing = TempProfile::Current().Root() / "no-such.mdb";
  EXPECT_FALSE(CheckRecordDatabaseFile(missing, message));
  EXPECT_TRUE(message.contains(QStringLiteral("見つかりません"))) << message.toStdString();
  EXPECT_FALSE(fs::exists(missing));
}
