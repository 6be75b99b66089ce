#include "app/database/Recordset.h"

#include "app/database/Database.h"
#include "app/database/QueryChecks.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tavrin::database {
namespace {

QString Quoted(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

}  // namespace

CRecordset::CRecordset(CDatabase* database, const char* table)
    : database_(database), table_(QString::fromLatin1(table)) {}

CRecordset::~CRecordset() { Close(); }

void CRecordset::Bind(const char* column, FieldBase& field) {
  columns_.push_back(QString::fromLatin1(column));
  fields_.push_back(&field);
}

QVariantMap CRecordset::SetColumns() const {
  QVariantMap columns;
  for (size_t i = 1; i < fields_.size(); ++i)
    if (fields_[i]->dirty_) columns.insert(columns_[i], fields_[i]->null_ ? QVariant() : fields_[i]->ToVariant());
  return columns;
}

void CRecordset::AssignColumns(const QVariantMap& columns) {
  for (size_t i = 1; i < fields_.size(); ++i) {
    const auto value = columns.constFind(columns_[i]);
    if (value == columns.constEnd()) continue;
    FieldBase& field = *fields_[i];
    field.ResetValue();
    field.null_ = value->isNull();
    if (!field.null_) field.FromVariant(*value);
    field.dirty_ = true;
  }
}

bool CRecordset::Fail(const QString& text) {
  lastError_ = text;
  return false;
}

bool CRecordset::Open(OpenType /*type*/) {
  Close();
  if (database_ == nullptr) {
    ownDatabase_ = std::make_unique<CDatabase>();
    if (!ownDatabase_->Open()) {
      lastError_ = ownDatabase_->LastError();
      ownDatabase_.reset();
      return false;
    }
  } else if (!database_->IsOpen()) {
    return Fail(QStringLiteral("The database is not open"));
  }
  open_ = true;
  if (!ReadRows()) {
    const QString error = lastError_;
    Close();
    lastError_ = error;
    return false;
  }
  return true;
}

void CRecordset::Close() {
  rows_.clear();
  position_ = -1;
  mode_ = Mode::None;
  open_ = false;
  ownDatabase_.reset();
}

bool CRecordset::Requery() {
  if (!open_) return Fail(QStringLiteral("The recordset is not open"));
  mode_ = Mode::None;
  return ReadRows();
}

void CRecordset::SetFilter(const QString& condition, const QVariantList& values) {
  filter_ = condition;
  filterValues_ = values;
}

void CRecordset::SetSort(const QString& sort) { sort_ = sort; }

QString CRecordset::Columns() const {
  QStringList quoted;
  for (const QString& column : columns_) quoted << Quoted(column);
  return quoted.join(QStringLiteral(", "));
}

// The sort order may name only bound columns, so no other text reaches the SQL.
QString CRecordset::SortClause(QString& error) const {
  QStringList terms;
  for (const QString& item : sort_.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    QString column = words.takeFirst();
    if (column.startsWith(QLatin1Char('[')) && column.endsWith(QLatin1Char(']')))
      column = column.mid(1, column.size() - 2);
    QString direction;
    if (words.size() == 1 && (words[0].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ||
                              words[0].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
      direction = QLatin1Char(' ') + words[0].toUpper();
    else if (!words.isEmpty()) {
      error = QStringLiteral("The sort order \"%1\" is not a column list").arg(sort_);
      return QString();
    }
    bool bound = false;
    for (const QString& known : columns_)
      if (known.compare(column, Qt::CaseInsensitive) == 0) {
        column = known;
        bound = true;
      }
    if (!bound) {
      error = QStringLiteral("The sort order names \"%1\", which is not a column of %2").arg(column, table_);
      return QString();
    }
    terms << Quoted(column) + direction;
  }
  return terms.join(QStringLiteral(", "));
}

bool CRecordset::ReadRows() {
  rows_.clear();
  position_ = -1;

  if (const QString error = ConditionError(filter_, filterValues_.size()); !error.isEmpty()) return Fail(error);
  QString sortError;
  const QString order = SortClause(sortError);
  if (!sortError.isEmpty()) return Fail(sortError);

  QString sql = QStringLiteral("SELECT %1 FROM %2").arg(Columns(), Quoted(table_));
  if (!filter_.trimmed().isEmpty()) sql += QStringLiteral(" WHERE (%1)").arg(filter_);
  if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
  if (rowLimit_ > 0) sql += QStringLiteral(" LIMIT %1").arg(rowLimit_);

  CDatabase& database = database_ ? *database_ : *ownDatabase_;
  {
    QSqlQuery query(database.Connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) return Fail(QueryError(query));
    for (const QVariant& value : filterValues_) query.addBindValue(value);
    if (!query.exec()) return Fail(QueryError(query));
    const int count = static_cast<int>(columns_.size());
    while (query.next()) {
      Row row;
      row.values.reserve(count);
      for (int i = 0; i < count; ++i) row.values << query.value(i);
      rows_.push_back(std::move(row));
    }
    if (query.lastError().isValid()) return Fail(QueryError(query));
    // Reading is done: let go of the shared lock at once.
    query.finish();
  }
  lastError_.clear();
  Settle(0, 1);
  return true;
}

bool CRecordset::Current() const {
  return position_ >= 0 && position_ < static_cast<int>(rows_.size()) && !rows_[position_].deleted;
}

// Moves from `from` in steps of `step` to the first row not deleted; past the
// end the position rests at EOF (or BOF going back).
void CRecordset::Settle(int from, int step) {
  int position = from;
  while (position >= 0 && position < static_cast<int>(rows_.size()) && rows_[position].deleted)
    position += step;
  if (position < 0) position = -1;
  if (position > static_cast<int>(rows_.size())) position = static_cast<int>(rows_.size());
  position_ = position;
  mode_ = Mode::None;
  LoadFields();
}

void CRecordset::LoadFields() {
  if (!Current()) return;
  const Row& row = rows_[position_];
  for (size_t i = 0; i < fields_.size(); ++i) {
    FieldBase& field = *fields_[i];
    const QVariant& value = row.values[static_cast<int>(i)];
    if (value.isNull()) {
      field.ResetValue();
      field.null_ = true;
    } else {
      field.null_ = false;
      field.FromVariant(value);
    }
    field.dirty_ = false;
  }
}

bool CRecordset::IsEOF() const {
  return rows_.empty() || position_ >= static_cast<int>(rows_.size()) || NoLiveRows();
}

bool CRecordset::IsBOF() const { return rows_.empty() || position_ < 0 || NoLiveRows(); }

bool CRecordset::NoLiveRows() const {
  // A live current row answers at once: the position tests run on every
  // step through a long snapshot.
  if (position_ >= 0 && position_ < static_cast<int>(rows_.size()) && !rows_[position_].deleted) return false;
  return GetRecordCount() == 0;
}

void CRecordset::MoveFirst() { Settle(0, 1); }

void CRecordset::MoveNext() {
  if (position_ < static_cast<int>(rows_.size())) Settle(position_ + 1, 1);
}

void CRecordset::MovePrev() {
  if (position_ >= 0) Settle(position_ - 1, -1);
}

void CRecordset::MoveLast() { Settle(static_cast<int>(rows_.size()) - 1, -1); }

int CRecordset::GetRecordCount() const {
  int count = 0;
  for (const Row& row : rows_)
    if (!row.deleted) ++count;
  return count;
}

bool CRecordset::AddNew() {
  if (!open_) return Fail(QStringLiteral("The recordset is not open"));
  for (FieldBase* field : fields_) {
    field->ResetValue();
    field->null_ = true;
    field->dirty_ = false;
  }
  mode_ = Mode::Adding;
  return true;
}

bool CRecordset::Edit() {
  if (!open_) return Fail(QStringLiteral("The recordset is not open"));
  if (!Current()) return Fail(QStringLiteral("There is no current row to edit"));
  for (FieldBase* field : fields_) field->dirty_ = false;
  mode_ = Mode::Editing;
  return true;
}

void CRecordset::CancelUpdate() {
  mode_ = Mode::None;
  LoadFields();
}

bool CRecordset::Update() {
  if (!open_) return Fail(QStringLiteral("The recordset is not open"));
  if (mode_ == Mode::None) return Fail(QStringLiteral("Update without AddNew or Edit"));
  CDatabase& database = database_ ? *database_ : *ownDatabase_;

  QStringList names;
  QVariantList values;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]->dirty_) continue;
    names << Quoted(columns_[i]);
    values << fields_[i]->ToVariant();
  }

  if (mode_ == Mode::Adding) {
    QString sql;
    if (names.isEmpty()) {
      sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quoted(table_));
    } else {
      QStringList marks;
      for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
      sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Quoted(table_), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QSqlQuery query(database.Connection());
    if (!query.prepare(sql)) return Fail(QueryError(query));
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) return Fail(QueryError(query));
    // The driver has no lastInsertId; the same connection knows the new row.
    QSqlQuery key(database.Connection());
    if (!key.exec(QStringLiteral("SELECT last_insert_rowid()")) || !key.next()) return Fail(QueryError(key));
    FieldBase& keyField = *fields_.front();
    keyField.null_ = false;
    keyField.FromVariant(key.value(0));
  } else {
    if (!names.isEmpty()) {
      QStringList assignments;
      for (const QString& name : names) assignments << name + QStringLiteral(" = ?");
      const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(Quoted(table_), assignments.join(QStringLiteral(", ")), Quoted(columns_.front()));
      QSqlQuery query(database.Connection());
      if (!query.prepare(sql)) return Fail(QueryError(query));
      for (const QVariant& value : values) query.addBindValue(value);
      query.addBindValue(rows_[position_].values.front());  // the row's key as it was read
      if (!query.exec()) return Fail(QueryError(query));
      if (query.numRowsAffected() == 0) return Fail(QStringLiteral("The row was deleted by another user"));
    }
    Row& row = rows_[position_];
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i]->dirty_) row.values[static_cast<int>(i)] = fields_[i]->ToVariant();
  }
  for (FieldBase* field : fields_) field->dirty_ = false;
  mode_ = Mode::None;
  lastError_.clear();
  return true;
}

bool CRecordset::Delete() {
  if (!open_) return Fail(QStringLiteral("The recordset is not open"));
  if (!Current()) return Fail(QStringLiteral("There is no current row to delete"));
  CDatabase& database = database_ ? *database_ : *ownDatabase_;
  QSqlQuery query(database.Connection());
  if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quoted(table_), Quoted(columns_.front()))))
    return Fail(QueryError(query));
  query.addBindValue(rows_[position_].values.front());
  if (!query.exec()) return Fail(QueryError(query));
  rows_[position_].deleted = true;
  mode_ = Mode::None;
  lastError_.clear();
  return true;
}

bool CRecordset::IsDeleted() const {
  return position_ >= 0 && position_ < static_cast<int>(rows_.size()) && rows_[position_].deleted;
}

}  // namespace tavrin::database
