#include "app/database/DatabaseCheck.h"

#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/settings/FolderSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace tavrin::database {
namespace {

QString CheckConnectionName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("tavrin-database-check-%1").arg(++counter);
}

}  // namespace

QString MissingRecordTables(const QSqlDatabase& connection) {
  QStringList present;
  QSqlQuery query(connection);
  if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
    while (query.next()) present << query.value(0).toString().toLower();
  QStringList missing;
  for (const char* table : kRecordTables)
    if (!present.contains(QString::fromLatin1(table))) missing << QString::fromLatin1(table);
  return missing.join(QStringLiteral(", "));
}

bool NamesDatabaseLock(const QString& reason) {
  // SQLite's words for a lock held by another connection (busy) or by
  // another statement of the same one.
  return reason.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
         reason.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

QString RecordDatabaseFailureText(const QString& reason, const QString& path) {
  if (NamesDatabaseLock(reason)) {
    QString text = QStringLiteral("記録データベースは他のプログラムが使用中のため、読み書きできません。");
    if (!path.isEmpty()) text += QStringLiteral("\nデータベースファイル：%1").arg(path);
    text += QStringLiteral("\n\n対処：しばらく待ってから、もう一度操作してください。");
    return text + QStringLiteral("\n\n詳細：") + reason;
  }
  QString text = QStringLiteral("記録データベースを読み書きできません。");
  // The driver says little more than "connect failed" for a file that is
  // missing or cannot be read: what the file itself shows comes first.
  if (!path.isEmpty()) {
    const std::filesystem::path file = path.toStdString();
    std::error_code error;
    if (!std::filesystem::exists(file, error))
      text += QStringLiteral("\nデータベースファイルが見つかりません：%1").arg(path);
    else if (!std::filesystem::is_regular_file(file, error) || access(file.c_str(), R_OK | W_OK) != 0)
      text += QStringLiteral("\nデータベースファイルを読み書きする権限がありません：%1").arg(path);
    else
      text += QStringLiteral("\nデータベースファイル：%1").arg(path);
  }
  text += QStringLiteral(
      "\n\n対処：ファイルを移した場合は元の場所に戻してください。または患者情報管理の"
      "「データベースファイルのパス」の「選択」で記録データベースのファイルを選んでください。");
  if (!reason.isEmpty()) text += QStringLiteral("\n\n詳細：") + reason;
  return text;
}

bool CheckRecordDatabase(QString& message) {
  QString path;
  GetNetDsnPathSetting(path);
  CDatabase db;
  QString reason;
  bool whole = false;
  if (!db.Open()) {
    reason = db.LastError();
  } else if (const QString missing = MissingRecordTables(db.Connection()); !missing.isEmpty()) {
    reason = QStringLiteral("The file is not a record database: it lacks the tables %1").arg(missing);
  } else {
    whole = true;
  }
  db.Close();
  if (whole) return true;
  message = RecordDatabaseFailureText(reason, path);
  return false;
}

bool CheckRecordDatabaseFile(const std::filesystem::path& file, QString& message) {
  const QString path = QString::fromStdString(file.string());
  QString reason;
  bool whole = false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    reason = QStringLiteral("No database file");
  } else if (path.contains(QLatin1Char(';')) || path.contains(QLatin1Char('{')) || path.contains(QLatin1Char('}'))) {
    // The path travels inside the connect string, where these characters would end it.
    reason = QStringLiteral("The file's path holds a character (; { }) that cannot be passed to the driver");
  } else {
    const QString name = CheckConnectionName();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
      db.setDatabaseName(QStringLiteral("DRIVER={%1};Database=%2;NoCreat=1;Timeout=%3")
                             .arg(QString::fromLatin1(kDriverName), path)
                             .arg(kBusyTimeoutMs));
      if (!db.isValid()) {
        reason = QStringLiteral("The Qt ODBC driver (QODBC) is not available");
      } else if (!db.open()) {
        reason = db.lastError().text().trimmed();
      } else {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
          reason = probe.lastError().text().trimmed();
        } else if (const QString missing = MissingRecordTables(db); !missing.isEmpty()) {
          reason = QStringLiteral("The file is not a record database: it lacks the tables %1").arg(missing);
        } else {
          whole = true;
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  if (whole) return true;
  if (reason.isEmpty()) reason = QStringLiteral("Unknown database error");
  message = RecordDatabaseFailureText(reason, path);
  return false;
}

}  // namespace tavrin::database
