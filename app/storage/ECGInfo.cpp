#include "app/storage/ECGInfo.h"

#include "app/settings/PatientSettings.h"

CECGInfo::CECGInfo()
    : m_patientName(QStringLiteral("     ")),
      m_age(QStringLiteral("    ")),
      m_gender(QStringLiteral("  ")),
      m_leadSpan(kLeadCount, 0),
      m_qrsNet(kLeadCount, 0),
      m_leadNames{"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"},
      m_windows(kLeadCount),
      m_templates(kLeadCount) {
  m_leadMarks.fill(DefaultWaveMarks());
}

CECGInfo::~CECGInfo() = default;

void CECGInfo::Reset() {
  const QDateTime now = QDateTime::currentDateTime();
  if (now.isValid()) {
    m_examTime = now;
    m_birthday = now;
  }
  GetHospitalSetting(m_hospital);
  GetOptionSettings(m_item1Caption, m_item2Caption);
  m_clinicNo.clear();
  m_hospitalNo.clear();
  m_item1.clear();
  m_item2.clear();
  m_patientName.clear();
  m_age.clear();
  m_gender.clear();
  m_patientId.clear();
  m_fileId = -1;
  ClearResults();
}

void CECGInfo::ClearResults() {
  m_hr = m_pDuration = m_pr = m_qrs = m_qt = m_qtc = 0;
  m_pAxis = m_qrsAxis = m_tAxis = 0;
  m_rv5sv1 = m_rAvl = m_sV3 = 0.0F;
  m_rv5sv1Valid = 0;
  m_pPresent = 0;
  m_analysed = 0;
  // Twelve entries stay, each emptied, whatever a loader left in the vectors.
  m_windows.assign(kLeadCount, {});
  m_templates.assign(kLeadCount, {});
  m_leadNames.assign(kLeadCount, QString());
  m_leadSpan.assign(kLeadCount, 0);
  m_qrsNet.assign(kLeadCount, 0);
  m_statements.clear();
  m_classification.clear();
  m_statementCodes.clear();
  m_minnesotaCodes.clear();
  m_qrsNames.clear();
}

void CECGInfo::AppendQrsName(const QString& name) {
  m_qrsNames += name.isEmpty() ? QStringLiteral(" ") : name;
  m_qrsNames += QLatin1Char('-');
}

void CECGInfo::SplitQrsNames(std::array<QString, kLeadCount>& names) const {
  QString rest = m_qrsNames;
  for (QString& name : names) {
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash < 0) {
      name.clear();
      rest.clear();
      continue;
    }
    name = rest.left(dash);
    rest = rest.mid(dash + 1);
  }
}
