#include "app/database/Database.h"

#include "app/database/DataSource.h"
#include "app/settings/FolderSettings.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace tavrin::database {
namespace {

QString NewConnectionName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("tavrin-database-%1").arg(++counter);
}

QString ErrorText(const QSqlError& error) {
  QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// The driver options travel in the data-source name: Qt puts "DSN=" in front.
// BigInt keeps wide integers whole; Timeout is the wait for another
// connection's lock; SyncPragma=FULL makes a committed row survive a power cut.
QString ConnectOptions() {
  return QStringLiteral("%1;BigInt=1;Timeout=%2;SyncPragma=FULL").arg(kDataSourceName).arg(kBusyTimeoutMs);
}

}  // namespace

CDatabase::CDatabase() : connectionName_(NewConnectionName()) {}

CDatabase::~CDatabase() { Close(); }

bool CDatabase::Open() {
  Close();
  QString password;
  GetNetDsnPasswordSetting(password);
  // The password would end up inside the connect string, where these characters
  // would end its value and start other attributes.
  if (password.contains(QLatin1Char(';')) || password.contains(QLatin1Char('{')) ||
      password.contains(QLatin1Char('}'))) {
    lastError_ = QStringLiteral("The data-source password holds a character (; { }) that cannot be passed to the driver");
    return false;
  }

  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
    if (!db.isValid()) {
      lastError_ = QStringLiteral("The Qt ODBC driver (QODBC) is not available");
    } else {
      db.setDatabaseName(ConnectOptions());
      db.setPassword(password);
      if (!db.open()) {
        lastError_ = ErrorText(db.lastError());
      } else {
        // The driver opens the file lazily: a damaged or unreadable file shows
        // only at the first statement.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
          lastError_ = ErrorText(probe.lastError());
        } else {
          open_ = true;
          lastError_.clear();
        }
      }
      if (!open_) db.close();
    }
  }
  password.fill(QLatin1Char('\0'));
  if (!open_) QSqlDatabase::removeDatabase(connectionName_);
  return open_;
}

bool CDatabase::IsOpen() const { return open_; }

void CDatabase::Close() {
  if (!QSqlDatabase::contains(connectionName_)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
  open_ = false;
}

QSqlDatabase CDatabase::Connection() const { return QSqlDatabase::database(connectionName_, false); }

bool CDatabase::ExecuteSQL(const QString& statement, const QVariantList& values) {
  if (!open_) {
    lastError_ = QStringLiteral("The database is not open");
    return false;
  }
  QSqlQuery query(Connection());
  if (!query.prepare(statement)) {
    lastError_ = ErrorText(query.lastError());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    lastError_ = ErrorText(query.lastError());
    return false;
  }
  lastError_.clear();
  return true;
}

bool CDatabase::BeginTrans() {
  QSqlDatabase db = Connection();
  if (open_ && db.transaction()) return true;
  lastError_ = open_ ? ErrorText(db.lastError()) : QStringLiteral("The database is not open");
  return false;
}

bool CDatabase::CommitTrans() {
  QSqlDatabase db = Connection();
  if (open_ && db.commit()) return true;
  lastError_ = open_ ? ErrorText(db.lastError()) : QStringLiteral("The database is not open");
  return false;
}

bool CDatabase::Rollback() {
  QSqlDatabase db = Connection();
  if (open_ && db.rollback()) return true;
  lastError_ = open_ ? ErrorText(db.lastError()) : QStringLiteral("The database is not open");
  return false;
}

}  // namespace tavrin::database
