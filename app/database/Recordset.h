#pragma once
// The recordset layer: rows of one table read into memory (a snapshot), a
// current row whose columns sit in the bound fields, and the changes add,
// edit and delete written back by the row's key (the first bound column).
//
// Selection: a condition over the bound columns with one '?' per value (the
// values are always bound parameters, never part of the SQL text) and a sort
// order made of bound column names, each optionally ASC or DESC. Both stay in
// force for later requeries until they are set again.
//
// Errors are values: every operation that can fail returns false and leaves
// the driver's text in LastError(). A recordset without a database of its own
// opens its own connection; either way it belongs to the thread that opened it.

#include "app/database/RecordField.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace tavrin::database {

class CDatabase;

// Every kind reads a snapshot; the kinds are kept for the callers' sake.
enum class OpenType { Snapshot, Dynaset, ForwardOnly };

class CRecordset {
 public:
  virtual ~CRecordset();
  CRecordset(const CRecordset&) = delete;
  CRecordset& operator=(const CRecordset&) = delete;

  // Opens (its own connection when it was built without a database) and reads
  // the rows; the recordset then stands on the first row.
  bool Open(OpenType type = OpenType::Snapshot);
  bool IsOpen() const { return open_; }
  // Ends the connection it opened; the fields keep their values.
  void Close();
  // Reads the rows again with the condition and sort in force.
  bool Requery();

  void SetFilter(const QString& condition, const QVariantList& values = {});
  const QString& Filter() const { return filter_; }
  const QVariantList& FilterValues() const { return filterValues_; }
  void SetSort(const QString& sort);
  const QString& Sort() const { return sort_; }
  // At most this many rows (the first of the sort order) are read; 0 reads all.
  void SetRowLimit(int rows) { rowLimit_ = rows > 0 ? rows : 0; }

  // Positions. With no rows, both ends are true.
  bool IsEOF() const;
  bool IsBOF() const;
  void MoveFirst();
  void MoveNext();
  void MovePrev();
  void MoveLast();
  // Rows read by the last open or requery, less those deleted since.
  int GetRecordCount() const;

  // AddNew empties every field to null; Update then inserts the fields that
  // were set and puts the new row's key into the key field. New rows show at
  // the next requery. Edit works on the current row; Update writes the fields
  // set since. The fields keep the values written.
  bool AddNew();
  bool Edit();
  bool Update();
  void CancelUpdate();
  // Deletes the current row; it stays current (IsDeleted) until a move, and
  // moves pass over deleted rows.
  bool Delete();
  bool IsDeleted() const;

  // The columns set since the fields were last read or written (the key
  // never), by column name, a null column as a null value: a row kept aside
  // (in a store's journal) to be added later through AssignColumns.
  QVariantMap SetColumns() const;
  // Sets each named column of the row being added or edited; unknown names
  // are passed over.
  void AssignColumns(const QVariantMap& columns);

  const QString& LastError() const { return lastError_; }

 protected:
  CRecordset(CDatabase* database, const char* table);
  // Binds the table's columns in order; the first one is the row key.
  void Bind(const char* column, FieldBase& field);

 private:
  struct Row {
    QVariantList values;
    bool deleted = false;
  };
  enum class Mode { None, Adding, Editing };

  bool Fail(const QString& text);
  bool ReadRows();
  void LoadFields();
  void Settle(int from, int step);
  QString SortClause(QString& error) const;
  QString Columns() const;
  bool Current() const;
  bool NoLiveRows() const;

  CDatabase* database_;
  std::unique_ptr<CDatabase> ownDatabase_;
  QString table_;
  std::vector<QString> columns_;
  std::vector<FieldBase*> fields_;
  QString filter_;
  QVariantList filterValues_;
  QString sort_;
  int rowLimit_ = 0;
  std::vector<Row> rows_;
  int position_ = -1;
  bool open_ = false;
  Mode mode_ = Mode::None;
  QString lastError_;
};

}  // namespace tavrin::database
