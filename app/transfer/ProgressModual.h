#pragma once
// CProgressModual: the batch-transfer worker. The record manager fills its
// file list and starts a batch; a worker thread exports each record to the
// standard XML, then uploads the exported files by FTP (one helper run) and
// to the cloud store (one sign-in, one put per file), while the progress
// window shows what it does. The end reaches the owner window as the batch
// end message (WM_USER+15 as a Qt event: wParam 1 when the FTP upload ran
// and succeeded, lParam 1 when the cloud upload got past its first item).
//
// Threads: the worker owns a copy of the list and the settings it needs; it
// touches windows only through posted messages and the locked pending text.
// Cancel is cooperative, checked before each export and each cloud put; a
// helper run under way is ended at once with its whole process group (a
// file it was sending stays under its temporary name on the server, never
// under its own). Cancel waits up to 25 s;
// a worker that has not ended then is let go, its results dropped, the
// result text names every record as not sent, and the owner gets the end
// message (0, 0). The list, states and result text are brought back into
// this object when the worker has ended and Cancel ran. The worker removes
// the XML files it exported when it ends, however it ends; the result text
// names the records that were not sent to every asked target. From the
// start until Cancel has taken the job back the network counts as in use
// (TransferUnderWay), so the window's periodic server query waits.

#include "app/transfer/ProgressDlg.h"
#include "app/transfer/UploadFileItem.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QWidget;

enum UploadTargets : int { kTargetFtp = 1, kTargetCloud = 2 };

// Where the worker is, for the test seam.
enum class BatchStage { Export, FtpUpload, CloudItem };

inline constexpr std::chrono::milliseconds kBatchCancelWait{25000};
inline constexpr uint32_t kBatchEndMessage = 0x0400 + 15;

class CProgressModual {
 public:
  CProgressModual();
  virtual ~CProgressModual();
  CProgressModual(const CProgressModual&) = delete;
  CProgressModual& operator=(const CProgressModual&) = delete;

  // Refused (false) while a batch runs, with an empty list or without an
  // owner; false with the failure texts in the result text when no asked
  // target has a usable configuration. Otherwise the window shows, the owner
  // is disabled and the worker runs.
  bool StartUpload(QWidget* owner, int targets);
  void Cancel(bool closeWindow);
  // Worker thread: the status line from a string id and its argument.
  void SetProgressText(int stringId, const QString& argument);
  void AppendResultText(const QString& first, const QString& second);

  bool IsRunning() const { return job_ != nullptr; }
  std::vector<UploadFileItem>& Files() { return files_; }
  int Targets() const { return targets_; }
  QString& ResultText() { return resultText_; }
  QString ProgressText() const;
  // True when the last batch's cloud part put every exported file.
  bool CloudComplete() const { return cloudComplete_; }
  CProgressDlg* ProgressWindow() const { return window_.data(); }

  // Folder of the FTP helper (empty: the program's own).
  std::filesystem::path helperFolder;
  // Test seam: called on the worker thread as each stage begins (item index).
  std::function<void(BatchStage, int)> stageHook;
  // How long Cancel waits for the worker (a test seam; kBatchCancelWait in use).
  std::chrono::milliseconds cancelWait = kBatchCancelWait;
  // Signals the cancel without waiting (what the cancel button starts with).
  // Any thread while a batch runs, the stage hook's included.
  void RequestCancel();

  struct Job;

 private:
  QWidget* owner_ = nullptr;
  std::shared_ptr<Job> job_;
  std::thread thread_;
  // A child of the owner: it may go with the owner, which the pointer notices.
  QPointer<CProgressDlg> window_;
  int targets_ = 0;
  QString resultText_;
  std::vector<UploadFileItem> files_;
  bool cloudComplete_ = false;
};
