// The store's special rules and the edge cases of its readers and writers.

#include "app/settings/Settings.h"
#include "platform/paths/Paths.h"
#include "platform/protect/Protect.h"
#include "tests/paths/TempProfile.h"
#include "tests/settings/SettingsTestSupport.h"

#include <sys/stat.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Linkman {
  QString ip = "untouched", user = "untouched", password = "untouched", certificate = "untouched",
          name = "untouched";
  int32_t port = -7, mode = -7;
  bool ssl = true;
  void Read(int32_t record, bool withName = true) {
    GetLinkmanSettings(record, ip, port, user, password, mode, ssl, certificate,
                       withName ? &name : nullptr);
  }
};

QString Folder(const fs::path& path) { return QString::fromStdString(path.string()); }

void ReplaceKeyWithAnotherUsersKey() {
  const fs::path key = tavrin::protect::KeyFilePath();
  fs::remove(key);
  std::ofstream out(key, std::ios::binary);
  for (int i = 0; i < 32; ++i) out.put(static_cast<char>(0xA5 ^ i));
  out.close();
  chmod(key.c_str(), 0600);
}

}  // namespace

TEST_F(SettingsTest, ProfileIsTheIniFileOfVestmoranTavrin) {
  EXPECT_EQ(tavrin::settings::ProfileFileName().toStdString(),
            (tavrin::paths::SettingsFolder() / "Tavrin.ini").string());
}

TEST_F(SettingsTest, EmptyInstrumentNoReadsDefaultAndStoresIt) {
  SetRaw("Instrument No", QString(""));
  QString value;
  GetInstrumentNoSetting(value);
  EXPECT_EQ(value, "001");
  EXPECT_EQ(RawValue("Instrument No").toString(), "001");
}

TEST_F(SettingsTest, EmptyNetDsnPathStaysEmptyAndNothingIsStored) {
  QString value = "x";
  GetNetDsnPathSetting(value);
  EXPECT_TRUE(value.isEmpty());
  EXPECT_FALSE(RawContains("Net DSN path"));
}

TEST_F(SettingsTest, NumbersAreReadWideAndNarrowed) {
  SetRaw("Display Gain", QString("4294967301"));  // 2^32 + 5 narrows to 5
  int32_t gain = 0;
  GetDisplayGainSetting(gain);
  EXPECT_EQ(gain, 5);
  SetRaw("Display Gain", QString("not a number"));
  GetDisplayGainSetting(gain);
  EXPECT_EQ(gain, 10);
  EXPECT_EQ(RawValue("Display Gain").toInt(), 10);
  // A colour with the top bit pattern of a large DWORD survives.
  SetEcgColorSettings(3, 0x00FFFFFF, 0, 0, 0, 0);
  int32_t scheme = 0;
  ColorRef background = 0, wave = 1, wide = 1, thin = 1, text = 1;
  GetEcgColorSettings(scheme, background, wave, wide, thin, text);
  EXPECT_EQ(background, 0x00FFFFFFu);
  EXPECT_EQ(wave, 0u);
}

TEST_F(SettingsTest, FtpValidStoredAsTwoReadsOff) {
  SetRaw("FTP Valid", 2);
  bool enabled = true, automatic = true;
  GetValidModeSettings(enabled, automatic, kUploadTargetFtp);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(RawValue("FTP Mode").toInt(), 0);  // missing switch stored as 0
}

TEST_F(SettingsTest, AnyTargetOtherThanZeroIsTheCloud) {
  SetValidModeSettings(true, true, 7);
  EXPECT_EQ(RawValue("AWS Valid").toInt(), 1);
  EXPECT_EQ(RawValue("AWS Mode").toInt(), 1);
  EXPECT_FALSE(RawContains("FTP Valid"));
}

TEST_F(SettingsTest, MissingTransferModeReadsPassiveAndStoresOne) {
  Linkman l;
  l.Read(1);
  EXPECT_EQ(l.mode, 0);
  EXPECT_EQ(RawValue("Linkman01Transfer Mode").toInt(), 1);
  l.Read(1);
  EXPECT_EQ(l.mode, 0);
  SetRaw("Linkman01Transfer Mode", 0);
  l.Read(1);
  EXPECT_EQ(l.mode, 1);  // active
  SetRaw("Linkman01Transfer Mode", 5);
  l.Read(1);
  EXPECT_EQ(l.mode, 0);
}

TEST_F(SettingsTest, MissingEnableSslReadsOffAndStoresZero) {
  Linkman l;
  l.Read(1);
  EXPECT_FALSE(l.ssl);
  EXPECT_EQ(RawValue("Linkman01Enable SSL").toInt(), 0);
}

TEST_F(SettingsTest, LinkmanAboveFiftyOnlyEmptiesTheName) {
  Linkman l;
  l.Read(51);
  EXPECT_TRUE(l.name.isEmpty());
  EXPECT_EQ(l.ip, "untouched");
  EXPECT_EQ(l.port, -7);
  EXPECT_EQ(l.mode, -7);
  EXPECT_TRUE(l.ssl);
  EXPECT_EQ(l.password, "untouched");
  Linkman negative;
  negative.Read(-1);
  EXPECT_EQ(negative.ip, "untouched");
  EXPECT_TRUE(SetLinkmanSettings(51, "host", 21, "u", "p", 0, false, "", "n"));
  EXPECT_FALSE(RawContains("Linkman51 IP"));
  EXPECT_TRUE(RawFileBytes().indexOf("Linkman51") < 0);
}

TEST_F(SettingsTest, LinkmanNameIsReadOnlyWhenAsked) {
  SetRaw("Linkman07 Name", QString("Clinic server"));
  Linkman l;
  l.Read(7, false);
  EXPECT_EQ(l.name, "untouched");
  l.Read(7, true);
  EXPECT_EQ(l.name, "Clinic server");
  EXPECT_EQ(l.port, 21);
}

TEST_F(SettingsTest, LinkmanWriterStoresEightValuesUnderRecordNames) {
  ASSERT_TRUE(SetLinkmanSettings(3, "ftp.example", 990, "tech", "pw", 1, true, "/etc/ca.pem", "Upload 3"));
  EXPECT_EQ(RawValue("Linkman03 Name").toString(), "Upload 3");
  EXPECT_EQ(RawValue("Linkman03 IP").toString(), "ftp.example");
  EXPECT_EQ(RawValue("Linkman03 User").toString(), "tech");
  EXPECT_EQ(RawValue("Linkman03 Port").toInt(), 990);
  EXPECT_EQ(RawValue("Linkman03Transfer Mode").toInt(), 0);  // active
  EXPECT_EQ(RawValue("Linkman03Enable SSL").toInt(), 1);
  EXPECT_EQ(RawValue("Linkman03SSL Certificate Path").toString(), "/etc/ca.pem");
  EXPECT_EQ(RawValue("Linkman03 Password").typeId(), QMetaType::QByteArray);
}

TEST_F(SettingsTest, OptionItemOutsideItsRangeLeavesTheTextUntouched) {
  SetOptionItemValueSetting(0, 0, "first");
  for (const auto& [field, entry] : {std::pair{0, 20}, {2, 0}, {-1, 0}, {0, -1}}) {
    QString text = "untouched";
    GetOptionItemValueSetting(field, entry, text);
    EXPECT_EQ(text, "untouched") << field << "," << entry;
    SetOptionItemValueSetting(field, entry, "written");
  }
  EXPECT_TRUE(RawFileBytes().indexOf("written") < 0);
  QString text;
  GetOptionItemValueSetting(0, 0, text);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(RawValue("OPTION0_ITEM0_VALUE").toString(), "first");
}

TEST_F(SettingsTest, LowerCaseDataPathDefaultIsReturnedAsTheDataFolderWhileTheProfileKeepsIt) {
  SetRaw("Data Path", QString("c:\\TavrinData"));
  QString value;
  GetDataPathSetting(value);
  EXPECT_EQ(value, Folder(tavrin::paths::DataFolder()));
  EXPECT_EQ(RawValue("Data Path").toString(), "c:\\TavrinData");
  EXPECT_TRUE(fs::is_directory(tavrin::paths::DataFolder()));

  // Any other Windows text is a relative path here: it reads as not set, and the profile keeps it.
  SetRaw("Data Path", QString("c:\\tavrindata"));
  GetDataPathSetting(value);
  EXPECT_EQ(value, Folder(tavrin::paths::DataFolder()));
  EXPECT_EQ(RawValue("Data Path").toString(), "c:\\tavrindata");

  SetRaw("Jpeg Path", QString("c:\\TavrinData\\Jpeg"));
  GetJpegPathSetting(value);
  EXPECT_EQ(value, Folder(tavrin::paths::JpegFolder()));
}

TEST_F(SettingsTest, FolderReadersCreateTheirFolders) {
  const fs::path chosen = TempProfile::Current().Root() / "records" / "deep" / "pdf";
  SetPdfPathSetting(Folder(chosen));
  QString value;
  GetPdfPathSetting(value);
  EXPECT_EQ(value, Folder(chosen));
  EXPECT_TRUE(fs::is_directory(chosen));
}

TEST_F(SettingsTest, EnsureDirectoryRefusesEmptyAndRelativePaths) {
  EXPECT_FALSE(EnsureDirectory(""));
  EXPECT_FALSE(EnsureDirectory("relative/folder"));
  EXPECT_FALSE(fs::exists("relative"));
  const fs::path deep = TempProfile::Current().Root() / "a" / "b" / "c";
  EXPECT_TRUE(EnsureDirectory(Folder(deep)));
  EXPECT_TRUE(EnsureDirectory(Folder(deep)));
  const fs::path file = TempProfile::Current().Root() / "plain-file";
  std::ofstream(file) << "x";
  EXPECT_FALSE(EnsureDirectory(Folder(file)));
}

TEST_F(SettingsTest, CloudWriterStoresDefaultsForEmptyIdentifiersButNotForUserOrPassword) {
  ASSERT_TRUE(SetAwsCognitoSettings("", "", "", "", "", "", ""));
  EXPECT_EQ(RawValue("AWS Cognito Region").toString(), "ap-northeast-1");
  EXPECT_EQ(RawValue("AWS Cognito ClientID").toString(), "k3n7q2w9x4z8r1m5t6y0p2b7d3");
  EXPECT_EQ(RawValue("AWS Bucket Name").toString(), "tavrin-records");
  EXPECT_EQ(RawValue("AWS Cognito UserID").toString(), "");
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_TRUE(v[0].isEmpty());
  EXPECT_TRUE(v[1].isEmpty());
}

TEST_F(SettingsTest, MissingRegionReadsDefaultAndNothingIsStored) {
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_EQ(v[2], "ap-northeast-1");
  EXPECT_FALSE(RawContains("AWS Cognito Region"));
  EXPECT_FALSE(RawContains("AWS Cognito Password"));
}

TEST_F(SettingsTest, EnabledUploadTargetsCombineTheFourSwitches) {
  struct Case {
    bool ftpValid, ftpMode, awsValid, awsMode;
    int32_t automaticOnly, any;
  } cases[] = {
      {false, false, false, false, 0, 0}, {true, false, true, true, 2, 3},
      {true, true, false, true, 1, 1},    {true, true, true, true, 3, 3},
      {false, true, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SetValidModeSettings(c.ftpValid, c.ftpMode, kUploadTargetFtp);
    SetValidModeSettings(c.awsValid, c.awsMode, kUploadTargetCloud);
    EXPECT_EQ(GetEnabledUploadTargets(true), c.automaticOnly);
    EXPECT_EQ(GetEnabledUploadTargets(false), c.any);
  }
}

TEST_F(SettingsTest, MissingSwitchesAreStoredAsZeroByTheUploadTargets) {
  EXPECT_EQ(GetEnabledUploadTargets(false), 0);
  for (const char* name : {"FTP Valid", "FTP Mode", "AWS Valid", "AWS Mode"})
    EXPECT_EQ(RawValue(name).toInt(), 0) << name;
}

// Passwords

TEST_F(SettingsTest, PasswordsNeverLieInTheSettingsFileInTheClear) {
  ASSERT_TRUE(SetLinkmanSettings(1, "host", 21, "user", "Linkman-Secret-1", 0, false, "", "n"));
  QString ip, user, password, certificate;
  int32_t port = 0;
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "10.0.0.1", 21, "dl", "Download-Secret-2"));
  ASSERT_TRUE(SetAwsCognitoSettings("u", "Cloud-Secret-3", "r", "c", "p", "i", "b"));
  ASSERT_TRUE(SetNetDsnPasswordSetting("Database-Secret-4"));
  const QByteArray file = RawFileBytes();
  ASSERT_FALSE(file.isEmpty());
  for (const char* secret : {"Linkman-Secret-1", "Download-Secret-2", "Cloud-Secret-3", "Database-Secret-4"})
    EXPECT_LT(file.indexOf(secret), 0) << secret;
  EXPECT_GE(file.indexOf("@ByteArray("), 0);

  Linkman l;
  l.Read(1);
  EXPECT_EQ(l.password, "Linkman-Secret-1");
  GetFtpDownloadSettings("FTP Download", ip, port, user, password);
  EXPECT_EQ(password, "Download-Secret-2");
  QString dsn;
  GetNetDsnPasswordSetting(dsn);
  EXPECT_EQ(dsn, "Database-Secret-4");
}

TEST_F(SettingsTest, PlainPasswordOfAnOlderProfileIsReadAndStoredBackProtected) {
  SetRaw("Linkman01 Password", QString("old-plain-pw"));
  SetRaw("AWS Cognito Password", QString("old-cloud-pw"));
  ASSERT_GE(RawFileBytes().indexOf("old-plain-pw"), 0);
  Linkman l;
  l.Read(1);
  EXPECT_EQ(l.password, "old-plain-pw");
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_EQ(v[1], "old-cloud-pw");
  EXPECT_EQ(RawValue("Linkman01 Password").typeId(), QMetaType::QByteArray);
  const QByteArray file = RawFileBytes();
  EXPECT_LT(file.indexOf("old-plain-pw"), 0);
  EXPECT_LT(file.indexOf("old-cloud-pw"), 0);
  l.Read(1);
  EXPECT_EQ(l.password, "old-plain-pw");
}

TEST_F(SettingsTest, FtpDownloadPasswordDefaultIsStoredProtected) {
  QString ip, user, password;
  int32_t port = 0;
  GetFtpDownloadSettings("FTP Download", ip, port, user, password);
  EXPECT_EQ(password, "zqv");
  EXPECT_EQ(RawValue("FTP Download Password").typeId(), QMetaType::QByteArray);
  EXPECT_EQ(RawValue("FTP Download User").toString(), "zqv");
}

TEST_F(SettingsTest, PasswordProtectedWithAnotherUsersKeyReadsEmpty) {
  ASSERT_TRUE(SetLinkmanSettings(1, "host", 21, "user", "mine", 0, false, "", "n"));
  ASSERT_TRUE(SetAwsCognitoSettings("u", "cloud", "r", "c", "p", "i", "b"));
  ReplaceKeyWithAnotherUsersKey();
  Linkman l;
  l.Read(1);
  EXPECT_TRUE(l.password.isEmpty());
  EXPECT_EQ(l.ip, "host");
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_TRUE(v[1].isEmpty());
  fs::remove(tavrin::protect::KeyFilePath());
}

TEST_F(SettingsTest, KeyReadableByOthersIsRefusedAndNothingIsStoredInTheClear) {
  ASSERT_TRUE(SetLinkmanSettings(1, "host", 21, "user", "before", 0, false, "", "n"));
  chmod(tavrin::protect::KeyFilePath().c_str(), 0644);
  EXPECT_FALSE(SetLinkmanSettings(1, "host2", 21, "user", "Refused-Secret", 0, false, "", "n"));
  EXPECT_LT(RawFileBytes().indexOf("Refused-Secret"), 0);
  EXPECT_EQ(RawValue("Linkman01 IP").toString(), "host2");  // the other values are kept
  Linkman l;
  l.Read(1);
  EXPECT_TRUE(l.password.isEmpty());  // the key is not used at all
  // A plain password of an older profile stays readable, and stays where it was.
  SetRaw("AWS Cognito Password", QString("legacy"));
  QString v[7];
  GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  EXPECT_EQ(v[1], "legacy");
  chmod(tavrin::protect::KeyFilePath().c_str(), 0600);
  l.Read(1);
  EXPECT_EQ(l.password, "before");
  fs::remove(tavrin::protect::KeyFilePath());
}

TEST_F(SettingsTest, NetDsnPasswordDefaultIsNotStored) {
  QString value;
  GetNetDsnPasswordSetting(value);
  EXPECT_EQ(value, "31827");
  EXPECT_FALSE(RawContains("Net DSN Password"));
}
