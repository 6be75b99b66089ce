// The start-up upgrade: newer columns, refreshed and added statement rows.

#include "app/database/DataSource.h"
#include "app/database/EcgResultRecordset.h"
#include "app/database/SchemaUpgrade.h"
#include "tests/database/DatabaseTestSupport.h"

#include <fstream>

namespace fs = std::filesystem;
using namespace tavrin::database;

namespace {

int StatementRows() { return QueryValue("SELECT count(*) FROM ecg_result_japanese").toInt(); }

bool HasColumn(const QString& table, const QString& column) {
  CDatabase db;
  return db.Open() && db.ExecuteSQL(QString("SELECT [%1] FROM [%2] WHERE 0").arg(column, table));
}

// A database of an earlier version: none of the newer columns, and of the
// eleven later statement rows only 2234, under an ID of its own.
void UseOlderDatabase() {
  const fs::path file = TempProfile::Current().Root() / "older.mdb";
  std::ofstream(file).close();
  ASSERT_TRUE(AddTavrinDataSource(file));
  CDatabase db;
  ASSERT_TRUE(db.Open()) << db.LastError().toStdString();
  const char* columns =
      "(ecg_file_id INTEGER PRIMARY KEY AUTOINCREMENT, ecg_file_path VARCHAR(255), patient_name VARCHAR(255),"
      " check_date DATETIME, ecg_hr LONG)";
  ASSERT_TRUE(db.ExecuteSQL(QString("CREATE TABLE ecg_file %1").arg(columns)));
  ASSERT_TRUE(db.ExecuteSQL(QString("CREATE TABLE ecg_file_english %1").arg(columns)));
  ASSERT_TRUE(db.ExecuteSQL("CREATE TABLE term_template (term_id INTEGER PRIMARY KEY, term_string VARCHAR(255))"));
  ASSERT_TRUE(db.ExecuteSQL(
      "CREATE TABLE ecg_result_japanese (ID INTEGER PRIMARY KEY, name VARCHAR(255), code LONG, ParentID LONG)"));
  ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_result_japanese VALUES (150, '2:1 AV', 2234, 9)"));
  ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_result_japanese VALUES (40, 'S1S2S3', 7400, 9)"));
  ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_file (patient_name) VALUES ('kept')"));
}

}  // namespace

TEST(SchemaUpgrade, RunningTwiceOnTheSeedDatabaseChangesNothing) {
  ASSERT_TRUE(RegisterDataSource());
  const int rowsBefore = StatementRows();
  MessageCapture capture;

  UpgradeDatabase();
  UpgradeDatabase();

  EXPECT_TRUE(capture.messages.isEmpty());
  EXPECT_EQ(StatementRows(), rowsBefore);
  for (const StatementText& entry : kRefreshedStatements)
    EXPECT_EQ(QueryValue("SELECT name FROM ecg_result_japanese WHERE code = ?", {entry.code}).toString(),
              QString::fromUtf8(entry.text));
  for (const AddedStatement& entry : kAddedStatements) {
    EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_result_japanese WHERE code = ?", {entry.code}).toInt(), 1);
    EXPECT_EQ(QueryValue("SELECT ID FROM ecg_result_japanese WHERE code = ?", {entry.code}).toInt(), entry.id);
  }
}

TEST(SchemaUpgrade, RewritesTheEightTextsWhateverTheyHeld) {
  ASSERT_TRUE(RegisterDataSource());
  {
    CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL("UPDATE ecg_result_japanese SET name = 'old words' WHERE code IN (7400, 101, 8305)"));
  }
  UpgradeDatabase();
  EXPECT_EQ(QueryValue("SELECT name FROM ecg_result_japanese WHERE code = 7400").toString(),
            QString("Ｓ１-Ｓ２-Ｓ３パターン"));
  EXPECT_EQ(QueryValue("SELECT name FROM ecg_result_japanese WHERE code = 101").toString(),
            QString("四肢電極付け違いの疑い？"));
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_result_japanese WHERE name = 'old words'").toInt(), 0);
}

TEST(SchemaUpgrade, BringsAnOlderDatabaseUpToDateWithoutDoublingAStatementItHolds) {
  UseOlderDatabase();
  MessageCapture capture;

  UpgradeDatabase();
  UpgradeDatabase();

  EXPECT_TRUE(capture.messages.isEmpty());
  for (const char* table : {"ecg_file", "ecg_file_english"})
    for (const char* column : {"patient_birthday", "ecg_p_width", "r_avl", "s_v3", "minnesota_code", "result_code",
                               "ecg_qrs_name", "ecg_qtc_method", "record_source"})
      EXPECT_TRUE(HasColumn(table, column)) << table << "." << column;
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file").toString(), QString("kept"));

  // 2234 was there under its own ID: it keeps it, and gets no second row.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_result_japanese WHERE code = 2234").toInt(), 1);
  EXPECT_EQ(QueryValue("SELECT ID FROM ecg_result_japanese WHERE code = 2234").toInt(), 150);
  for (const AddedStatement& entry : kAddedStatements) {
    if (entry.code == 2234) continue;
    EXPECT_EQ(QueryValue("SELECT ID FROM ecg_result_japanese WHERE code = ? AND ParentID = 3", {entry.code}).toInt(),
              entry.id);
    EXPECT_EQ(QueryValue("SELECT name FROM ecg_result_japanese WHERE code = ?", {entry.code}).toString(),
              QString::fromUtf8(entry.text));
  }
  EXPECT_EQ(QueryValue("SELECT name FROM ecg_result_japanese WHERE code = 7400").toString(),
            QString("Ｓ１-Ｓ２-Ｓ３パターン"));
  // Refreshed codes the database does not hold are not added.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_result_japanese WHERE code = 8304").toInt(), 0);
  EXPECT_EQ(StatementRows(), 2 + 10);
}

TEST(SchemaUpgrade, AlterTableColumnRunsOnlyItsThreeModesAndSwallowsErrors) {
  ASSERT_TRUE(RegisterDataSource());
  CDatabase db;
  ASSERT_TRUE(db.Open());
  struct Case {
    int mode;
    const char* column;
    bool existsAfter;
  };
  const Case cases[] = {
      {0, "extra_text", true},     // added
      {0, "extra_text", true},     // already there: the failure is swallowed
      {0, "patient_name", true},   // a seed column: likewise
      {1, "other_one", false},     // ALTER COLUMN is not SQLite's: fails quietly
      {2, "other_two", false},
      {3, "other_three", false},   // no statement at all
      {-1, "other_four", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    AlterTableColumn(db, "ecg_file", c.column, "VARCHAR(255)", c.mode);
    EXPECT_EQ(HasColumn("ecg_file", c.column), c.existsAfter);
  }
  EXPECT_TRUE(db.IsOpen());
}
