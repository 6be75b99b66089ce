// Loading a stored record into a view and reading its visible seconds.
#include "app/records/WaveView.h"

#include "app/database/ECGFileRS.h"
#include "app/records/StoredRecordRow.h"
#include "app/storage/recordfile/RecordFile.h"

using tavrin::database::CECGFileRS;

QString StoredFilterLabel(uint32_t highPass, uint32_t lowPass, uint32_t mains) {
  QString label;
  switch (highPass) {
    case 14: label = QStringLiteral("BL:0.16Hz "); break;
    case 16: label = QStringLiteral("BL:0.32Hz "); break;
    case 18: label = QStringLiteral("BL:0.67Hz "); break;
    default: label = QStringLiteral("BL:OFF "); break;
  }
  switch (lowPass) {
    case 3: label += QStringLiteral("MF:20Hz "); break;
    case 5: label += QStringLiteral("MF:30Hz "); break;
    case 7: label += QStringLiteral("MF:40Hz "); break;
    default: label += QStringLiteral("MF:OFF "); break;
  }
  switch (mains) {
    case 0: label += QStringLiteral("AC:50Hz"); break;
    case 1: label += QStringLiteral("AC:60Hz"); break;
    default: label += QStringLiteral("AC:OFF"); break;
  }
  return label;
}

void CWaveView::LoadRecord(const QString& path) {
  recordPath = path;
  {
    CECGFileRS rs;
    if (FindStoredRow(rs, path)) {
      // The hospital name, gender index and captions stay as the record had them.
      CopyRowIntoRecord(rs, record);
      if (rs.m_ecg_file_path.Value() != path && rs.Edit()) {
        rs.m_ecg_file_path = path;
        rs.Update();
      }
      if (record.m_pDuration > kLongestPDuration && rs.Edit()) {
        rs.m_ecg_p_width = kReplacedPDuration;
        rs.Update();
        record.m_pDuration = kReplacedPDuration;
      }
    }
  }

  RecordFileContents contents;
  // Version 0x50 is refused by the reader: nothing of its header is applied.
  if (ReadRecordFile(path.toStdString(), contents) != RecordFileError::None) return;
  CurrentLeadSet = contents.header.leadSet;
  sampleRate = static_cast<int16_t>(contents.header.sampleRate);
  recordSeconds = static_cast<int16_t>(contents.header.seconds);
  if (contents.hasRecordMarks) record.m_marks = contents.recordMarks;
  if (contents.hasLeadMarks) record.m_leadMarks = contents.leadMarks;
  if (contents.hasTemplates) {
    record.m_templates.assign(kLeadCount, {});
    for (int lead = 0; lead < kLeadCount; ++lead) record.m_templates[lead] = contents.templates[lead];
  }
  if (contents.hasFilterCodes)
    filterLabel = StoredFilterLabel(contents.filterCodes[0], contents.filterCodes[1], contents.filterCodes[2]);
}

bool CWaveView::ReadWindow(SampleWindow& leads, int startMs, int lengthMs) {
  leads.assign(kLeadCount, {});
  if (recordPath.isEmpty() || startMs < 0 || lengthMs <= 0) return false;
  CECGInfo unused;
  return ReadRecordWindow(recordPath.toStdString(), startMs, lengthMs, leads, unused);
}
