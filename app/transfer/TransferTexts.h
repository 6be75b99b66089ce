#pragma once
// The transfers' texts from the string table, filled in order: each "%s" or
// "%d" of the format takes the next argument as text (never as a printf
// format, so names from records or servers cannot change the text's shape).

#include <QString>
#include <QStringList>

QString FormatText(const QString& format, const QStringList& arguments);
QString FormatString(int id, const QStringList& arguments);

// The program's message first, then the cause (a helper's or a server's
// text, trimmed) on its own line; the message alone when there is no cause.
QString MessageWithCause(const QString& message, const QString& cause);

inline constexpr const char* kFtpTargetName = "FTP";
inline constexpr const char* kCloudTargetName = "Amazon S3";

enum TransferStringId : int {
  kStringUploadDone = 113,         // "%sファイルアップロードが完了しました"
  kStringNoUploadTarget = 114,
  kStringConnectFailed = 61448,    // "%sサーバに接続が失敗しました"
  kStringReceivingNumber = 61478,  // "%d心電図ファイルを伝送中......"
  kStringConnecting = 61480,       // "%s サーバ接続中....."
  kStringSending = 61487,          // "%s心電ファイルを伝送中......\n"
  kStringExporting = 61495,        // "%s exporting......\n"
  kStringCloudFailedCount = 61593, // "Amazon S3 %d件中%d件、アップロードに失敗しました"
};
