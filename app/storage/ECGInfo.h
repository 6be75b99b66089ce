#pragma once
// CECGInfo: one examination in memory — patient data, dates, analysis
// results, statement and code texts, wave marks, lead names, the sample
// windows being printed or exported, and the template beats. A plain value:
// copying copies every field deeply.
//
// Texts are UTF-8 inside the program (QString). Samples are amplifier units
// (microvolts); 32767 in a window or template is the pacemaker marker.

#include "app/storage/recordfile/RecordFileFormat.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CECGInfo {
 public:
  CECGInfo();
  CECGInfo(const CECGInfo&) = default;
  CECGInfo& operator=(const CECGInfo&) = default;
  virtual ~CECGInfo();

  // Ready for a new examination: dates now, hospital and captions from the
  // settings, patient texts emptied, not stored (m_fileId -1), results cleared.
  void Reset();
  // Results, windows, templates, lead names, spans and texts cleared; the
  // wave marks and measure blocks are left as they are.
  void ClearResults();
  // The one rule for a new recording, however it starts (F1 from idle or
  // from review, a restart, a new examination from the record manager): it
  // is not stored yet, so its row id is -1 until it is saved. A record opened
  // from the record manager takes its own row's id instead.
  void BeginNewRecording() { m_fileId = -1; }
  // Appends the name (a blank for an empty one) and "-".
  void AppendQrsName(const QString& name);
  // The 12 names of m_qrsNames, each taken up to the next "-"; names past
  // the last "-" are empty.
  void SplitQrsNames(std::array<QString, kLeadCount>& names) const;

  QDateTime m_examTime;
  QDateTime m_birthday;
  QString m_hospital;
  QString m_patientName;
  QString m_age;
  QString m_gender;
  QString m_patientId;
  QString m_clinicNo;
  QString m_hospitalNo;
  QString m_item1Caption;
  QString m_item1;
  QString m_item2Caption;
  QString m_item2;
  int32_t m_genderIndex = 0;
  int32_t m_fileId = -1;  // ecg_file row id; -1 not stored yet
  uint8_t m_analysed = 0;
  int16_t m_hr = 0;
  int16_t m_pDuration = 0;
  int16_t m_pr = 0;
  int16_t m_qrs = 0;
  int16_t m_qt = 0;
  int16_t m_qtc = 0;
  int16_t m_pAxis = 0;
  int16_t m_qrsAxis = 0;
  int16_t m_tAxis = 0;
  float m_rv5sv1 = 0.0F;  // mV
  float m_rAvl = 0.0F;    // mV
  float m_sV3 = 0.0F;     // mV
  uint8_t m_rv5sv1Valid = 0;
  uint8_t m_pPresent = 0;
  QString m_classification;
  QString m_statements;
  QString m_statementCodes;
  QString m_minnesotaCodes;
  QString m_qrsNames;
  WaveMarks m_marks = DefaultWaveMarks();
  std::array<WaveMarks, kLeadCount> m_leadMarks{};
  std::vector<int16_t> m_leadSpan;
  std::vector<int16_t> m_qrsNet;
  std::vector<QString> m_leadNames;
  std::vector<std::vector<int16_t>> m_windows;
  std::vector<std::vector<int16_t>> m_templates;
  std::array<LeadMeasureBlock, kLeadCount> m_measures{};
};
