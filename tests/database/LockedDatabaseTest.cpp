#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/database/DatabaseCheck.h"
#include "app/database/ECGFileRS.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QElapsedTimer>

using namespace tavrin::database;

TEST(LockedDatabaseExplore, Texts) {
  ASSERT_TRUE(RegisterDataSource());
  CDatabase holder;
  ASSERT_TRUE(holder.Open());
  ASSERT_TRUE(holder.ExecuteSQL("BEGIN EXCLUSIVE")) << holder.LastError().toStdString();
  QElapsedTimer t; t.start();
  QString message;
  bool ok = CheckRecordDatabase(message);
  std::cout << "check " << ok << " " << t.elapsed() << "ms\n" << message.toStdString() << "\n";
  t.restart();
  CECGFileRS rs;
  ok = rs.Open();
  std::cout << "rs open " << ok << " " << t.elapsed() << " " << rs.LastError().toStdString() << "\n";
  holder.ExecuteSQL("ROLLBACK");
  ASSERT_TRUE(holder.ExecuteSQL("BEGIN IMMEDIATE")) << holder.LastError().toStdString();
  t.restart();
  CECGFileRS rs2;
  ok = rs2.Open();
  std::cout << "rs2 open " << ok << " " << t.elapsed() << " " << rs2.LastError().toStdString() << "\n";
  rs2.AddNew(); rs2.m_ecg_file_path = "x";
  ok = rs2.Update();
  std::cout << "update " << ok << " " << t.elapsed() << " " << rs2.LastError().toStdString() << "\n";
  holder.ExecuteSQL("ROLLBACK");
}
