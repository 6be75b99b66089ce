#pragma once
// The start-up upgrade of the record database: newer columns added to the
// record tables, and the statement texts refreshed or added.

#include <QString>

#include <cstdint>

namespace tavrin::database {

class CDatabase;

// Runs one ALTER TABLE on the program's own table, column and type names:
// mode 0 adds the column, 1 and 2 change its type (statements SQLite does not
// know, so they fail), any other mode runs nothing. Errors are swallowed.
void AlterTableColumn(CDatabase& db, const QString& table, const QString& column, const QString& type, int mode);

// Adds the missing columns to ecg_file and ecg_file_english, rewrites the
// texts of eight statement codes and adds eleven statement rows when their
// codes are missing. Only a database that fails the start-up check
// (CheckRecordDatabase) is reported; any later error ends the upgrade quietly.
void UpgradeDatabase();

// The statement texts the upgrade writes, from the program's string table.
struct StatementText {
  int32_t code;
  int32_t stringId;
  const char* text;  // UTF-8
};
struct AddedStatement {
  int32_t id;
  int32_t code;
  int32_t stringId;
  const char* text;  // UTF-8
};
inline constexpr int32_t kAddedStatementParentId = 3;

extern const StatementText kRefreshedStatements[8];
extern const AddedStatement kAddedStatements[11];

}  // namespace tavrin::database
