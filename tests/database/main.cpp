#include "app/settings/SettingsStore.h"
#include "platform/paths/Paths.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QCoreApplication>
#include <QSettings>

#include <stdlib.h>

namespace {

// Every test starts as on a first start, whatever ran before it in the
// process: no stored setting, no database file, no registered data source and
// the driver listed with our setup module.
class FirstStartBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    QSettings settings(tavrin::settings::ProfileFileName(), QSettings::IniFormat);
    settings.clear();
    settings.sync();
    std::error_code error;
    std::filesystem::remove_all(tavrin::paths::UserDataFolder(), error);
    std::filesystem::remove_all(tavrin::paths::DataFolder(), error);
    WriteDriverIni(DriverSetup::SetupModule);
    std::ofstream(UserOdbcIni(), std::ios::trunc);
  }
};

}  // namespace

int main(int argc, char** argv) {
  TempProfile profile;
  UseTestOdbcConfiguration();
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FirstStartBeforeEachTest);
  return RUN_ALL_TESTS();
}
