#include "app/records/StoredRecordRow.h"

using tavrin::database::CECGFileRS;

bool FindStoredRow(CECGFileRS& rs, const QString& path) {
  rs.SetFilter(QStringLiteral("ecg_file_path = ?"), {path});
  rs.SetSort(QStringLiteral("ecg_file_id"));
  return rs.Open() && !rs.IsEOF();
}

void StartRecordFromRow(CECGInfo& record, int32_t foundRowId) {
  record.Reset();
  record.m_fileId = foundRowId;
}

bool StoredDateValid(const tavrin::database::DateField& field) { return !field.IsNull() && field.Value().isValid(); }

void CopyRowPatient(const CECGFileRS& rs, CECGInfo& record) {
  record.m_patientName = rs.m_patient_name.Value();
  record.m_age = rs.m_patient_age.Value();
  record.m_gender = rs.m_patient_gender.Value();
  record.m_patientId = rs.m_patient_id.Value();
  record.m_clinicNo = rs.m_patient_clinic_no.Value();
  record.m_hospitalNo = rs.m_patient_hospital_no.Value();
  record.m_item1 = rs.m_patient_item1.Value();
  record.m_item2 = rs.m_patient_item2.Value();
  if (StoredDateValid(rs.m_patient_birthday)) record.m_birthday = rs.m_patient_birthday.Value();
}

void CopyRowIntoRecord(const CECGFileRS& rs, CECGInfo& record) {
  record.m_fileId = rs.m_ecg_file_id.Value();
  record.m_analysed = rs.m_ecg_para_valid.Value() != 0 ? 1 : 0;
  record.m_pPresent = rs.m_ecg_p_valid.Value() != 0 ? 1 : 0;
  record.m_rv5sv1Valid = rs.m_ecg_rv5sv1_valid.Value() != 0 ? 1 : 0;
  record.m_hr = static_cast<int16_t>(rs.m_ecg_hr.Value());
  record.m_pDuration = static_cast<int16_t>(rs.m_ecg_p_width.Value());
  record.m_pr = static_cast<int16_t>(rs.m_ecg_pr.Value());
  record.m_qrs = static_cast<int16_t>(rs.m_ecg_qrs.Value());
  record.m_qt = static_cast<int16_t>(rs.m_ecg_qt.Value());
  record.m_qtc = static_cast<int16_t>(rs.m_ecg_qtc.Value());
  record.m_pAxis = static_cast<int16_t>(rs.m_ecg_p_axis.Value());
  record.m_qrsAxis = static_cast<int16_t>(rs.m_ecg_qrs_axis.Value());
  record.m_tAxis = static_cast<int16_t>(rs.m_ecg_t_axis.Value());
  record.m_rv5sv1 = rs.m_ecg_rv5_sv1.Value();
  record.m_rAvl = rs.m_r_avl.Value();
  record.m_sV3 = rs.m_s_v3.Value();
  record.m_statements = rs.m_ecg_result.Value();
  record.m_classification = rs.m_ecg_classify.Value();
  record.m_minnesotaCodes = rs.m_minnesota_code.Value();
  record.m_statementCodes = rs.m_result_code.Value();
  record.m_qrsNames = rs.m_ecg_qrs_name.Value();
  CopyRowPatient(rs, record);
  if (StoredDateValid(rs.m_check_date)) record.m_examTime = rs.m_check_date.Value();
}
