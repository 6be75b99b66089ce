// Rows of the record table written, found, changed and read back through the
// recordsets, with every value passed as a bound parameter.

#include "app/database/DataSource.h"
#include "app/database/ECGFileRS.h"
#include "app/database/TermRS.h"
#include "tests/database/DatabaseTestSupport.h"

#include <atomic>
#include <thread>

using namespace tavrin::database;

namespace {

// Writes rows through CECGFileRS and CTermRS and checks them through a second recordset, a requery
// or plain SQL. A write goes Open, then AddNew or Edit, then field assignments, then Update; a
// selection is set with SetFilter, SetSort and SetRowLimit and takes effect at Open or Requery.
// The fixture starts from an empty record table, so row counts are exact, and AddRecord supplies
// rows by key. The last tests bring in shared connections, open transactions and threads to check
// what readers and writers see of each other.
class Recordsets : public ::testing::Test {
 protected:
  // Each test counts the rows it wrote, whatever ran before it in the process.
  void SetUp() override { ASSERT_TRUE(EmptyRecordTable()); }

  // Adds a row with a path and a name only; returns its key.
  int AddRecord(const QString& path, const QString& name) {
    CECGFileRS rs;
    // The assertions here are EXPECT because ASSERT needs a function that returns void; a failure
    // is reported and the function goes on.
    EXPECT_TRUE(rs.Open()) << rs.LastError().toStdString();
    EXPECT_TRUE(rs.AddNew());
    rs.m_ecg_file_path = path;
    rs.m_patient_name = name;
    EXPECT_TRUE(rs.Update()) << rs.LastError().toStdString();
    return rs.m_ecg_file_id;
  }
};

// Picks values that a careless column type or conversion would change: long text, trailing spaces,
// both integer limits, fractions that binary floats cannot hold exactly. The key is left out
// because Update supplies it.
void FillEveryColumn(CECGFileRS& rs) {
  rs.m_ecg_file_path = "/home/user/TavrinData/001-20240305091530.tavrin";
  // ①, ㈱ and 髙 lie outside plain JIS X 0208, so a conversion through that character set would lose
  // them.
  rs.m_patient_name = "佐藤 花子 ①㈱髙";
  rs.m_patient_age = "45";
  rs.m_patient_gender = "女性";
  rs.m_patient_id = "000123";
  rs.m_patient_clinic_no = "外来-7";
  rs.m_patient_hospital_no = "H-99";
  rs.m_patient_item1 = "身長170";
  rs.m_patient_item2 = QString(300, QChar(0x5FC3));  // longer than the 255 characters a text column holds
  // The 250 milliseconds show whether the fraction of a second survives storage.
  rs.m_check_date = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30, 250));
  rs.m_ecg_hr = 72;
  rs.m_ecg_p_axis = 45.5f;
  rs.m_ecg_qrs_axis = -30.0f;
  rs.m_ecg_t_axis = 0.1f;
  rs.m_ecg_pr = 160;
  rs.m_ecg_qrs = 96;
  rs.m_ecg_qt = 380;
  rs.m_ecg_qtc = 2147483647;
  rs.m_ecg_rv5_sv1 = 3.456f;
  rs.m_ecg_result = "洞調律 左室高電位 ";
  rs.m_ecg_classify = "境界域(9130)";
  rs.m_ecg_para_valid = 1;
  rs.m_ecg_p_valid = 1;
  rs.m_ecg_rv5sv1_valid = 0;
  rs.m_patient_birthday = QDateTime(QDate(1963, 1, 31), QTime(0, 0));
  // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
  // before the minus sign is applied.
  rs.m_ecg_p_width = -2147483647 - 1;
  rs.m_r_avl = -1.25f;
  rs.m_s_v3 = 1e-7f;
  rs.m_minnesota_code = "1-1-1 4-2";
  rs.m_result_code = "9130 1100 5211 ";
  rs.m_ecg_qrs_name = "qR-rS-";
}

// Compares floats with exact equality on purpose: a value must come back as the same float, not a
// near one. The key is not compared, so the caller checks it. A column added to FillEveryColumn
// needs a line here too, or it goes unchecked.
void ExpectSameRow(const CECGFileRS& a, const CECGFileRS& b) {
  EXPECT_EQ(a.m_ecg_file_path.Value(), b.m_ecg_file_path.Value());
  EXPECT_EQ(a.m_patient_name.Value(), b.m_patient_name.Value());
  EXPECT_EQ(a.m_patient_age.Value(), b.m_patient_age.Value());
  EXPECT_EQ(a.m_patient_gender.Value(), b.m_patient_gender.Value());
  EXPECT_EQ(a.m_patient_id.Value(), b.m_patient_id.Value());
  EXPECT_EQ(a.m_patient_clinic_no.Value(), b.m_patient_clinic_no.Value());
  EXPECT_EQ(a.m_patient_hospital_no.Value(), b.m_patient_hospital_no.Value());
  EXPECT_EQ(a.m_patient_item1.Value(), b.m_patient_item1.Value());
  EXPECT_EQ(a.m_patient_item2.Value(), b.m_patient_item2.Value());
  EXPECT_EQ(a.m_check_date.Value(), b.m_check_date.Value());
  EXPECT_EQ(a.m_ecg_hr.Value(), b.m_ecg_hr.Value());
  EXPECT_EQ(a.m_ecg_p_axis.Value(), b.m_ecg_p_axis.Value());
  EXPECT_EQ(a.m_ecg_qrs_axis.Value(), b.m_ecg_qrs_axis.Value());
  EXPECT_EQ(a.m_ecg_t_axis.Value(), b.m_ecg_t_axis.Value());
  EXPECT_EQ(a.m_ecg_pr.Value(), b.m_ecg_pr.Value());
  EXPECT_EQ(a.m_ecg_qrs.Value(), b.m_ecg_qrs.Value());
  EXPECT_EQ(a.m_ecg_qt.Value(), b.m_ecg_qt.Value());
  EXPECT_EQ(a.m_ecg_qtc.Value(), b.m_ecg_qtc.Value());
  EXPECT_EQ(a.m_ecg_rv5_sv1.Value(), b.m_ecg_rv5_sv1.Value());
  EXPECT_EQ(a.m_ecg_result.Value(), b.m_ecg_result.Value());
  EXPECT_EQ(a.m_ecg_classify.Value(), b.m_ecg_classify.Value());
  EXPECT_EQ(a.m_ecg_para_valid.Value(), b.m_ecg_para_valid.Value());
  EXPECT_EQ(a.m_ecg_p_valid.Value(), b.m_ecg_p_valid.Value());
  EXPECT_EQ(a.m_ecg_rv5sv1_valid.Value(), b.m_ecg_rv5sv1_valid.Value());
  EXPECT_EQ(a.m_patient_birthday.Value(), b.m_patient_birthday.Value());
  EXPECT_EQ(a.m_ecg_p_width.Value(), b.m_ecg_p_width.Value());
  EXPECT_EQ(a.m_r_avl.Value(), b.m_r_avl.Value());
  EXPECT_EQ(a.m_s_v3.Value(), b.m_s_v3.Value());
  EXPECT_EQ(a.m_minnesota_code.Value(), b.m_minnesota_code.Value());
  EXPECT_EQ(a.m_result_code.Value(), b.m_result_code.Value());
  EXPECT_EQ(a.m_ecg_qrs_name.Value(), b.m_ecg_qrs_name.Value());
}

}  // namespace

TEST(RecordRow, ANewRecordsetHoldsEmptyTextsZerosAndTheNoDate) {
  CECGFileRS rs;
  EXPECT_EQ(rs.m_patient_name.Value(), QString());
  EXPECT_EQ(rs.m_ecg_hr.Value(), 0);
  EXPECT_EQ(rs.m_ecg_rv5_sv1.Value(), 0.0f);
  // A date field that was not assigned holds noon on 1 January 1900, an ordinary valid value.
  const QDateTime noDate(QDate(1900, 1, 1), QTime(12, 0));
  EXPECT_EQ(rs.m_check_date.Value(), noDate);
  EXPECT_EQ(rs.m_patient_birthday.Value(), noDate);
  // The starting date is a value and not a null, so a field has to be set to null explicitly or
  // read as null from a row.
  EXPECT_FALSE(rs.m_check_date.IsNull());
}

TEST_F(Recordsets, ARecordRowReadsBackEqualToWhatWasWritten) {
  CECGFileRS written;
  ASSERT_TRUE(written.Open());
  ASSERT_TRUE(written.AddNew());
  FillEveryColumn(written);
  ASSERT_TRUE(written.Update()) << written.LastError().toStdString();
  ASSERT_GT(written.m_ecg_file_id.Value(), 0);
  // The fields keep what was written.
  EXPECT_EQ(written.m_patient_name.Value(), QString("佐藤 花子 ①㈱髙"));

  // A second recordset is used so that the values come from the database and not from the fields
  // still held by the writer.
  CECGFileRS read;
  read.SetFilter("[ecg_file_id] = ?", {written.m_ecg_file_id.Value()});
  ASSERT_TRUE(read.Open());
  ASSERT_EQ(read.GetRecordCount(), 1);
  EXPECT_EQ(read.m_ecg_file_id.Value(), written.m_ecg_file_id.Value());
  ExpectSameRow(read, written);
  EXPECT_FALSE(read.m_check_date.IsNull());
}

TEST_F(Recordsets, NewRowIdsFollowEachOtherOnTheSameConnection) {
  const int first = AddRecord("a.tavrin", "a");
  const int second = AddRecord("b.tavrin", "b");
  // Holds only while nothing else inserts between the two calls.
  EXPECT_EQ(second, first + 1);
}

TEST_F(Recordsets, ColumnsNotSetOnANewRowStayNull) {
  const int id = AddRecord("only-path.tavrin", "only name");

  // Asks the database directly, so the check does not depend on how a recordset represents null.
  // The count is 1 only if all five columns are null.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_file WHERE ecg_file_id = ? AND ecg_hr IS NULL AND check_date IS NULL"
                       " AND patient_birthday IS NULL AND ecg_p_axis IS NULL AND patient_id IS NULL",
                       {id})
                .toInt(),
            1);
  CECGFileRS rs;
  rs.SetFilter("[ecg_file_id] = ?", {id});
  ASSERT_TRUE(rs.Open());
  EXPECT_TRUE(rs.m_ecg_hr.IsNull());
  EXPECT_TRUE(rs.m_check_date.IsNull());
  // A null read from a row gives an invalid date, not the 1900 date that a new recordset starts
  // with.
  EXPECT_FALSE(rs.m_check_date.Value().isValid());
  EXPECT_TRUE(rs.m_patient_id.IsNull());
  EXPECT_FALSE(rs.m_patient_name.IsNull());
}

TEST_F(Recordsets, ADateSetToNullIsStoredAsNull) {
  CECGFileRS rs;
  ASSERT_TRUE(rs.Open());
  ASSERT_TRUE(rs.AddNew());
  rs.m_check_date = QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59));
  // Null here is an assignment like the date above it, made between AddNew and Update.
  rs.m_patient_birthday.SetNull();
  ASSERT_TRUE(rs.Update());
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_file WHERE patient_birthday IS NULL AND check_date IS NOT NULL").toInt(), 1);
}

TEST_F(Recordsets, TypedValuesWithQuotesBracketsAndStatementMarksAreStoredAndFoundUnchanged) {
  // Each text would end a quoted literal, start a comment or act as a wildcard or bracket if it
  // were pasted into the statement instead of bound.
  const QStringList hostile = {
      "O'Brien",
      "\"quoted\" [bracket] ]",
      "x'; DROP TABLE ecg_file; --",
      "a -- b ; c /* d */",
      "山田' OR '1'='1",
      "100% _under_ \\back\\",
  };
  // All rows share one path, so only the name can tell them apart in the searches below.
  for (const QString& name : hostile) AddRecord("file.tavrin", name);

  for (const QString& name : hostile) {
    SCOPED_TRACE(name.toStdString());
    CECGFileRS rs;
    rs.SetFilter("[patient_name] = ?", {name});
    ASSERT_TRUE(rs.Open()) << rs.LastError().toStdString();
    // Exactly one row matters: pasted in, the name ending in OR '1'='1 would make the condition
    // true for all six rows.
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.m_patient_name.Value(), name);
  }
  // The name search's contains-pattern, with the typed text bound inside it.
  CECGFileRS rs;
  // The outer percent signs are wildcards and the text between them is literal; of the six names
  // only the one with DROP TABLE contains it.
  rs.SetFilter("[patient_name] LIKE ?", {QString("%'; DROP%")});
  ASSERT_TRUE(rs.Open());
  EXPECT_EQ(rs.GetRecordCount(), 1);
  // All six rows are still there, so none of the texts ran as a statement.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_file").toInt(), hostile.size());
}

TEST_F(Recordsets, EditWritesTheChangedColumnsOfTheCurrentRowOnly) {
  const int id = AddRecord("edit.tavrin", "before");
  {
    CECGFileRS rs;
    rs.SetFilter("[ecg_file_id] = ?", {id});
    ASSERT_TRUE(rs.Open());
    // Edit acts on the row that Open made current; the assignments that follow reach the table
    // only with Update.
    ASSERT_TRUE(rs.Edit());
    rs.m_ecg_hr = 61;
    rs.m_ecg_result = "洞徐脈 ";
    ASSERT_TRUE(rs.Update()) << rs.LastError().toStdString();
  }
  CECGFileRS rs;
  rs.SetFilter("[ecg_file_id] = ?", {id});
  ASSERT_TRUE(rs.Open());
  EXPECT_EQ(rs.m_ecg_hr.Value(), 61);
  EXPECT_EQ(rs.m_ecg_result.Value(), QString("洞徐脈 "));
  // The name was not assigned during the edit, so it must keep its value, and the null date below
  // must not turn into a default.
  EXPECT_EQ(rs.m_patient_name.Value(), QString("before"));
  EXPECT_TRUE(rs.m_check_date.IsNull());
}

TEST_F(Recordsets, MovesSortAndDeleteWalkTheRowsAsSelected) {
  for (int i = 1; i <= 4; ++i) AddRecord(QString("%1.tavrin").arg(i), QString("p%1").arg(i));

  CECGFileRS rs;
  // Descending keys give the order p4, p3, p2, p1, which the moves below follow.
  rs.SetSort("ecg_file_id DESC");
  ASSERT_TRUE(rs.Open());
  ASSERT_EQ(rs.GetRecordCount(), 4);
  EXPECT_FALSE(rs.IsBOF());
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p4"));
  rs.MoveLast();
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p1"));
  // One step past the last row reaches the end state; MoveFirst leads back out of it.
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  rs.MoveFirst();
  rs.MoveNext();
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p3"));

  // Delete, then walk on: the deleted row is passed over, also after a step back.
  ASSERT_TRUE(rs.Delete());
  // The position stays on the deleted p3 until the next move, so the loop of a caller can delete
  // and then step on as usual.
  EXPECT_TRUE(rs.IsDeleted());
  rs.MoveNext();
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p2"));
  // From p2 the step back passes over the deleted p3 and lands on p4.
  rs.MovePrev();
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p4"));
  rs.MovePrev();
  EXPECT_TRUE(rs.IsBOF());
  // The count falls from 4 to 3 at once, without a requery.
  EXPECT_EQ(rs.GetRecordCount(), 3);

  ASSERT_TRUE(rs.Requery());
  EXPECT_EQ(rs.GetRecordCount(), 3);
  // Requery runs the selection again and starts at its first row, wherever the position was
  // before.
  EXPECT_EQ(rs.m_patient_name.Value(), QString("p4"));

  CECGFileRS none;
  none.SetFilter("[patient_name] = ?", {QString("nobody")});
  ASSERT_TRUE(none.Open());
  // An empty selection is at its beginning and its end at the same time, and with no current row
  // Edit and Delete return false.
  EXPECT_TRUE(none.IsEOF());
  EXPECT_TRUE(none.IsBOF());
  EXPECT_EQ(none.GetRecordCount(), 0);
  EXPECT_FALSE(none.Edit());
  EXPECT_FALSE(none.Delete());
}

TEST_F(Recordsets, ARowLimitReadsTheFirstRowsOfTheSortOrder) {
  for (int i = 1; i <= 5; ++i) AddRecord(QString("limit-%1.tavrin").arg(i), QString("limited"));
  CECGFileRS rs;
  rs.SetFilter("patient_name = ?", {QString("limited")});
  rs.SetSort("ecg_file_path DESC");
  // The limit applies after the sort: of limit-1 to limit-5 in descending order, limit-5 and
  // limit-4 are read.
  rs.SetRowLimit(2);
  ASSERT_TRUE(rs.Open());
  EXPECT_EQ(rs.GetRecordCount(), 2);
  EXPECT_EQ(rs.m_ecg_file_path.Value(), QString("limit-5.tavrin"));
  // Changing the limit does not touch the rows already read; the requery applies it.
  rs.SetRowLimit(0);
  ASSERT_TRUE(rs.Requery());
  EXPECT_EQ(rs.GetRecordCount(), 5) << "0 reads every row";
}

TEST_F(Recordsets, RefusesSelectionsThatCouldCarryOtherSql) {
  AddRecord("x.tavrin", "x");
  struct Case {
    const char* name;
    QString filter;
    QVariantList values;
    QString sort;
  };
  // The first four cases break the sort, the next two the condition, and the last two the match
  // between question marks and bound values, for example two marks with one value.
  const std::vector<Case> cases = {
      {"sort on a column that is not bound", {}, {}, "nosuchcolumn"},
      {"statement after the sort", {}, {}, "ecg_file_id; DROP TABLE ecg_file"},
      {"expression as sort", {}, {}, "(SELECT 1)"},
      {"sort word that is no direction", {}, {}, "ecg_file_id DESCENDING"},
      {"statement mark in the condition", "[ecg_hr] = 1; DELETE FROM ecg_file", {}, {}},
      {"comment in the condition", "[ecg_hr] = 1 --", {}, {}},
      {"fewer values than marks", "[ecg_hr] = ? AND [ecg_qt] = ?", {1}, {}},
      {"more values than marks", "[ecg_hr] = ?", {1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CECGFileRS rs;
    rs.SetFilter(c.filter, c.values);
    rs.SetSort(c.sort);
    EXPECT_FALSE(rs.Open());
    EXPECT_FALSE(rs.LastError().isEmpty());
    // A refused selection leaves the recordset closed with an error text, so a caller cannot go on
    // to read rows from it.
    EXPECT_FALSE(rs.IsOpen());
  }
  // The row added at the start is still there, so neither the DROP nor the DELETE in the cases was
  // carried out.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_file").toInt(), 1);

  CECGFileRS sorted;
  // The counterpart to the refusals: brackets, a lower-case direction and several columns are all
  // accepted.
  sorted.SetSort("[check_date] desc, patient_name ASC");
  EXPECT_TRUE(sorted.Open()) << sorted.LastError().toStdString();
}

TEST_F(Recordsets, ARecordsetOnASharedConnectionLeavesItOpen) {
  CDatabase db;
  ASSERT_TRUE(db.Open());
  {
    // The recordset borrows the open connection and ends with the inner block, so the check after
    // the block sees what its destructor did to it.
    CTermRS terms(&db);
    terms.SetSort("term_id");
    ASSERT_TRUE(terms.Open());
    ASSERT_TRUE(terms.AddNew());
    terms.m_term_string = "洞調律\r\n左室高電位\r\n";
    ASSERT_TRUE(terms.Update());
    EXPECT_GT(terms.m_term_id.Value(), 0);
    // Reads the table again, so the line breaks are compared as stored and not as assigned.
    ASSERT_TRUE(terms.Requery());
    ASSERT_EQ(terms.GetRecordCount(), 1);
    EXPECT_EQ(terms.m_term_string.Value(), QString("洞調律\r\n左室高電位\r\n"));
  }
  EXPECT_TRUE(db.IsOpen());
  // Shows that the connection still works, and removes the row again so that a further run finds
  // just the one row it expects.
  EXPECT_TRUE(db.ExecuteSQL("DELETE FROM term_template"));
}

TEST_F(Recordsets, AReaderAndAWriterWorkSideBySide) {
  AddRecord("first.tavrin", "first");
  CECGFileRS reader;
  ASSERT_TRUE(reader.Open());
  ASSERT_EQ(reader.GetRecordCount(), 1);

  // A writer adds while the reader holds its rows.
  AddRecord("second.tavrin", "second");
  ASSERT_TRUE(reader.Requery());
  EXPECT_EQ(reader.GetRecordCount(), 2);

  // While a writer's transaction is open the reader still reads the committed rows.
  CDatabase writer;
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.BeginTrans());
  // Stays uncommitted until CommitTrans below: the requery still counts 2 rows, and the open
  // transaction keeps other writers out.
  ASSERT_TRUE(writer.ExecuteSQL("INSERT INTO ecg_file (patient_name) VALUES (?)", {QString("third")}));
  ASSERT_TRUE(reader.Requery()) << reader.LastError().toStdString();
  EXPECT_EQ(reader.GetRecordCount(), 2);

  // A second writer gives up after the busy time-out with the driver's text, and
  // succeeds once the first has committed.
  CECGFileRS blocked;
  // Opening only reads, so it succeeds despite the other transaction; the lock is met at Update.
  ASSERT_TRUE(blocked.Open());
  ASSERT_TRUE(blocked.AddNew());
  blocked.m_patient_name = "fourth";
  EXPECT_FALSE(blocked.Update());
  EXPECT_TRUE(blocked.LastError().contains("locked")) << blocked.LastError().toStdString();
  ASSERT_TRUE(writer.CommitTrans());
  // The row is started and filled anew after the failed Update instead of relying on what the
  // fields still hold.
  ASSERT_TRUE(blocked.AddNew());
  blocked.m_patient_name = "fourth";
  EXPECT_TRUE(blocked.Update()) << blocked.LastError().toStdString();

  ASSERT_TRUE(reader.Requery());
  // first, second, third and fourth: the refused attempt left no row of its own.
  EXPECT_EQ(reader.GetRecordCount(), 4);
}

TEST_F(Recordsets, ADateRangeOfOneDayFindsTheRecordsOfThatWholeDay) {
  const QDate day(2024, 5, 1);
  // Five times around the day: the last millisecond before it, its midnight, one with
  // milliseconds, its last full second, and the next midnight. Only the middle three belong to the
  // day.
  const QDateTime times[] = {
      QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)), QDateTime(day, QTime(0, 0)),
      QDateTime(day, QTime(12, 30, 15, 250)), QDateTime(day, QTime(23, 59, 59)),
      QDateTime(day.addDays(1), QTime(0, 0)),
  };
  for (const QDateTime& time : times) {
    CECGFileRS rs;
    ASSERT_TRUE(rs.Open());
    ASSERT_TRUE(rs.AddNew());
    rs.m_check_date = time;
    ASSERT_TRUE(rs.Update());
  }
  CECGFileRS rs;
  // Both ends are inclusive, so records at exactly 00:00:00 and 23:59:59 are found.
  rs.SetFilter("[check_date] >= ? AND [check_date] <= ?",
               {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))});
  rs.SetSort("check_date DESC");
  ASSERT_TRUE(rs.Open()) << rs.LastError().toStdString();
  ASSERT_EQ(rs.GetRecordCount(), 3);
  // Newest first: index 3 is 23:59:59 and, after MoveLast, index 1 is midnight.
  EXPECT_EQ(rs.m_check_date.Value(), times[3]);
  rs.MoveLast();
  EXPECT_EQ(rs.m_check_date.Value(), times[1]);
}

TEST_F(Recordsets, AWriterThreadAndAReaderThreadBothGetThrough) {
  // Each thread opens its own connections; the busy time-out lets each wait
  // for the other's short lock instead of failing.
  constexpr int kRows = 40;
  // The flag and the counters are shared between threads, hence atomic; the threads only count
  // failures, and the test asserts on the totals after both are done.
  std::atomic<bool> writing{true};
  std::atomic<int> writeFailures{0};
  std::atomic<int> readFailures{0};
  std::atomic<int> reads{0};
  std::thread writer([&] {
    for (int i = 0; i < kRows; ++i) {
      CECGFileRS rs;
      if (!rs.Open() || !rs.AddNew()) {
        ++writeFailures;
        // A row that could not be started is counted as one failure and skipped, so the loop still
        // reaches its end.
        continue;
      }
      rs.m_patient_name = QString("患者%1").arg(i);
      if (!rs.Update()) ++writeFailures;
    }
    // Ends the loop of the reader; it is set after failed writes too, or the reader would run
    // forever.
    writing = false;
  });
  std::thread reader([&] {
    CECGFileRS rs;
    if (!rs.Open()) ++readFailures;
    // The second condition guarantees at least one read even if the writer finishes before the
    // reader gets going.
    while (writing || reads == 0) {
      if (!rs.Requery()) ++readFailures;
      ++reads;
    }
  });
  // Both threads use local variables of this test by reference, so they must end before the totals
  // are read and the test returns.
  writer.join();
  reader.join();
  EXPECT_EQ(writeFailures, 0);
  EXPECT_EQ(readFailures, 0);
  // All 40 rows must be there, which also catches a write that reported success but was lost.
  EXPECT_EQ(QueryValue("SELECT count(*) FROM ecg_file").toInt(), kRows);
}
