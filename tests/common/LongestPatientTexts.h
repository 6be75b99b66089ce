#pragma once
// An analysed record's header at its widest: a 30-character name, a long ID,
// a three-digit age and three-digit measurements, for the tests that check
// every display keeps such texts apart.

#include "app/storage/ECGInfo.h"

#include <QDateTime>

inline const QString kThirtyCharacterName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う");

inline void SetLongestPatientTexts(CECGInfo& r) {
  r.m_analysed = 1;
  r.m_patientName = kThirtyCharacterName;
  r.m_patientId = QStringLiteral("P-000000000123456789");
  r.m_gender = QStringLiteral("女性");
  r.m_birthday = QDateTime(QDate(1920, 2, 3), QTime(0, 0));
  r.m_age = QStringLiteral("104");
  r.m_pPresent = 1;
  r.m_hr = 188;
  r.m_pAxis = -178;
  r.m_qrsAxis = -120;
  r.m_tAxis = 170;
  r.m_pDuration = 132;
  r.m_pr = 320;
  r.m_qrs = 196;
  r.m_qt = 512;
  r.m_qtc = 598;
  r.m_rv5sv1Valid = 1;
  r.m_rv5sv1 = 11.932F;
  r.m_rAvl = 2.5F;
  r.m_sV3 = -3.0F;
}
