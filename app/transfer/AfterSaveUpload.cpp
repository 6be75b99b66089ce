#include "app/transfer/AfterSaveUpload.h"

#include "app/database/ECGFileRS.h"
#include "app/transfer/AWSUpload.h"
#include "app/transfer/CloudSettings.h"
#include "app/transfer/FTPUpload.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/StandardXmlExport.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/TransferTexts.h"
#include "app/transfer/UploadExports.h"
#include "platform/cloud/HttpCall.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPauseMs = 200;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// The worker's own deadline comes this long before the bound, so that it
// has ended, and removed its file, when the window stops waiting.
constexpr auto kWorkerMargin = std::chrono::seconds(3);

// The notice window: one line over the parent, no buttons.
class Notice {
 public:
  explicit Notice(QWidget* parent) : dialog_(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    label_ = new QLabel(&dialog_);
    label_->setObjectName(QStringLiteral("notice1001"));
    (new QVBoxLayout(&dialog_))->addWidget(label_);
    dialog_.setModal(false);
    dialog_.show();
  }
  void Show(const QString& text) {
    if (label_->text() != text) label_->setText(text);
  }

 private:
  QDialog dialog_;
  QLabel* label_;
};

// Shared by the window and the worker: what the worker was given, and what
// it reports (under mutex). Owned by both, so a worker the window stopped
// waiting for still owns what it uses.
struct Job {
  // Set before the start, read by the worker.
  fs::path stored, xml, helperFolder;
  int32_t rowId = 0;
  int targets = 0;
  bool ftpConfigured = false, cloudConfigured = false;
  FtpUploadDestination ftp;
  CloudAccount cloud;
  QString sending;
  Clock::time_point deadline;
  TransferUnderWay underWay;  // from the start to the worker's end

  std::mutex mutex;
  QString notice;        // guarded by mutex
  QStringList messages;  // guarded by mutex: failures, in order
  AfterSaveReport report;
  // Also atomic: the window's poll reads it while the worker sets it.
  std::atomic<bool> done{false};

  void SetNotice(const QString& text) {
    std::lock_guard lock(mutex);
    notice = text;
    report.lastNotice = text;
  }
  void Tell(const QString& text) {
    std::lock_guard lock(mutex);
    messages << text;
  }
  // The network library rounds its time-outs: a failure this close to the
  // deadline is the deadline's, not the server's.
  bool TimeIsUp() const { return Clock::now() + std::chrono::milliseconds(500) >= deadline; }
};

bool ExportRecord(Job& job) {
  tavrin::database::CECGFileRS row;
  row.SetFilter(QStringLiteral("ecg_file_id = ?"), {job.rowId});
  XmlExportResult exported{false, RecordRowMissingReason()};
  if (row.Open() && !row.IsEOF()) exported = ExportRecordToStandardXml(row, job.stored, job.xml);
  row.Close();
  if (!exported) job.Tell(MessageWithCause(QStringLiteral("Failed to export xml file"), exported.reason));
  return exported.ok;
}

void UploadByFtp(Job& job, AfterSaveReport& report) {
  CFTPUpload upload(job.helperFolder);
  upload.SetDeadline(job.deadline);
  report.ftpTried = true;
  report.ftpStored = upload.UploadFiles({job.xml.string()}, job.ftp);
  if (report.ftpStored)
    job.SetNotice(FormatString(kStringUploadDone, {kFtpTargetName}));
  else if (!job.TimeIsUp())
    job.Tell(MessageWithCause(FormatString(kStringConnectFailed, {kFtpTargetName}), QString::fromStdString(upload.FailureCause())));
}

void UploadToCloud(Job& job, AfterSaveReport& report) {
  tavrin::cloud::RequestDeadline limit(job.deadline);
  CAWSUpload upload(job.cloud);
  report.cloudTried = true;
  report.cloudStored = upload.Login() && upload.UploadFiles({job.xml.string()});
  if (report.cloudStored)
    job.SetNotice(FormatString(kStringUploadDone, {kCloudTargetName}));
  else if (!job.TimeIsUp())
    job.Tell(MessageWithCause(FormatString(kStringConnectFailed, {kCloudTargetName}), QString::fromStdString(upload.ErrorText())));
}

void RunUpload(const std::shared_ptr<Job>& shared) {
  Job& job = *shared;
  AfterSaveReport report;
  report.exported = ExportRecord(job);
  if (report.exported) {
    if ((job.targets & kTargetFtp) && job.ftpConfigured) UploadByFtp(job, report);
    if ((job.targets & kTargetCloud) && job.cloudConfigured && !job.TimeIsUp()) {
      if (report.ftpTried) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        job.SetNotice(job.sending);
      }
      UploadToCloud(job, report);
    }
    RemoveUploadExport(job.xml);
  }
  std::lock_guard lock(job.mutex);
  report.finished = !job.TimeIsUp();
  report.lastNotice = job.report.lastNotice;
  job.report = report;
  job.done = true;
}

// Paints go on; clicks and keys wait.
void Pause() {
  QEventLoop loop;
  QTimer::singleShot(kPauseMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

QString UploadDidNotFinishText() {
  return QStringLiteral("アップロードが%1秒以内に終わらなかったため中止しました。記録は保存されています。"
                        "記録管理から送信し直してください。")
      .arg(kAfterSaveUploadBound.count());
}

AfterSaveReport UploadRecordAfterSave(QWidget* parent, const fs::path& storedPath, int32_t rowId, int targets,
                                      const AfterSaveOptions& options) {
  const Clock::time_point start = Clock::now();
  const auto tell = [&](const QString& text) {
    if (options.showMessage)
      options.showMessage(text);
    else
      QMessageBox::warning(parent, QStringLiteral("Tavrin"), text);
  };
  auto job = std::make_shared<Job>();
  job->stored = storedPath;
  job->xml = XmlPathForRecord(storedPath);
  job->helperFolder = options.helperFolder;
  job->rowId = rowId;
  job->targets = targets;
  job->deadline = start + kAfterSaveUploadBound - kWorkerMargin;
  // The destinations are read here, on the window's thread, as the batch's start does.
  if (targets & kTargetFtp) {
    job->ftpConfigured = CFTPUpload::LoadDestination();
    job->ftp = CFTPUpload::CurrentDestination();
  }
  if (targets & kTargetCloud) {
    job->cloudConfigured = LoadCloudSettings();
    job->cloud = CurrentCloudAccount();
  }
  {
    tavrin::database::CECGFileRS row;
    row.SetFilter(QStringLiteral("ecg_file_id = ?"), {rowId});
    const bool found = row.Open() && !row.IsEOF();
    job->sending = FormatString(kStringSending, {found ? row.m_patient_name.Value() : QString()});
  }
  job->SetNotice(job->sending);

  Notice notice(parent);
  notice.Show(job->sending);
  std::thread worker;
  try {
    worker = std::thread(RunUpload, job);
  } catch (const std::system_error&) {
    tell(UploadDidNotFinishText());
    return job->report;
  }
  bool ended = false;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollInterval);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    std::lock_guard lock(job->mutex);
    notice.Show(job->notice);
    ended = job->done.load();
    if (ended || Clock::now() >= start + kAfterSaveUploadBound) loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  poll.stop();

  if (ended)
    worker.join();
  else
    worker.detach();  // it ends at its own deadline; the start-up removes what it leaves
  AfterSaveReport report;
  QStringList messages;
  {
    std::lock_guard lock(job->mutex);
    report = job->report;
    messages = job->messages;
    notice.Show(job->notice);
  }
  if (!ended || !report.finished) {
    report.finished = false;
    messages << UploadDidNotFinishText();
  }
  for (const QString& message : messages) tell(message);
  Pause();
  return report;
}
