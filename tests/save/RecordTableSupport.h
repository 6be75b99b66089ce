#pragma once
// The record table (ecg_file) around a save: emptied before a test, and each
// saved row checked against its record, read back through the data source
// with plain SQL (not through the recordset that wrote it).

#include "app/database/DataSource.h"
#include "app/storage/ECGInfo.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QDateTime>

#include <filesystem>

// While it lives, the record database itself refuses every new ecg_file row
// (a trigger raises an error), as a full disk or a locked file would.
class RefusedRowInserts {
 public:
  RefusedRowInserts() {
    tavrin::database::CDatabase db;
    ok_ = db.Open() && db.ExecuteSQL(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_refuse_rows BEFORE INSERT ON "
                                                    "ecg_file BEGIN SELECT RAISE(ABORT, 'rows refused'); END"));
  }
  ~RefusedRowInserts() {
    tavrin::database::CDatabase db;
    if (db.Open()) db.ExecuteSQL(QStringLiteral("DROP TRIGGER IF EXISTS test_refuse_rows"));
  }
  RefusedRowInserts(const RefusedRowInserts&) = delete;
  RefusedRowInserts& operator=(const RefusedRowInserts&) = delete;
  bool Active() const { return ok_; }

 private:
  bool ok_ = false;
};

// While it lives, the record table is not there under its name: every
// recordset on it fails to open.
class RecordTableAway {
 public:
  RecordTableAway() {
    tavrin::database::CDatabase db;
    away_ = db.Open() && db.ExecuteSQL(QStringLiteral("ALTER TABLE ecg_file RENAME TO test_ecg_file_away"));
  }
  ~RecordTableAway() {
    tavrin::database::CDatabase db;
    if (away_ && db.Open()) db.ExecuteSQL(QStringLiteral("ALTER TABLE test_ecg_file_away RENAME TO ecg_file"));
  }
  RecordTableAway(const RecordTableAway&) = delete;
  RecordTableAway& operator=(const RecordTableAway&) = delete;
  bool Away() const { return away_; }

 private:
  bool away_ = false;
};

// Date-times as the row gives them back, to the second.
inline QString RowDateTime(const QVariant& value) {
  return value.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

inline void ExpectRowHoldsRecord(int32_t rowId, const CECGInfo& record, const std::filesystem::path& stored) {
  const QString where = QStringLiteral(" FROM ecg_file WHERE ecg_file_id = ?");
  const auto value = [&](const char* column) {
    return QueryValue(QStringLiteral("SELECT ") + QLatin1String(column) + where, {rowId});
  };
  EXPECT_EQ(value("ecg_file_path").toString().toStdString(), stored.string());
  EXPECT_EQ(value("patient_name").toString(), record.m_patientName);
  EXPECT_EQ(value("patient_age").toString(), record.m_age);
  EXPECT_EQ(value("patient_gender").toString(), record.m_gender);
  EXPECT_EQ(value("patient_id").toString(), record.m_patientId);
  EXPECT_EQ(value("patient_clinic_no").toString(), record.m_clinicNo);
  EXPECT_EQ(value("patient_hospital_no").toString(), record.m_hospitalNo);
  EXPECT_EQ(value("patient_item1").toString(), record.m_item1);
  EXPECT_EQ(value("patient_item2").toString(), record.m_item2);
  EXPECT_EQ(value("ecg_hr").toInt(), record.m_hr);
  EXPECT_EQ(value("ecg_p_width").toInt(), record.m_pDuration);
  EXPECT_EQ(value("ecg_pr").toInt(), record.m_pr);
  EXPECT_EQ(value("ecg_qrs").toInt(), record.m_qrs);
  EXPECT_EQ(value("ecg_qt").toInt(), record.m_qt);
  EXPECT_EQ(value("ecg_qtc").toInt(), record.m_qtc);
  EXPECT_FLOAT_EQ(value("ecg_p_axis").toFloat(), static_cast<float>(record.m_pAxis));
  EXPECT_FLOAT_EQ(value("ecg_qrs_axis").toFloat(), static_cast<float>(record.m_qrsAxis));
  EXPECT_FLOAT_EQ(value("ecg_t_axis").toFloat(), static_cast<float>(record.m_tAxis));
  EXPECT_FLOAT_EQ(value("ecg_rv5_sv1").toFloat(), record.m_rv5sv1);
  EXPECT_EQ(value("ecg_rv5sv1_valid").toInt(), record.m_rv5sv1Valid);
  EXPECT_EQ(value("ecg_para_valid").toInt(), record.m_analysed);
  EXPECT_EQ(value("ecg_p_valid").toInt(), record.m_pPresent);
  EXPECT_FLOAT_EQ(value("r_avl").toFloat(), record.m_rAvl);
  EXPECT_FLOAT_EQ(value("s_v3").toFloat(), record.m_sV3);
  EXPECT_EQ(value("ecg_result").toString(), record.m_statements);
  EXPECT_EQ(value("ecg_classify").toString(), record.m_classification);
  EXPECT_EQ(value("result_code").toString(), record.m_statementCodes);
  EXPECT_EQ(value("minnesota_code").toString(), record.m_minnesotaCodes);
  EXPECT_EQ(value("ecg_qrs_name").toString(), record.m_qrsNames);
  EXPECT_EQ(RowDateTime(value("check_date")), record.m_examTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  if (record.m_birthday.isValid())
    EXPECT_TRUE(RowDateTime(value("patient_birthday")).startsWith(record.m_birthday.toString(QStringLiteral("yyyy-MM-dd"))));
  else
    EXPECT_TRUE(value("patient_birthday").isNull());
}
