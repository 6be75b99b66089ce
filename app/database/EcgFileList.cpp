#include "app/database/EcgFileList.h"

#include "app/database/Database.h"
#include "app/database/QueryChecks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrin::database {
namespace {

// Text columns read as text whatever the driver made of them.
QString Text(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  return value.isNull() ? QString() : value.toVariant().toString();
}

}  // namespace

bool ReadEcgFileList(CDatabase& database, const QString& condition, const QVariantList& values, int rowLimit,
                     std::vector<EcgFileListRow>& rows, QString& error) {
  error = ConditionError(condition, values.size());
  if (!error.isEmpty()) return false;
  QString sql = QStringLiteral(
      "SELECT json_array(ecg_file_id, ecg_file_path, patient_name, patient_age, patient_gender, patient_id, "
      "strftime('%Y/%m/%d %H:%M:%S', check_date), ecg_para_valid) FROM ecg_file");
  if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE (%1)").arg(condition);
  sql += QStringLiteral(" ORDER BY check_date DESC");
  if (rowLimit > 0) sql += QStringLiteral(" LIMIT %1").arg(rowLimit);

  QSqlQuery query(database.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(sql)) {
    error = QueryError(query);
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    error = QueryError(query);
    return false;
  }
  while (query.next()) {
    QJsonParseError parse;
    const QJsonArray packed = QJsonDocument::fromJson(query.value(0).toString().toUtf8(), &parse).array();
    if (parse.error != QJsonParseError::NoError || packed.size() != 8) {
      error = QStringLiteral("A row of the record list could not be read");
      return false;
    }
    EcgFileListRow row;
    row.id = static_cast<int32_t>(packed.at(0).toInteger());
    row.path = Text(packed.at(1));
    row.name = Text(packed.at(2));
    row.age = Text(packed.at(3));
    row.gender = Text(packed.at(4));
    row.patientId = Text(packed.at(5));
    row.date = Text(packed.at(6));
    row.analysed = packed.at(7).toInteger() != 0;
    rows.push_back(std::move(row));
  }
  if (query.lastError().isValid()) {
    error = QueryError(query);
    return false;
  }
  // Reading is done: let go of the shared lock at once.
  query.finish();
  return true;
}

}  // namespace tavrin::database
