// F8: the re-analysis dialog over the reviewed record, and the write-back of
// its result into a stored record's row and file.
#include "app/window/TavrinDlg.h"

#include "app/database/ECGFileRS.h"
#include "app/reanalysis/ReAnlyDlg.h"
#include "app/save/SaveRecord.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"

#include <QApplication>
#include <QScrollBar>

using tavrin::database::CECGFileRS;

namespace {

// The stored record's row by its id, rewritten with the record's results;
// returns the row's record file path (empty when the row was not found).
QString RewriteStoredRow(const CECGInfo& record, bool& tableOpened) {
  CECGFileRS rs;
  rs.SetFilter(QStringLiteral("ecg_file_id = ?"), {record.m_fileId});
  tableOpened = rs.Open();
  if (!tableOpened || rs.IsEOF()) return QString();
  const QString path = rs.m_ecg_file_path.Value();
  rs.Edit();
  rs.m_ecg_p_valid = record.m_pPresent;
  rs.m_ecg_para_valid = record.m_analysed != 0 ? 1 : 0;
  rs.m_ecg_hr = record.m_hr;
  rs.m_ecg_p_axis = static_cast<float>(record.m_pAxis);
  rs.m_ecg_p_width = record.m_pDuration;
  rs.m_ecg_pr = record.m_pr;
  rs.m_ecg_qrs = record.m_qrs;
  rs.m_ecg_qrs_axis = static_cast<float>(record.m_qrsAxis);
  rs.m_ecg_qtc = record.m_qtc;
  rs.m_ecg_qt = record.m_qt;
  rs.m_ecg_t_axis = static_cast<float>(record.m_tAxis);
  rs.m_ecg_result = record.m_statements;
  rs.m_result_code = record.m_statementCodes;
  rs.m_ecg_qrs_name = record.m_qrsNames;
  rs.m_minnesota_code = record.m_minnesotaCodes;
  rs.m_ecg_classify = record.m_classification;
  rs.m_ecg_rv5_sv1 = record.m_rv5sv1;
  rs.m_ecg_rv5sv1_valid = record.m_rv5sv1Valid;
  rs.m_r_avl = record.m_rAvl;
  rs.m_s_v3 = record.m_sV3;
  const bool updated = rs.Update();
  rs.Close();
  return updated ? path : QString();
}

// A bare file name lies in the records folder.
std::filesystem::path StoredFile(const QString& path) {
  std::filesystem::path file(path.toStdString());
  if (file.has_parent_path()) return file;
  QString dataPath;
  GetDataPathSetting(dataPath);
  return std::filesystem::path(dataPath.toStdString()) / file;
}

}  // namespace

void CTavrinDlg::OnReanalyse() {
  if (!initialised_ || !sample.IsIdle() || scrollBar->maximum() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RecordFileContents contents;
  if (ReadRecordFile(TempRecordFile(), contents) == RecordFileError::None &&
      (contents.header.version == kRecordVersion30 || contents.header.version == kRecordVersion40))
    // A record opened from the record manager is as long as its file says,
    // not as the last recording was.
    AnalyseTempRecord(contents.header.seconds);
  QApplication::restoreOverrideCursor();

  CReAnlyDlg dialog(&record, this);
  dialog.OnInitDialog();
  const int result = runReanalysisDialog ? runReanalysisDialog(dialog) : dialog.exec();
  if (result == QDialog::Accepted && record.m_fileId != -1) {
    bool tableOpened = false;
    const QString storedPath = RewriteStoredRow(record, tableOpened);
    if (tableOpened) CurrentHeartRate.store(record.m_hr);
    RecordFileContents temporary;
    if (ReadRecordFile(TempRecordFile(), temporary) == RecordFileError::None) {
      RecordResultsUpdate update;
      update.recordMarks = record.m_marks;
      if (temporary.header.version == kRecordVersion70) update.leadMarks = record.m_leadMarks;
      UpdateRecordResults(TempRecordFile(), update);
      // A row that was not found gives no path: nothing is copied.
      int error = 0;
      if (!storedPath.isEmpty()) CopyRecordFile(TempRecordFile(), StoredFile(storedPath), error, true);
    }
  }
  panelHidden = 0;
  Redraw();
}
