#include "app/database/SchemaUpgrade.h"

#include "app/database/Database.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/DatabaseMessages.h"
#include "app/database/EcgResultRecordset.h"

#include <QSqlRecord>


namespace tavrin::database {

const StatementText kRefreshedStatements[8] = {
    {7400, 61559, "Ｓ１-Ｓ２-Ｓ３パターン"},
    {3422, 61563, "前壁中隔心筋梗塞の可能性、おそらく最近"},
    {3421, 61564, "前壁中隔心筋梗塞の可能性、おそらく急性"},
    {4164, 61565, "Ｔ波異常、前壁心筋虚血の可能性"},
    {4165, 61566, "Ｔ波異常、前壁心筋虚血"},
    {8304, 61567, "ＱＴ延長"},
    {8305, 61568, "ＱＴ短縮"},
    {101, 61569, "四肢電極付け違いの疑い？"},
};

const AddedStatement kAddedStatements[11] = {
    {198, 2234, 61581, "第2度房室ブロック, 2:1房室伝導"},
    {199, 2235, 61582, "第3度房室ブロック"},
    {200, 1476, 61572, "上室期外収縮三段脈"},
    {201, 1477, 61573, "上室期外収縮二連発"},
    {202, 1478, 61574, "発作性上室期外収縮"},
    {203, 1576, 61575, "心室期外収縮三段脈"},
    {204, 1577, 61576, "心室期外収縮二連発"},
    {205, 1578, 61577, "発作性心室期外収縮"},
    {206, 1976, 61578, "期外収縮三段脈"},
    {207, 1977, 61579, "期外収縮二連発"},
    {208, 1978, 61580, "発作性期外収縮"},
};

namespace {

struct NewColumn {
  const char* name;
  const char* type;
};

// Columns of later versions, in the order they are added.
constexpr NewColumn kNewColumns[] = {
    {"patient_birthday", "DATETIME"}, {"ecg_p_width", "LONG"},         {"r_avl", "FLOAT"},
    {"s_v3", "FLOAT"},                {"minnesota_code", "VARCHAR(255)"}, {"result_code", "VARCHAR(255)"},
    {"ecg_qrs_name", "VARCHAR(255)"}, {"ecg_qtc_method", "BYTE"},     {"record_source", "VARCHAR(255)"},
};

void RefreshStatementTexts() {
  CEcgResultRecordset statements;
  if (!statements.Open()) return;
  for (const StatementText& entry : kRefreshedStatements) {
    if (!statements.FindByCode(entry.code)) {
      if (!statements.LastError().isEmpty()) return;
      continue;
    }
    statements.MoveFirst();
    if (!statements.Edit()) return;
    statements.m_name = QString::fromUtf8(entry.text);
    if (!statements.Update()) return;
  }
  for (const AddedStatement& entry : kAddedStatements) {
    if (statements.FindByCode(entry.code)) continue;
    if (!statements.LastError().isEmpty()) return;
    if (!statements.AddNew()) return;
    statements.m_ID = entry.id;
    statements.m_code = entry.code;
    statements.m_ParentID = kAddedStatementParentId;
    statements.m_name = QString::fromUtf8(entry.text);
    if (!statements.Update()) return;
  }
}

}  // namespace

void AlterTableColumn(CDatabase& db, const QString& table, const QString& column, const QString& type, int mode) {
  QString statement;
  switch (mode) {
    case 0: statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 "); break;
    case 1: statement = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3 "); break;
    case 2: statement = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3 "); break;
    default: return;
  }
  // A column that exists already makes the statement fail; that is expected.
  db.ExecuteSQL(statement.arg(table, column, type));
}

void UpgradeDatabase() {
  {
    // A file that does not open, or one without the record tables, is
    // reported and left as it is.
    QString failure;
    if (!CheckRecordDatabase(failure)) {
      ShowDatabaseMessage(failure);
      return;
    }
    CDatabase db;
    if (!db.Open()) {
      ShowDatabaseMessage(RecordDatabaseFailureText(db.LastError(), QString()));
      return;
    }
    // Only missing columns are added: a column already there would only make
    // the driver print a failed statement at every start.
    for (const NewColumn& column : kNewColumns) {
      const QString name = QString::fromLatin1(column.name);
      const QString type = QString::fromLatin1(column.type);
      for (const QString& table : {QStringLiteral("ecg_file"), QStringLiteral("ecg_file_english")})
        if (!db.Connection().record(table).contains(name)) AlterTableColumn(db, table, name, type, 0);
    }
    // No handle of the connection may outlive this point: closing it while
    // one is held leaves the connection registered and warns.
    db.Close();
  }
  RefreshStatementTexts();
}

}  // namespace tavrin::database
