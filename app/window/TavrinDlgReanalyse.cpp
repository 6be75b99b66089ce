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
  SetRowResults(rs, record);
  const bool updated = rs.Update();
  rs.Close();
  return updated ? path : QString();
}

}  // namespace

void CTavrinDlg::OnReanalyse() {
  if (!initialised_ || !sample.IsIdle() || reviewSeconds == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RecordFileContents contents;
  if (ReadRecordFile(TempRecordFile(), contents) == RecordFileError::None &&
      (contents.header.version == kRecordVersion30 || contents.header.version == kRecordVersion40))
    // A record opened from the record manager is as long as its file says,
    // and of its file's rate (imports keep theirs), not as the last recording was.
    AnalyseTempRecord(contents.header.seconds, contents.header.sampleRate);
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
      if (!storedPath.isEmpty()) CopyRecordFile(TempRecordFile(), StoredRecordPath(storedPath), error, true);
    }
  }
  panelHidden = 0;
  Redraw();
}
