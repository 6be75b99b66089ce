#pragma once
// Saving the reviewed record (F7 and the save after a stop): the wave marks
// go back into the temporary record file, the file is copied into the
// records folder ("Data Path") as "<Instrument No>-<yyyymmddhhmmss>.tavrin",
// and one ecg_file row carries the patient data and results.
//
// A save never replaces another record's file: when the name is taken (two
// workstations sharing a records folder and an instrument number, recording
// in the same second) the record is stored as "<name>-2.tavrin", "-3" and so
// on, the first free one, and the row holds that name. A name a row holds is
// taken too, even when its file is gone.
//
// The save runs under an entry of the store journal (StoreJournal.h): a kill
// after the file is placed leaves the next start to add its row.
//
// When the copy fails the user gets a message, nothing is left under the
// stored name and the record stays unsaved. When the row fails the copied
// file stays (it is the record's only copy beside the temporary record, which
// the next examination overwrites), the message says where it is, and the
// record stays unsaved: the next save writes the record into that same file
// again and adds its row, never a second copy; should the program end first,
// the next start adds the row. When another program holds the database
// locked, the message says so and to save again later. A temporary record
// that does not hold the frames its header announces is refused.

#include "app/database/ImportedRecord.h"
#include "app/storage/ECGInfo.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace tavrin::database {
class CECGFileRS;
}

// The main window's flags and the sample object's state the save reads.
struct SaveState {
  bool recordPresent = false;
  bool recordSaved = false;
  bool patientEntered = false;
  bool idle = true;             // no recording runs
  int secondsRecorded = 0;
  // The file a save stored without its row; the next save completes it.
  std::filesystem::path storedWithoutRow;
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

// Writes the record's analysis results (validity flags, measurements, axes,
// statement, classification, code and QRS-shape texts) into a row being
// added or edited; the patient texts and dates are the caller's.
void SetRowResults(tavrin::database::CECGFileRS& rs, const CECGInfo& record);

// Copies a record file beside the destination and renames it into place once
// every byte is on disk; an existing destination is kept and fails the copy
// with EEXIST unless replacing is asked for. On failure nothing is left beside
// or under the destination, and error holds the system error number.
bool CopyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to, int& error,
                    bool replace = false);

// The clash rule of every new record file: clash 1 is the name itself;
// clash n > 1 adds "-n" before the extension: the name tried after n - 1
// names were taken.
std::string ClashName(const std::string& name, int clash);
// "<Instrument No>-<yyyymmddhhmmss>.tavrin" under the clash rule; the
// instrument number as one safe name component.
QString StoredRecordName(const QString& instrumentNo, const QDateTime& examTime, int clash = 1);

using RecordFileCopy = std::function<bool(const std::filesystem::path&, const std::filesystem::path&, int&, bool)>;

class RecordSaver {
 public:
  // Runs the patient dialog on the record; false when the user cancels.
  std::function<bool(CECGInfo& record)> askPatient;
  // The copy step; CopyRecordFile unless a test replaces it.
  RecordFileCopy copyFile = CopyRecordFile;
  // Runs the store's database work (the free-name check with the file's
  // placing, then the row) and returns once it has ended: in place,
  // unless the caller lends a wait that keeps its window painting (a database
  // another program holds locked keeps the row waiting for the lock). The
  // work reads the record, which the caller leaves unchanged meanwhile, and
  // touches no widget.
  std::function<void(const std::function<void()>& work)> runDatabaseWork;

  SaveOutcome Save(CECGInfo& record, SaveState& state, const std::filesystem::path& temporaryRecord) const;
};

// The short notice of a save, shown over the parent for 1001 ms during which
// the window takes no input.
class QWidget;
void ShowSaveNotice(QWidget* parent, const QString& text);
