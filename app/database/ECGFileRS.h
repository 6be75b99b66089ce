#pragma once
// Recordset over table ecg_file: one row per saved record.

#include "app/database/Recordset.h"

namespace tavrin::database {

class CECGFileRS : public CRecordset {
 public:
  // Without a database the recordset opens its own connection.
  explicit CECGFileRS(CDatabase* database = nullptr);

  LongField m_ecg_file_id;          // row key
  TextField m_ecg_file_path;        // full path of the record file, or a bare name in the records folder
  TextField m_patient_name;
  TextField m_patient_age;          // as entered
  TextField m_patient_gender;
  TextField m_patient_id;
  TextField m_patient_clinic_no;
  TextField m_patient_hospital_no;
  TextField m_patient_item1;
  TextField m_patient_item2;
  DateField m_check_date;           // examination date and time
  LongField m_ecg_hr;               // bpm
  SingleField m_ecg_p_axis;         // degrees
  SingleField m_ecg_qrs_axis;
  SingleField m_ecg_t_axis;
  LongField m_ecg_pr;               // ms
  LongField m_ecg_qrs;
  LongField m_ecg_qt;
  LongField m_ecg_qtc;
  SingleField m_ecg_rv5_sv1;        // mV
  TextField m_ecg_result;           // statement texts
  TextField m_ecg_classify;         // classification text
  LongField m_ecg_para_valid;       // 0/1
  LongField m_ecg_p_valid;          // 0/1
  LongField m_ecg_rv5sv1_valid;     // 0/1
  DateField m_patient_birthday;
  LongField m_ecg_p_width;          // ms
  SingleField m_r_avl;              // mV
  SingleField m_s_v3;               // mV
  TextField m_minnesota_code;
  TextField m_result_code;          // statement codes
  TextField m_ecg_qrs_name;
  TextField m_record_source;        // where an imported record came from (RecordSource.h); empty for a record saved here
};

}  // namespace tavrin::database
