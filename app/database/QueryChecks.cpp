#include "app/database/QueryChecks.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrin::database {

QString ConditionError(const QString& condition, qsizetype valueCount) {
  // Values come only as parameters: statement or comment marks never belong here.
  if (condition.contains(QLatin1Char(';')) || condition.contains(QLatin1String("--")) ||
      condition.contains(QLatin1String("/*")))
    return QStringLiteral("The condition holds statement or comment marks");
  if (condition.count(QLatin1Char('?')) != valueCount)
    return QStringLiteral("The condition has %1 parameter marks for %2 values")
        .arg(condition.count(QLatin1Char('?')))
        .arg(valueCount);
  return QString();
}

QString QueryError(const QSqlQuery& query) {
  const QString text = query.lastError().text().trimmed();
  return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

}  // namespace tavrin::database
