#include "app/database/SeedDatabase.h"

#include "app/database/Database.h"

#include <QFile>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::database {

QStringList SeedStatements() {
  QFile file(QStringLiteral(":/database/seed.sql"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  QStringList statements;
  QString current;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) continue;
    current += line + QLatin1Char('\n');
    if (trimmed.endsWith(QLatin1Char(';'))) {
      current = current.trimmed();
      current.chop(1);
      statements << current;
      current.clear();
    }
  }
  return statements;
}

bool CreatePrivateDatabaseFile(const std::filesystem::path& file, bool& empty, QString& error) {
  empty = false;
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    fchmod(fd, 0600);  // whatever the umask left
    close(fd);
    empty = true;
    return true;
  }
  if (errno != EEXIST) {
    error = QStringLiteral("%1: %2").arg(QString::fromStdString(file.string()), QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  // A file that is there already holds records: it is kept as it is.
  struct stat status{};
  if (lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = QStringLiteral("%1 is not a database file").arg(QString::fromStdString(file.string()));
    return false;
  }
  empty = status.st_size == 0;
  return true;
}

bool SeedDatabase(CDatabase& db, QString& error) {
  const QStringList statements = SeedStatements();
  if (statements.isEmpty()) {
    error = QStringLiteral("The seed SQL is missing from the program");
    return false;
  }
  {
    QSqlQuery tables(db.Connection());
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !tables.next()) {
      error = db.LastError();
      return false;
    }
    if (tables.value(0).toLongLong() != 0) {
      error = QStringLiteral("The database file is not empty");
      return false;
    }
  }
  if (!db.BeginTrans()) {
    error = db.LastError();
    return false;
  }
  for (const QString& statement : statements) {
    if (!db.ExecuteSQL(statement)) {
      error = db.LastError();
      db.Rollback();
      return false;
    }
  }
  if (!db.CommitTrans()) {
    error = db.LastError();
    db.Rollback();
    return false;
  }
  return true;
}

}  // namespace tavrin::database
