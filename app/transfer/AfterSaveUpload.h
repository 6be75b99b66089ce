#pragma once
// The export and upload of a record just saved, to the targets set to upload
// automatically. The export and the transfers run on a worker thread while a
// notice names the patient and the window keeps painting (clicks and keys
// wait). The whole is bounded: when it has not ended within the bound, the
// caller stops waiting and is told that the upload did not finish (the
// record itself is saved). The XML file is removed however the upload ends;
// one that a killed program left is removed at the next start.

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>

class QWidget;

inline constexpr std::chrono::seconds kAfterSaveUploadBound{60};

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
  bool finished = false;  // false: the bound passed first
  QString lastNotice;
};

// targets: bit 0 FTP, bit 1 cloud. The row is found again by its key.
AfterSaveReport UploadRecordAfterSave(QWidget* parent, const std::filesystem::path& storedPath, int32_t rowId,
                                      int targets, const AfterSaveOptions& options = {});

// The message when the bound passed.
QString UploadDidNotFinishText();
