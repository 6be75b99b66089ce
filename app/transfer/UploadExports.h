#pragma once
// The XML files exported for uploads lie beside their records only while
// they are sent. Each is noted in a list in the working folder before it is
// written and struck off when it is removed, so that a program that ended
// mid-upload (killed, or quit with a failure message open) has its exports
// removed at the next start. Only files on the list are ever removed.
// Safe from any thread; the list is guarded by one lock in the process.

#include <filesystem>

// Notes the file before it is written; false when the note cannot be kept
// (the file must then not be written).
bool NoteUploadExport(const std::filesystem::path& xml);

// Removes the file and strikes it off the list.
void RemoveUploadExport(const std::filesystem::path& xml);

// Strikes the file off the list without touching it (its write failed and
// left nothing of its own).
void ForgetUploadExport(const std::filesystem::path& xml);

// At start-up: removes every noted file and empties the list. Returns how
// many files went.
int RemoveLeftUploadExports();

// The list's file, for tests.
std::filesystem::path UploadExportListFile();
