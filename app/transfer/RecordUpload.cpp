/*
 * Turns the checked list rows into upload items and, once the batch has ended, the worker's state
 * into a report. Both halves work on one CProgressModual: the start clears its result text and
 * file list before refilling them, and the finish must call Cancel before it reads the text and
 * the cloud flag, because Cancel brings the results back.
 */
#include "app/transfer/RecordUpload.h"

#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/TransferTexts.h"

#include <QMessageBox>

#include <system_error>

namespace fs = std::filesystem;

QString StartRecordUpload(CProgressModual* worker, QWidget* owner, const std::vector<CheckedRecord>& checked) {
  if (checked.empty() || worker == nullptr) return QString();
  worker->ResultText().clear();
  worker->Files().clear();
  const int32_t targets = GetEnabledUploadTargets(false);
  if (targets == 0) return FormatString(kStringNoUploadTarget, {});
  for (const CheckedRecord& record : checked)
    worker->Files().push_back({StoredRecordPath(record.storedPath).string(), record.row, kItemNotExported, {}});
  if (worker->StartUpload(owner, targets)) return QString();
  return worker->ResultText();
}

BatchEndReport FinishRecordUpload(CProgressModual* worker, int ftpResult, int cloudResult) {
  BatchEndReport report;
  if (worker == nullptr) return report;
  worker->Cancel(true);
  report.text = worker->ResultText();
  report.show = !report.text.isEmpty();
  const int targets = worker->Targets();
  // A target that was not asked counts as met: with targets 1 and ftpResult 1 the cloud result
  // plays no part. The mask test below keeps a batch with no target from passing as a success.
  const bool ftpOk = !(targets & kTargetFtp) || ftpResult == 1;
  const bool cloudOk = !(targets & kTargetCloud) || (cloudResult == 1 && worker->CloudComplete());
  report.success = (targets & (kTargetFtp | kTargetCloud)) != 0 && ftpOk && cloudOk;
  return report;
}

void ShowBatchEndReport(QWidget* parent, const BatchEndReport& report) {
  if (!report.show) return;
  if (report.success) {
    QMessageBox::information(parent, QStringLiteral("Tavrin"), report.text);
  } else {
    QMessageBox box(QMessageBox::NoIcon, QString(), report.text, QMessageBox::Ok, parent);
    box.exec();
  }
}
