#include "app/database/RecordTablesCheck.h"

#include "app/database/DataSource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace tavrin::database {

bool RecordDatabaseFileUsable(const std::filesystem::path& file, QString& error) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(file, code)) {
    error = QStringLiteral("The file does not exist");
    return false;
  }
  const QString path = QString::fromStdString(file.string());
  // The path travels inside the connect string, where these characters would
  // end its value and start other attributes.
  if (path.contains(QLatin1Char(';')) || path.contains(QLatin1Char('{')) || path.contains(QLatin1Char('}'))) {
    error = QStringLiteral("The path holds a character (; { }) that cannot be passed to the driver");
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const QString name = QStringLiteral("tavrin-database-check-%1").arg(++counter);
  bool usable = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(QStringLiteral("DRIVER={%1};Database=%2;NoCreat=1;Timeout=%3")
                           .arg(QLatin1String(kDriverName), path)
                           .arg(kBusyTimeoutMs));
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      QSqlQuery query(db);
      int found = 0;
      for (const char* table : kRecordTables) {
        query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        query.addBindValue(QLatin1String(table));
        if (!query.exec() || !query.next()) {
          error = query.lastError().text();
          break;
        }
        if (query.value(0).toInt() != 1) {
          error = QStringLiteral("The table %1 is missing").arg(QLatin1String(table));
          break;
        }
        ++found;
      }
      usable = found == static_cast<int>(std::size(kRecordTables));
      query.finish();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  if (usable) error.clear();
  return usable;
}

}  // namespace tavrin::database
