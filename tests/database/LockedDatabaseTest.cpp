// A record database that another program holds locked (another workstation
// in a long write): the file is sound, so the user is told it is in use and
// to try again, never to move the file back or choose another one.

#include "app/database/DataSource.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/SchemaUpgrade.h"
#include "app/settings/FolderSettings.h"
#include "tests/database/DatabaseTestSupport.h"

using namespace tavrin::database;

namespace {

const QString kInUse = QStringLiteral("他のプログラムが使用中");
const QString kMoveBack = QStringLiteral("元の場所に戻して");

}  // namespace

TEST(LockedDatabase, TheStartUpCheckNamesTheLockInsteadOfAdvisingAMove) {
  ASSERT_TRUE(RegisterDataSource());
  QString path;
  GetNetDsnPathSetting(path);
  const std::string bytesBefore = ReadFileText(path.toStdString());
  {
    HeldDatabaseLock lock;
    ASSERT_TRUE(lock.Held());
    MessageCapture capture;
    UpgradeDatabase();
    ASSERT_EQ(capture.messages.size(), 1);
    const QString& message = capture.messages[0];
    EXPECT_TRUE(message.contains(kInUse)) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_FALSE(message.contains(kMoveBack)) << message.toStdString();

    // The record manager's choice of that file says the same.
    QString choice;
    EXPECT_FALSE(CheckRecordDatabaseFile(path.toStdString(), choice));
    EXPECT_TRUE(choice.contains(kInUse)) << choice.toStdString();
    EXPECT_FALSE(choice.contains(kMoveBack)) << choice.toStdString();
  }
  // Once the other program is done, the same file passes untouched.
  QString message;
  EXPECT_TRUE(CheckRecordDatabase(message)) << message.toStdString();
  EXPECT_EQ(ReadFileText(path.toStdString()), bytesBefore);
}

TEST(LockedDatabase, AFileThatIsNotThereStillAdvisesMovingItBack) {
  QString message;
  EXPECT_FALSE(CheckRecordDatabaseFile(TempProfile::Current().Root() / "moved-away.mdb", message));
  EXPECT_TRUE(message.contains(kMoveBack)) << message.toStdString();
  EXPECT_FALSE(message.contains(kInUse)) << message.toStdString();
}
