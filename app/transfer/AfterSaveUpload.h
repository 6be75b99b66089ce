#pragma once
// The export and upload of a record just saved, to the targets set to upload
// automatically. Runs on the UI thread while a notice names the patient;
// every network call is bounded by fixed time-outs. The XML file is deleted
// afterwards (it stays only when its export failed, as nothing was sent).

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

struct AfterSaveOptions {
  // Folder of the FTP helper (empty: the program's own).
  std::filesystem::path helperFolder;
  // How a failure reaches the user (empty: a message box over the parent).
  std::function<void(const QString&)> showMessage;
};

struct AfterSaveReport {
  bool exported = false;
  bool ftpTried = false, ftpStored = false;
  bool cloudTried = false, cloudStored = false;
  QString lastNotice;
};

// targets: bit 0 FTP, bit 1 cloud. The row is found again by its key.
AfterSaveReport UploadRecordAfterSave(QWidget* parent, const std::filesystem::path& storedPath, int32_t rowId,
                                      int targets, const AfterSaveOptions& options = {});
