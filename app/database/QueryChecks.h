#pragma once
// What every reader of the record database checks before and after a query.

#include <QString>

class QSqlQuery;

namespace tavrin::database {

// A condition is the program's own text with one '?' per bound value; empty
// when it may run, otherwise why not.
QString ConditionError(const QString& condition, qsizetype valueCount);

// The driver's text of the query's last failure.
QString QueryError(const QSqlQuery& query);

}  // namespace tavrin::database
