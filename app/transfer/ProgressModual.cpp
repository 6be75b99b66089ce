#include "app/transfer/ProgressModual.h"

#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/database/ECGFileRS.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/transfer/AWSUpload.h"
#include "app/transfer/CloudSettings.h"
#include "app/transfer/FTPUpload.h"
#include "app/transfer/StandardXmlExport.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/TransferTexts.h"
#include "app/transfer/UploadExports.h"

#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace fs = std::filesystem;

// Everything the worker thread touches. Shared with the thread so that a
// worker that was let go still owns what it uses.
struct CProgressModual::Job {
  // Written on the UI thread before the start, read by the worker.
  std::vector<UploadFileItem> items;
  int targets = 0;
  bool ftpConfigured = false;
  bool cloudConfigured = false;
  FtpUploadDestination ftp;
  CloudAccount cloud;
  fs::path helperFolder;
  fs::path recordsFolder;
  std::function<void(BatchStage, int)> stageHook;
  std::atomic<bool> cancel{false};
  TransferUnderWay underWay;  // while the worker or its owner holds the job

  // Results, written by the worker, read by the UI thread after the end.
  QString resultText;
  int ftpResult = 0;
  int cloudResult = 0;
  bool cloudComplete = false;

  // The end: set under endMutex so that the waiter cannot miss the
  // notification, and atomic because the cancel's wait reads it on the
  // window's thread while the worker sets it.
  std::mutex endMutex;
  std::condition_variable ended;
  std::atomic<bool> done{false};

  // The windows the worker posts to, under postMutex; cleared when the
  // worker is let go, so it never posts to a window that has gone.
  std::mutex postMutex;
  CProgressDlg* window = nullptr;
  QObject* owner = nullptr;
  int formatId = 0;
  QString format;
  QString progressText;

  void Post(int operation, int value) {
    std::lock_guard lock(postMutex);
    if (window != nullptr) window->PostProgress(operation, value);
  }
  void PostEnd() {
    std::lock_guard lock(postMutex);
    if (owner != nullptr)
      acquisition::AcquisitionEvent::Post(owner, kBatchEndMessage, ftpResult, cloudResult);
  }
  void SetProgressText(int id, const QString& argument) {
    std::lock_guard lock(postMutex);
    if (id != 0 && id != formatId) {
      formatId = id;
      format = LoadString(id);
    }
    if (!format.isEmpty())
      progressText = argument.isEmpty() ? format : FormatText(format, {argument});
    else if (!argument.isEmpty())
      progressText = argument;
    if (window != nullptr) {
      window->SetPendingText(progressText);
      window->PostProgress(kProgressShowPending, 0);
    }
  }
  void Stage(BatchStage stage, int index) {
    if (stageHook) stageHook(stage, index);
  }
};

namespace {

using Job = CProgressModual::Job;
using tavrin::database::CECGFileRS;

QString ResultAppended(const QString& text, const QString& first, const QString& second) {
  QString out = text;
  if (!first.isEmpty()) out += first;
  if (!second.isEmpty()) {
    if (!out.isEmpty()) out += QStringLiteral("\r\n");
    out += second;
  }
  return out;
}

// The row of the record: its stored path is the full path, or the bare
// name when the record lies in the records folder.
bool OpenRecordRow(CECGFileRS& row, const fs::path& record, const fs::path& recordsFolder) {
  const QString full = QString::fromStdString(record.string());
  const QString bare = QString::fromStdString(record.filename().string());
  if (!recordsFolder.empty() && record.parent_path() == recordsFolder)
    row.SetFilter(QStringLiteral("ecg_file_path = ? OR ecg_file_path = ?"), {full, bare});
  else
    row.SetFilter(QStringLiteral("ecg_file_path = ?"), {full});
  row.SetSort(QStringLiteral("ecg_file_id"));
  return row.Open() && !row.IsEOF();
}

QString RecordName(const UploadFileItem& item) {
  return QString::fromStdString(fs::path(item.RecordPath()).filename().string());
}

bool ExportItems(Job& job, QString& failures) {
  bool exported = false;
  for (size_t i = 0; i < job.items.size(); ++i) {
    if (job.cancel.load()) return false;
    job.Stage(BatchStage::Export, static_cast<int>(i));
    UploadFileItem& item = job.items[i];
    CECGFileRS row;
    XmlExportResult result{false, RecordRowMissingReason()};
    if (OpenRecordRow(row, item.path, job.recordsFolder)) {
      const fs::path xml = XmlPathForRecord(item.path);
      job.SetProgressText(kStringExporting, QString::fromStdString(xml.filename().string()));
      result = ExportRecordToStandardXml(row, item.path, xml);
      if (result) {
        item.record = item.path;
        item.path = xml.string();
        item.state = kItemExported;
        exported = true;
      }
      row.Close();
      job.Post(kProgressStep, 0);
    }
    if (!result)
      failures = ResultAppended(failures, QString(),
                                QStringLiteral("%1: XMLファイルに書き出せませんでした（%2）").arg(RecordName(item), result.reason));
  }
  return exported;
}

QString UnsentRecordsText(const std::vector<UploadFileItem>& items) {
  QString text = QStringLiteral("次の記録は送信されていません:");
  for (const UploadFileItem& item : items) text += QStringLiteral("\r\n  ") + RecordName(item);
  return text;
}

// The records that did not reach every asked target: not exported, not in a
// failed or skipped FTP run, or not put into the cloud store.
std::vector<UploadFileItem> UnsentItems(const Job& job, bool ftpAsked, bool cloudAsked) {
  std::vector<UploadFileItem> unsent;
  for (const UploadFileItem& item : job.items) {
    const bool sent = item.state != kItemNotExported && (!ftpAsked || job.ftpResult == 1) &&
                      (!cloudAsked || item.state == kItemInCloud);
    if (!sent) unsent.push_back(item);
  }
  return unsent;
}

QString UploadByFtp(Job& job) {
  job.Stage(BatchStage::FtpUpload, 0);
  job.SetProgressText(kStringConnecting, kFtpTargetName);
  CFTPUpload upload(job.helperFolder);
  // A cancel ends the helper run under way at once, with whatever it started.
  upload.SetCancelFlag(&job.cancel);
  if (upload.UploadFileList(job.items, job.ftp)) {
    job.ftpResult = 1;
    return FormatString(kStringUploadDone, {kFtpTargetName});
  }
  job.ftpResult = 0;
  // A run ended by the cancel says nothing of the server: the list of the
  // records not sent is the whole story.
  if (job.cancel.load()) return QString();
  return MessageWithCause(FormatString(kStringConnectFailed, {kFtpTargetName}), QString::fromStdString(upload.FailureCause()));
}

// The cloud part; true when it got past its first item.
bool UploadToCloud(Job& job, QString& text) {
  job.SetProgressText(kStringConnecting, kCloudTargetName);
  const int n = static_cast<int>(job.items.size());
  const QString count = QString::number(n);
  CAWSUpload upload(job.cloud);
  if (!upload.Login()) {
    text = FormatString(kStringCloudFailedCount, {count, count}) + QString::fromStdString(upload.ErrorText());
    return false;
  }
  int i = 0;
  bool failed = false;
  for (; i < n; ++i) {
    if (job.cancel.load()) break;
    UploadFileItem& item = job.items[i];
    if (item.state == kItemExported) {
      job.Stage(BatchStage::CloudItem, i);
      const std::string name = fs::path(item.path).filename().string();
      job.SetProgressText(kStringSending, QString::fromStdString(name));
      if (!upload.UploadFile(item.path, name)) {
        text = FormatString(kStringCloudFailedCount, {count, QString::number(n - i)}) +
               QString::fromStdString(upload.ErrorText());
        failed = true;
        break;
      }
      item.state = kItemInCloud;
    }
    job.Post(kProgressStep, 0);
  }
  if (i == n) {
    text = FormatString(kStringUploadDone, {kCloudTargetName});
    job.cloudComplete = true;
  } else if (!failed) {
    text = FormatString(kStringCloudFailedCount, {count, QString::number(n - i)});
  }
  return i > 0;
}

void RunBatch(const std::shared_ptr<Job>& shared) {
  Job& job = *shared;
  job.Post(kProgressSetRange, static_cast<int>(2 * job.items.size()));
  QString exportFailures;
  const bool exported = ExportItems(job, exportFailures);
  if (!job.cancel.load() && exported) {
    QString ftpText, cloudText;
    if ((job.targets & kTargetFtp) && job.ftpConfigured) ftpText = UploadByFtp(job);
    if ((job.targets & kTargetCloud) && job.cloudConfigured && !job.cancel.load())
      job.cloudResult = UploadToCloud(job, cloudText) ? 1 : 0;
    job.resultText = ResultAppended(job.resultText, ftpText, cloudText);
  }
  job.resultText = ResultAppended(job.resultText, QString(), exportFailures);
  for (const UploadFileItem& item : job.items)
    if (item.state != kItemNotExported) RemoveUploadExport(item.path);
  const std::vector<UploadFileItem> unsent =
      UnsentItems(job, (job.targets & kTargetFtp) && job.ftpConfigured, (job.targets & kTargetCloud) && job.cloudConfigured);
  if (!unsent.empty()) job.resultText = ResultAppended(job.resultText, QString(), UnsentRecordsText(unsent));
  job.PostEnd();
  std::lock_guard lock(job.endMutex);
  job.done = true;
  job.ended.notify_all();
}

}  // namespace

CProgressModual::CProgressModual() = default;

CProgressModual::~CProgressModual() {
  if (job_) {
    // No batch should outlive the program's windows; one still running is let go.
    std::lock_guard lock(job_->postMutex);
    job_->window = nullptr;
    job_->owner = nullptr;
  }
  if (thread_.joinable()) thread_.detach();
  delete window_.data();
}

bool CProgressModual::StartUpload(QWidget* owner, int targets) {
  if (job_ || files_.empty() || owner == nullptr) return false;
  owner_ = owner;
  targets_ = targets;
  auto job = std::make_shared<Job>();
  bool ftpFailed = false, cloudFailed = false;
  if (targets & kTargetFtp) {
    ftpFailed = !CFTPUpload::LoadDestination();
    job->ftpConfigured = !ftpFailed;
    job->ftp = CFTPUpload::CurrentDestination();
  }
  if (targets & kTargetCloud) {
    cloudFailed = !LoadCloudSettings();
    job->cloudConfigured = !cloudFailed;
    job->cloud = CurrentCloudAccount();
  }
  const bool asked = (targets & (kTargetFtp | kTargetCloud)) != 0;
  const bool ftpUnusable = !(targets & kTargetFtp) || ftpFailed;
  const bool cloudUnusable = !(targets & kTargetCloud) || cloudFailed;
  if (!asked || (ftpUnusable && cloudUnusable)) {
    AppendResultText(ftpFailed ? FormatString(kStringConnectFailed, {kFtpTargetName}) : QString(),
                     cloudFailed ? FormatString(kStringConnectFailed, {kCloudTargetName}) : QString());
    return false;
  }
  job->items = files_;
  job->targets = targets;
  job->helperFolder = helperFolder;
  QString records;
  GetDataPathSetting(records);
  job->recordsFolder = records.toStdString();
  job->stageHook = stageHook;

  if (!window_) window_ = new CProgressDlg(owner);
  window_->Create(owner, static_cast<int>(files_.size()), false);
  window_->onCancel = [this] { Cancel(false); };
  window_->show();
  window_->repaint();
  job->window = window_.data();
  job->owner = owner;
  owner->setEnabled(false);
  // The window is a child of the owner; it stays usable while the owner is disabled.
  window_->setEnabled(true);
  cloudComplete_ = false;
  // Set before the worker starts: the worker's own stage calls may already
  // reach RequestCancel, which reads it.
  job_ = job;
  try {
    thread_ = std::thread(RunBatch, std::move(job));
  } catch (const std::system_error&) {
    job_.reset();
    owner->setEnabled(true);
    window_->hide();
    return false;
  }
  return true;
}

void CProgressModual::RequestCancel() {
  if (job_) job_->cancel.store(true);
}

void CProgressModual::Cancel(bool closeWindow) {
  bool letGo = false;
  if (job_) {
    job_->cancel.store(true);
    std::unique_lock lock(job_->endMutex);
    const bool ended = job_->ended.wait_for(lock, cancelWait, [this] { return job_->done.load(); });
    lock.unlock();
    if (ended) {
      thread_.join();
      files_ = job_->items;
      resultText_ = job_->resultText;
      cloudComplete_ = job_->cloudComplete;
    } else {
      std::lock_guard postLock(job_->postMutex);
      job_->window = nullptr;
      job_->owner = nullptr;
      thread_.detach();
      letGo = true;
      // Nothing it does from now on is known here: no record counts as sent.
      resultText_ = UnsentRecordsText(files_);
    }
    job_.reset();
  }
  if (owner_ != nullptr) owner_->setEnabled(true);
  if (closeWindow && window_) {
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
  }
  if (!closeWindow && letGo && owner_ != nullptr)
    acquisition::AcquisitionEvent::Post(owner_, kBatchEndMessage, 0, 0);
}

void CProgressModual::SetProgressText(int stringId, const QString& argument) {
  if (job_) job_->SetProgressText(stringId, argument);
}

QString CProgressModual::ProgressText() const {
  if (!job_) return QString();
  std::lock_guard lock(job_->postMutex);
  return job_->progressText;
}

void CProgressModual::AppendResultText(const QString& first, const QString& second) {
  resultText_ = ResultAppended(resultText_, first, second);
}
