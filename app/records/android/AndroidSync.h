#pragma once
// The record manager's Android tablet sync ("アンドロイド同期"): over adb it
// optionally sends the list of stored patients to the tablet, pulls the
// records the tablet's list marks for transfer into a fresh private folder,
// imports them into the records folder and the ecg_file table, and only then
// writes the tablet's list back with the stored records marked "1_" (or "3_"
// with "Android Del"). A record that was not stored stays unmarked, so the
// next sync tries it again. Each row keeps the tablet entry it was made of:
// when the list could not be written back (an adb that hung on it), the
// message names what was stored, and the next sync marks those entries
// instead of storing them again; an entry asked for again replaces only the
// record made of that same entry.
//
// Runs to its end on the calling thread, never touching a widget; each adb
// run blocks that thread until adb ends or falls silent (the silence limit).
// A second call while one runs returns at once.
//
// Wiring, in CDocManageDlg::OnAndroidSync: the progress window (range 100,
// no cancel) is made on the UI thread; RunAndroidSync runs on a worker whose
// adapters post the positions to it and keep Close and the messages for the
// UI thread, which shows them (stop or information icon) once the worker has
// ended, while it keeps painting in the meantime.

#include <QString>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::database {
class CDatabase;
}

// The pulled records' own private folder in the working folder: this prefix
// and six random characters. The start removes those a killed sync left.
inline constexpr const char* kTabletPullFolderPrefix = "android-";

// What the sync reports its progress to.
class AndroidSyncProgress {
 public:
  virtual ~AndroidSyncProgress() = default;
  // Sets the position, 0 to 100.
  virtual void PostPosition(int position) = 0;
  // The progress window goes away: before any message, and at the end.
  virtual void Close() = 0;
};

enum class AndroidSyncIcon { Stop, Information };

// What shows the sync's messages to the user.
class AndroidSyncMessages {
 public:
  virtual ~AndroidSyncMessages() = default;
  virtual void Show(const QString& text, AndroidSyncIcon icon) = 0;
};

struct AndroidSyncOptions {
  std::filesystem::path programFolder;            // where adb lies; empty: the running program's folder
  tavrin::database::CDatabase* database = nullptr;  // none: the recordsets connect themselves
  // An adb run that prints nothing for this long is ended and fails the sync.
  std::chrono::milliseconds adbSilenceLimit = std::chrono::seconds(30);
};

enum class AndroidSyncStatus {
  Busy,         // another sync runs: nothing done
  NotConnected, // no adb, no tablet or several tablets: nothing changed
  NoList,       // the tablet's list could not be pulled
  Done,
  Failed,       // an unexpected failure (memory, folder, an adb that hung) stopped it
};

struct AndroidSyncReport {
  AndroidSyncStatus status = AndroidSyncStatus::Failed;
  int pulled = 0;
  int stored = 0;
  int alreadyStored = 0;                 // new entries an earlier sync stored: marked, not imported again
  std::vector<std::string> storedLines;  // "entry → record file" of what this sync stored
  std::vector<std::string> notStored;    // "name: reason" lines of the end message
};

AndroidSyncReport RunAndroidSync(AndroidSyncProgress& progress, AndroidSyncMessages& messages,
                                 const AndroidSyncOptions& options = {});
