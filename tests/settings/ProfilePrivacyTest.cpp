// What the profile and the folder readers leave for other local users to see.

#include "app/settings/Settings.h"
#include "platform/paths/Paths.h"
#include "tests/paths/TempProfile.h"
#include "tests/settings/SettingsTestSupport.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

mode_t Mode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A folder text of the profile, for the reader to read.
QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

TEST_F(SettingsTest, EveryPlainPasswordIsStoredProtectedAtOnce) {
  const char* names[] = {"Linkman07 Password", "AWS Cognito Password", "FTP Download Password", "Net DSN Password"};
  for (const char* name : names) SetRaw(name, QStringLiteral("plain-%1").arg(QLatin1String(name)));
  SetRaw("Linkman08 Password", QString());
  ASSERT_GE(RawFileBytes().indexOf("plain-"), 0);

  EXPECT_EQ(tavrin::settings::ProtectStoredPasswords(), 4);

  EXPECT_LT(RawFileBytes().indexOf("plain-"), 0) << RawFileBytes().toStdString();
  for (const char* name : names) EXPECT_EQ(RawValue(name).typeId(), QMetaType::QByteArray) << name;
  // Still the same passwords when their readers run.
  QString password;
  GetNetDsnPasswordSetting(password);
  EXPECT_EQ(password, "plain-Net DSN Password");
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_EQ(v[1], "plain-AWS Cognito Password");
  EXPECT_EQ(tavrin::settings::ProtectStoredPasswords(), 0) << "nothing left in the clear";
}

TEST_F(SettingsTest, SettingsFileIsPrivateUnderUmask022) {
  const mode_t previous = umask(022);
  const fs::path file = tavrin::settings::ProfileFileName().toStdString();
  fs::remove(file);
  tavrin::settings::WriteInt("Instrument No", 5);
  EXPECT_EQ(Mode(file), 0600u);
  // An older profile that others could read is narrowed.
  chmod(file.c_str(), 0644);
  tavrin::settings::WriteInt("Instrument No", 6);
  EXPECT_EQ(Mode(file), 0600u);
  umask(previous);
}

TEST_F(SettingsTest, FoldersTheReadersCreateArePrivateUnderUmask022) {
  const mode_t previous = umask(022);
  const fs::path chosen = TempProfile::Current().Root() / "private-records" / "jpeg";
  SetJpegPathSetting(Text(chosen));
  QString value;
  GetJpegPathSetting(value);
  umask(previous);
  EXPECT_EQ(Mode(chosen.parent_path()), 0700u);
  EXPECT_EQ(Mode(chosen), 0700u);
}

TEST_F(SettingsTest, RelativeFolderReadsAsNotSet) {
  const struct {
    const char* name;
    void (*read)(QString&);
    fs::path (*fallback)();
  } folders[] = {{"Data Path", GetDataPathSetting, tavrin::paths::DataFolder},
                 {"Pdf Path", GetPdfPathSetting, tavrin::paths::PdfFolder},
                 {"Jpeg Path", GetJpegPathSetting, tavrin::paths::JpegFolder}};
  for (const auto& folder : folders) {
    for (const char* relative : {"records", "./TavrinData", "../elsewhere", "c:TavrinData"}) {
      SetRaw(folder.name, QString::fromLatin1(relative));
      QString value;
      folder.read(value);
      EXPECT_EQ(value, Text(folder.fallback())) << folder.name << " = " << relative;
    }
  }
  EXPECT_FALSE(fs::exists("records"));
}
