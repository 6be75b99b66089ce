#pragma once
// Saving the reviewed record (F7 and the save after a stop): the wave marks
// go back into the temporary record file, the file is copied into the
// records folder ("Data Path") as "<Instrument No>-<yyyymmddhhmmss>.tavrin",
// and one ecg_file row carries the patient data and results.
//
// A save is whole or not at all: when the copy or the row fails, the user
// gets a message, nothing is left under the stored name, no row remains, and
// the record stays unsaved so that the save can be run again. The temporary
// record file is never changed by a failure.

#include "app/storage/ECGInfo.h"

#include <QString>

#include <filesystem>
#include <functional>

// The main window's flags and the sample object's state the save reads.
struct SaveState {
  bool recordPresent = false;
  bool recordSaved = false;
  bool patientEntered = false;
  bool idle = true;             // no recording runs
  int secondsRecorded = 0;
};

enum class SaveStatus {
  NotRun,        // a recording runs, or there is no record
  AlreadySaved,  // message: the file is already saved
  Cancelled,     // the patient dialog was cancelled
  Saved,         // message: the file was saved
  Failed,        // message: what failed; the record stays unsaved
};

struct SaveOutcome {
  SaveStatus status = SaveStatus::NotRun;
  QString message;
  std::filesystem::path storedPath;
  int32_t rowId = -1;
  // Upload targets for the after-save upload (bit 0 FTP, bit 1 cloud): only
  // for records of at least 10 s whose targets upload automatically.
  int32_t uploadTargets = 0;
};

inline const QString kAlreadySavedMessage = QStringLiteral("ファイルはすでに保存されています！");
inline const QString kSavedMessage = QStringLiteral("ファイルを保存しました！");

// Copies a file by writing a new file beside the destination (created
// exclusively) and renaming it into place once every byte is on disk. On
// failure nothing is left beside or under the destination, which keeps what
// it held, and error holds the system error number.
bool CopyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to, int& error);

// "<Instrument No>-<yyyymmddhhmmss>.tavrin"; the instrument number as one safe name component.
QString StoredRecordName(const QString& instrumentNo, const QDateTime& examTime);

class RecordSaver {
 public:
  // Runs the patient dialog on the record; false when the user cancels.
  std::function<bool(CECGInfo& record)> askPatient;
  // The copy step; CopyRecordFile unless a test replaces it.
  std::function<bool(const std::filesystem::path&, const std::filesystem::path&, int&)> copyFile = CopyRecordFile;

  SaveOutcome Save(CECGInfo& record, SaveState& state, const std::filesystem::path& temporaryRecord) const;
};

// The short notice of a save, shown over the parent for 1001 ms during which
// the window takes no input.
class QWidget;
void ShowSaveNotice(QWidget* parent, const QString& text);
