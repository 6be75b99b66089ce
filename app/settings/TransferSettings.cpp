#include "app/settings/TransferSettings.h"

#include "app/settings/SettingsStore.h"
#include "platform/protect/Protect.h"

#include <QByteArray>

using namespace tavrin::settings;

namespace {

constexpr int32_t kLastLinkman = 50;

// Deployment values of this installation.
// No server until one is set: an empty address connects nowhere.
const char* const kFtpDownloadIpDefault = "";
const char* const kFtpDownloadUserDefault = "zqv";
const char* const kFtpDownloadPasswordDefault = "zqv";
const char* const kAwsRegionDefault = "ap-northeast-1";
const char* const kAwsClientIdDefault = "k3n7q2w9x4z8r1m5t6y0p2b7d3";
const char* const kAwsUserPoolIdDefault = "ho-mcxiwurvo-2_Bc6KqFm5J";
const char* const kAwsIdentityPoolIdDefault = "ka-ivnvrkmkn-7:3q3r35h1-8v1z-1m32-4o1j-7z9o9n9d6x74";
const char* const kAwsBucketDefault = "tavrin-records";

QByteArray LinkmanName(int32_t record, const char* suffix) {
  return QString::asprintf("Linkman%.2d%s", record, suffix).toLatin1();
}

QByteArray Prefixed(const QString& prefix, const char* suffix) {
  return (prefix + QLatin1String(suffix)).toUtf8();
}

const char* ValidName(int32_t target) { return target == kUploadTargetFtp ? "FTP Valid" : "AWS Valid"; }
const char* ModeName(int32_t target) { return target == kUploadTargetFtp ? "FTP Mode" : "AWS Mode"; }

QString OrDefault(const QString& value, const char* fallback) {
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

void GetAndroidDelSetting(int32_t& value) { value = ReadInt("Android Del", 0); }
void SetAndroidDelSetting(int32_t value) { WriteInt("Android Del", value); }
void GetAndroidTranmitSetting(int32_t& value) { value = ReadInt("Android Tranmit", 0); }
void SetAndroidTranmitSetting(int32_t value) { WriteInt("Android Tranmit", value); }
void GetIfQueryNetFileSetting(int32_t& value) { value = ReadInt("If Query Net File", 0); }
void SetIfQueryNetFileSetting(int32_t value) { WriteInt("If Query Net File", value); }
void GetIfUploadFileWhenSavedSetting(int32_t& value) { value = ReadInt("If upload file when saved", 0); }
void SetIfUploadFileWhenSavedSetting(int32_t value) { WriteInt("If upload file when saved", value); }

void GetValidModeSettings(bool& enabled, bool& automatic, int32_t target) {
  enabled = ReadSwitchOne(ValidName(target));
  automatic = ReadSwitchOne(ModeName(target));
}

void SetValidModeSettings(bool enabled, bool automatic, int32_t target) {
  WriteSwitch(ValidName(target), enabled);
  WriteSwitch(ModeName(target), automatic);
}

int32_t GetEnabledUploadTargets(bool automaticOnly) {
  int32_t targets = 0;
  bool enabled = false;
  bool automatic = false;
  GetValidModeSettings(enabled, automatic, kUploadTargetFtp);
  if (enabled && (!automaticOnly || automatic)) targets |= kUploadFtpBit;
  GetValidModeSettings(enabled, automatic, kUploadTargetCloud);
  if (enabled && (!automaticOnly || automatic)) targets |= kUploadCloudBit;
  return targets;
}

void GetLinkmanSettings(int32_t record, QString& ip, int32_t& port, QString& user, QString& password,
                        int32_t& transferMode, bool& enableSsl, QString& certificatePath,
                        QString* name) {
  if (static_cast<uint32_t>(record) > kLastLinkman) {
    if (name != nullptr) name->clear();
    return;
  }
  if (name != nullptr) *name = ReadText(LinkmanName(record, " Name").constData(), "FTP Upload", false);
  ip = ReadText(LinkmanName(record, " IP").constData(), QString(), false);
  user = ReadText(LinkmanName(record, " User").constData(), QString(), false);
  password = ReadPassword(LinkmanName(record, " Password").constData(), QString(), false);
  port = ReadPort(LinkmanName(record, " Port").constData());
  // Stored 1 is passive, 0 active; a missing value is passive and stored so.
  const QByteArray modeName = LinkmanName(record, "Transfer Mode").constData();
  const int32_t storedMode = ReadInt(modeName.constData(), 1);
  transferMode = storedMode == 0 ? 1 : 0;
  enableSsl = ReadSwitchOne(LinkmanName(record, "Enable SSL").constData());
  certificatePath = ReadText(LinkmanName(record, "SSL Certificate Path").constData(), QString(), false);
}

bool CanStorePasswords() {
  std::vector<uint8_t> probe;
  return tavrin::protect::ProtectText(std::string_view(), probe) == tavrin::protect::ProtectStatus::Ok;
}

bool SetLinkmanSettings(int32_t record, QString ip, int32_t port, QString user, QString password,
                        int32_t transferMode, bool enableSsl, QString certificatePath, QString name) {
  if (static_cast<uint32_t>(record) > kLastLinkman) return true;
  WriteText(LinkmanName(record, " Name").constData(), name);
  WriteText(LinkmanName(record, " IP").constData(), ip);
  WriteText(LinkmanName(record, " User").constData(), user);
  const bool passwordStored = WritePassword(LinkmanName(record, " Password").constData(), password);
  WriteInt(LinkmanName(record, " Port").constData(), port);
  WriteInt(LinkmanName(record, "Transfer Mode").constData(), transferMode == 0 ? 1 : 0);
  WriteSwitch(LinkmanName(record, "Enable SSL").constData(), enableSsl);
  WriteText(LinkmanName(record, "SSL Certificate Path").constData(), certificatePath);
  return passwordStored;
}

void GetFtpDownloadSettings(const QString& prefix, QString& ip, int32_t& port, QString& user,
                            QString& password) {
  ip = ReadText(Prefixed(prefix, " IP").constData(), kFtpDownloadIpDefault, true);
  user = ReadText(Prefixed(prefix, " User").constData(), kFtpDownloadUserDefault, true);
  password = ReadPassword(Prefixed(prefix, " Password").constData(), kFtpDownloadPasswordDefault, true);
  port = ReadPort(Prefixed(prefix, " Port").constData());
}

bool SetFtpDownloadSettings(const QString& prefix, QString ip, int32_t port, QString user,
                            QString password) {
  WriteText(Prefixed(prefix, " IP").constData(), ip);
  WriteText(Prefixed(prefix, " User").constData(), user);
  const bool passwordStored = WritePassword(Prefixed(prefix, " Password").constData(), password);
  WriteInt(Prefixed(prefix, " Port").constData(), port);
  return passwordStored;
}

void GetAwsCognitoSettings(QString& user, QString& password, QString& region, QString& clientId,
                           QString& userPoolId, QString& identityPoolId, QString& bucket) {
  user = ReadTextOrDefault("AWS Cognito UserID", QString());
  password = ReadPassword("AWS Cognito Password", QString(), false);
  region = ReadTextOrDefault("AWS Cognito Region", kAwsRegionDefault);
  clientId = ReadTextOrDefault("AWS Cognito ClientID", kAwsClientIdDefault);
  userPoolId = ReadTextOrDefault("AWS Cognito UserPoolID", kAwsUserPoolIdDefault);
  identityPoolId = ReadTextOrDefault("AWS Cognito IDPoolID", kAwsIdentityPoolIdDefault);
  bucket = ReadTextOrDefault("AWS Bucket Name", kAwsBucketDefault);
}

bool SetAwsCognitoSettings(QString user, QString password, QString region, QString clientId,
                           QString userPoolId, QString identityPoolId, QString bucket) {
  WriteText("AWS Cognito UserID", user);
  const bool passwordStored = WritePassword("AWS Cognito Password", password);
  WriteText("AWS Cognito Region", OrDefault(region, kAwsRegionDefault));
  WriteText("AWS Cognito ClientID", OrDefault(clientId, kAwsClientIdDefault));
  WriteText("AWS Cognito UserPoolID", OrDefault(userPoolId, kAwsUserPoolIdDefault));
  WriteText("AWS Cognito IDPoolID", OrDefault(identityPoolId, kAwsIdentityPoolIdDefault));
  WriteText("AWS Bucket Name", OrDefault(bucket, kAwsBucketDefault));
  return passwordStored;
}
