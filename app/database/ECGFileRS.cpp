#include "app/database/ECGFileRS.h"

namespace tavrin::database {
namespace {

const QDateTime kNoDate(QDate(1900, 1, 1), QTime(12, 0));

}  // namespace

CECGFileRS::CECGFileRS(CDatabase* database)
    : CRecordset(database, "ecg_file"),
      m_ecg_file_id(0),
      m_check_date(kNoDate),
      m_ecg_hr(0),
      m_ecg_p_axis(0.0f),
      m_ecg_qrs_axis(0.0f),
      m_ecg_t_axis(0.0f),
      m_ecg_pr(0),
      m_ecg_qrs(0),
      m_ecg_qt(0),
      m_ecg_qtc(0),
      m_ecg_rv5_sv1(0.0f),
      m_ecg_para_valid(0),
      m_ecg_p_valid(0),
      m_ecg_rv5sv1_valid(0),
      m_patient_birthday(kNoDate),
      m_ecg_p_width(0),
      m_r_avl(0.0f),
      m_s_v3(0.0f) {
  Bind("ecg_file_id", m_ecg_file_id);
  Bind("ecg_file_path", m_ecg_file_path);
  Bind("patient_name", m_patient_name);
  Bind("patient_age", m_patient_age);
  Bind("patient_gender", m_patient_gender);
  Bind("patient_id", m_patient_id);
  Bind("patient_clinic_no", m_patient_clinic_no);
  Bind("patient_hospital_no", m_patient_hospital_no);
  Bind("patient_item1", m_patient_item1);
  Bind("patient_item2", m_patient_item2);
  Bind("check_date", m_check_date);
  Bind("ecg_hr", m_ecg_hr);
  Bind("ecg_p_axis", m_ecg_p_axis);
  Bind("ecg_qrs_axis", m_ecg_qrs_axis);
  Bind("ecg_t_axis", m_ecg_t_axis);
  Bind("ecg_pr", m_ecg_pr);
  Bind("ecg_qrs", m_ecg_qrs);
  Bind("ecg_qt", m_ecg_qt);
  Bind("ecg_qtc", m_ecg_qtc);
  Bind("ecg_rv5_sv1", m_ecg_rv5_sv1);
  Bind("ecg_result", m_ecg_result);
  Bind("ecg_classify", m_ecg_classify);
  Bind("ecg_para_valid", m_ecg_para_valid);
  Bind("ecg_p_valid", m_ecg_p_valid);
  Bind("ecg_rv5sv1_valid", m_ecg_rv5sv1_valid);
  Bind("patient_birthday", m_patient_birthday);
  Bind("ecg_p_width", m_ecg_p_width);
  Bind("r_avl", m_r_avl);
  Bind("s_v3", m_s_v3);
  Bind("minnesota_code", m_minnesota_code);
  Bind("result_code", m_result_code);
  Bind("ecg_qrs_name", m_ecg_qrs_name);
  Bind("record_source", m_record_source);
}

}  // namespace tavrin::database
