#pragma once
// What the record manager's commands do to the record database, the records
// folder and the main window's record, apart from the dialog's widgets. The
// dialog passes the user's answers in as functions, so every command runs
// the same way under a test.

#include "app/storage/ECGInfo.h"

#include <QDate>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

// ---- Open for review ----
// Asked while the record file cannot be read: the file the user picked in
// another folder, or nothing for No or Cancel.
using RelocationQuestion = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& missing)>;

enum class OpenResult {
  Cancelled,   // the user gave up looking for the file; nothing changed
  CopyFailed,  // no record file (an empty or folder path), or it could not be copied; nothing changed
  Opened,      // the temporary record and the record hold the stored record
};
struct OpenOutcome {
  OpenResult result = OpenResult::Cancelled;
  std::filesystem::path path;  // the file opened
  QString error;               // CopyFailed: why
};

// The listed record into the temporary record file and the record. While the
// file cannot be read, relocate is asked; the listed file name in the folder of
// the picked file is tried next. The record starts afresh (StartRecordFromRow)
// and takes the row's data when the row exists; a row found under a moved file
// takes the new path, and a P duration above 300 becomes 100 in both.
OpenOutcome OpenStoredRecord(const QString& listedPath, CECGInfo& record, const std::filesystem::path& temporary,
                             const RelocationQuestion& relocate);

// ---- New examination ----
// The record starts afresh with the listed patient's data (when the row exists).
void StartNewExamination(const QString& listedPath, CECGInfo& record);

// ---- Edit ----
struct PatientFields {
  QString name, age, gender, patientId, clinicNo, hospitalNo, item1, item2;
  QDate birthday;  // invalid: none
};
// False when the row is not found.
bool ReadStoredPatient(const QString& listedPath, PatientFields& fields);
// False when the row is not found or cannot be written.
bool WriteStoredPatient(const QString& listedPath, const PatientFields& fields);

// ---- Delete ----
enum class DeleteResult {
  Deleted,        // row gone, and its file (when there was one)
  NoRow,          // nothing stored under the path
  FileKept,       // the file exists but cannot be removed: the row is kept
  RowNotDeleted,  // the file is gone but the row could not be deleted
  NoRecordFile,   // the stored path names a folder or nothing: row and folder are kept
};
// recordsFolder completes a stored bare file name.
DeleteResult DeleteStoredRecord(const QString& listedPath, const QString& recordsFolder, QString& error);

// ---- Choosing the database and the records folder ----
// A file that opens and holds the record tables becomes the database behind
// the data source ("Net DSN path"), upgraded to the current schema. Anything
// else stores nothing and returns false.
bool ChooseRecordDatabase(const std::filesystem::path& file);
// The folder of the chosen file (created when missing) becomes "Data Path".
QString ChooseRecordsFolder(const std::filesystem::path& chosenFile);
