#pragma once
// One connection to the record database, through the data source "Tavrin"
// and Qt SQL's ODBC driver. A connection belongs to the thread that opened
// it: use and close it there.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QSqlDatabase>

namespace tavrin::database {

class CDatabase {
 public:
  CDatabase();
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Connects through the data source with the data-source password and checks
  // that the file is a readable database. False with LastError() set.
  bool Open();
  bool IsOpen() const;
  void Close();

  // Runs one statement; values reach it only as bound parameters ('?').
  bool ExecuteSQL(const QString& statement, const QVariantList& values = {});

  bool BeginTrans();
  bool CommitTrans();
  bool Rollback();

  // The driver's text of the last failure, empty after a success.
  const QString& LastError() const { return lastError_; }

  // The Qt connection, for the recordsets opened on this database.
  QSqlDatabase Connection() const;

 private:
  QString connectionName_;
  bool open_ = false;
  QString lastError_;
};

}  // namespace tavrin::database
