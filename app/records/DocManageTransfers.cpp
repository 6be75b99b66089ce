// The record manager's transfers: the Android tablet sync, the upload of the
// checked records through the batch worker and its end, and the FTP download.
#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/imports/DeviceRecordImport.h"
#include "app/imports/NoticeLabel.h"
#include "app/imports/RecordPairImport.h"
#include "app/records/DocManageDlg.h"
#include "app/records/android/AndroidSync.h"
#include "app/transfer/FtpDownload.h"
#include "app/transfer/ProgressDlg.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/RecordUpload.h"
#include "platform/paths/Paths.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The sync's progress goes to a progress window of its own (UI thread).
class SyncProgress final : public AndroidSyncProgress {
 public:
  explicit SyncProgress(QWidget* owner) : window_(new CProgressDlg(owner)) {
    window_->Create(owner, 100, true);
  }
  ~SyncProgress() override { Close(); }
  void PostPosition(int position) override {
    if (window_) window_->PostPosition(position);
  }
  void Close() override { delete window_.data(); }
  QPointer<CProgressDlg> Window() const { return window_; }

 private:
  QPointer<CProgressDlg> window_;
};

class SyncMessages final : public AndroidSyncMessages {
 public:
  SyncMessages(QWidget* owner, const std::function<void(const QString&)>& tell) : owner_(owner), tell_(tell) {}
  void Show(const QString& text, AndroidSyncIcon icon) override {
    if (tell_) tell_(text);
    else if (icon == AndroidSyncIcon::Stop) QMessageBox::critical(owner_, QString(), text);
    else QMessageBox::information(owner_, QString(), text);
  }

 private:
  QWidget* owner_;
  std::function<void(const QString&)> tell_;
};

// What the sync on its worker reports: positions go to the window as posted
// messages (any thread); the closing and the messages wait for the UI
// thread, which takes them once the worker has ended. The mutex guards the
// messages.
class WorkerSideOfTheSync final : public AndroidSyncProgress, public AndroidSyncMessages {
 public:
  // The window lives until the worker has been joined.
  explicit WorkerSideOfTheSync(CProgressDlg* window) : window_(window) {}
  void PostPosition(int position) override {
    if (!closed_ && window_ != nullptr) window_->PostPosition(position);
  }
  void Close() override { closed_ = true; }
  void Show(const QString& text, AndroidSyncIcon icon) override {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back({text, icon});
  }
  std::vector<std::pair<QString, AndroidSyncIcon>> TakeMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(shown_);
  }

 private:
  CProgressDlg* const window_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  std::vector<std::pair<QString, AndroidSyncIcon>> shown_;
};

// The FTP download's files go to the record manager's imports; each row they
// store joins the list. A device record stored before, or whose name a
// listed record holds already, stays on the server.
class ManagerImporter final : public RecordImporter {
 public:
  explicit ManagerImporter(const ListRowSink& addRow) : addRow_(addRow) {}
  ImportAnswer ImportDeviceRecordFile(const std::filesystem::path& file) override {
    const DeviceImport result = ImportDeviceRecord(file, addRow_);
    return {result == DeviceImport::Imported, DescribeDeviceImport(result)};
  }
  ImportAnswer ImportRecordPair(const std::filesystem::path& recordFile, const std::filesystem::path& iniFile,
                                const std::string& section) override {
    const PairImport result = ::ImportRecordPair(recordFile, iniFile, section, addRow_);
    return {result.stored, result.why};
  }

 private:
  ListRowSink addRow_;
};

}  // namespace

void CDocManageDlg::OnAndroidSync() {
  SyncProgress progress(this);
  SyncMessages messages(this, showMessage);
  // adb and the import run on a worker, so the windows keep painting while a
  // tablet answers slowly; clicks and keys wait, as the progress window
  // (without a cancel button) intends. The worker ends by itself: each adb
  // run is bounded by the silence limit.
  WorkerSideOfTheSync side(progress.Window().data());
  std::atomic<bool> done{false};
  AndroidSyncReport report;
  std::thread worker([&] {
    report = RunAndroidSync(side, side);
    done = true;
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done) loop.quit();
  });
  poll.start(20);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  progress.Close();
  for (const auto& [text, icon] : side.TakeMessages()) messages.Show(text, icon);
  if (report.stored > 0) OnSearch();
}

void CDocManageDlg::OnUploadRecords() {
  CProgressModual* worker = batchWorker ? batchWorker() : nullptr;
  if (worker == nullptr) return;
  std::vector<int> rows;
  if (GetCheckedRows(rows, false) == 0) return;
  std::vector<CheckedRecord> checked;
  for (int row : rows) checked.push_back({row, list_->topLevelItem(row)->text(kPathColumn)});
  const QString text = StartRecordUpload(worker, this, checked);
  if (!text.isEmpty()) Tell(text);
}

void CDocManageDlg::OnBatchEnd(int ftpResult, int cloudResult) {
  CProgressModual* worker = batchWorker ? batchWorker() : nullptr;
  if (worker == nullptr) return;
  const BatchEndReport report = FinishRecordUpload(worker, ftpResult, cloudResult);
  if (!report.show) return;
  if (showMessage) showMessage(report.text);
  else ShowBatchEndReport(this, report);
}

bool CDocManageDlg::event(QEvent* event) {
  if (const auto* end = acquisition::AcquisitionEvent::From(event, kBatchEndMessage)) {
    OnBatchEnd(static_cast<int>(end->wParam()), static_cast<int>(end->lParam()));
    return true;
  }
  return QDialog::event(event);
}

void CDocManageDlg::OnFtpDownload() {
  const std::function<void(const QString&)> show = notice ? notice : MakeNoticeLabel(this);
  list_->clear();
  list_->repaint();
  ManagerImporter importer([this](const tavrin::database::CECGFileRS& row) { AddListRow(ListRowFromRecordset(row)); });
  const FtpDownloadResult result = DownloadServerRecords(importer, show, RunWhileWindowPaints);
  show(QString());
  OnListItemChanged();
  if (!result.failure.isEmpty()) Tell(result.failure);
  if (const QString failures = DescribeDownloadFailures(result); !failures.isEmpty()) Tell(failures);
}
