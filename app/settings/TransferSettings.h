#pragma once
// Settings of the transfers: tablet sync, the upload switches, the FTP upload
// destinations, the FTP download server and the cloud store. Passwords are
// kept protected and returned plain; a writer of a password returns false
// when it could not be protected (the password is then not stored).

#include <QString>

#include <cstdint>

void GetAndroidDelSetting(int32_t& value);      // "Android Del": delete on the tablet after a sync (0)
void SetAndroidDelSetting(int32_t value);
void GetAndroidTranmitSetting(int32_t& value);  // "Android Tranmit": send the patient list at a sync (0)
void SetAndroidTranmitSetting(int32_t value);
void GetIfQueryNetFileSetting(int32_t& value);  // "If Query Net File": ask the FTP server every 30 s (0)
void SetIfQueryNetFileSetting(int32_t value);
void GetIfUploadFileWhenSavedSetting(int32_t& value);  // "If upload file when saved" (0)
void SetIfUploadFileWhenSavedSetting(int32_t value);

enum UploadTarget : int32_t { kUploadTargetFtp = 0, kUploadTargetCloud = 1 };

// "FTP Valid" and "FTP Mode" (target 0), or "AWS Valid" and "AWS Mode" (any
// other target). Only a stored 1 is on; a missing switch reads off and stores 0.
void GetValidModeSettings(bool& enabled, bool& automatic, int32_t target);
void SetValidModeSettings(bool enabled, bool automatic, int32_t target);

// Bit set of the enabled uploads: 1 FTP, 2 cloud. With automaticOnly, a
// target also needs its automatic switch ("FTP Mode", "AWS Mode").
enum UploadTargetBits : int32_t { kUploadFtpBit = 1, kUploadCloudBit = 2 };
int32_t GetEnabledUploadTargets(bool automaticOnly);

// FTP upload destination 0-50 ("Linkman%.2d" + " Name", " IP", " User",
// " Password", " Port", "Transfer Mode", "Enable SSL", "SSL Certificate Path").
// transferMode: 1 active, 0 passive (a missing value is passive). The name
// is read only when asked for (name may be null); an empty name reads
// "FTP Upload". A number above 50 only empties the name.
void GetLinkmanSettings(int32_t record, QString& ip, int32_t& port, QString& user, QString& password,
                        int32_t& transferMode, bool& enableSsl, QString& certificatePath,
                        QString* name);
// Whether a password written now would be stored protected (the key can be
// used); a writer of several values asks first, so that it writes all or none.
bool CanStorePasswords();

// A number above 50 writes nothing (and returns true).
bool SetLinkmanSettings(int32_t record, QString ip, int32_t port, QString user, QString password,
                        int32_t transferMode, bool enableSsl, QString certificatePath, QString name);

// The FTP download server: prefix + " IP", " User", " Password", " Port"
// (callers pass "FTP Download"); every value stores its default when empty.
void GetFtpDownloadSettings(const QString& prefix, QString& ip, int32_t& port, QString& user,
                            QString& password);
bool SetFtpDownloadSettings(const QString& prefix, QString ip, int32_t port, QString user,
                            QString password);

// The cloud store: "AWS Cognito UserID", "AWS Cognito Password",
// "AWS Cognito Region", "AWS Cognito ClientID", "AWS Cognito UserPoolID",
// "AWS Cognito IDPoolID", "AWS Bucket Name". A missing value reads its
// default (nothing stored); a value stored empty reads empty. The writer
// stores an empty region, identifier or bucket as its default.
void GetAwsCognitoSettings(QString& user, QString& password, QString& region, QString& clientId,
                           QString& userPoolId, QString& identityPoolId, QString& bucket);
bool SetAwsCognitoSettings(QString user, QString password, QString region, QString clientId,
                           QString userPoolId, QString identityPoolId, QString bucket);
