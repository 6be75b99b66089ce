#pragma once
// The XML files exported for uploads lie beside their records only while
// they are sent. Each is noted in a list in the working folder before it is
// written and struck off when it is removed, so that a program that ended
// mid-upload (killed, or quit with a failure message open) has its exports
// removed at the next start.
//
// The list is only a hint: the start removes an entry only when it is what
// an export writes (an ".xml" regular file, not a link or a folder, directly
// in the records folder) and no running program holds it. A program holds
// each export from the moment it is written until it removes it, under an
// exclusive flock on the file, so a second workstation sharing this home
// (and this list) never removes an export another one is sending.
// Safe from any thread; the list is guarded by a lock in the process and a
// lock on the working folder between programs.

#include <filesystem>
#include <string>
#include <vector>

// Notes the file before it is written; false when the note cannot be kept
// (the file must then not be written).
bool NoteUploadExport(const std::filesystem::path& xml);

// Called by the export's writer with the file it writes (locked under the
// private-file writer's flock): that lock is kept, on the file under its
// final name, until RemoveUploadExport or ForgetUploadExport. At most 256
// are held at once (a descriptor each); exports beyond them go unheld.
void HoldUploadExport(const std::filesystem::path& xml, int writtenFd);

// Removes the file, lets it go and strikes it off the list.
void RemoveUploadExport(const std::filesystem::path& xml);

// Lets the file go and strikes it off the list without touching it (its
// write failed and left nothing of its own).
void ForgetUploadExport(const std::filesystem::path& xml);

struct LeftUploadExports {
  int removed = 0;                // exports a program that ended left
  int held = 0;                   // held by a running program: kept on the list
  std::vector<std::string> left;  // "entry: why" for each entry not ours to remove (logged, struck off)
};

// At start-up: removes the exports on the list that a program that ended
// left; every other entry stays on disk, is logged, and leaves the list
// (held ones stay on it for their holder).
LeftUploadExports RemoveLeftUploadExports();

// The list's file, for tests.
std::filesystem::path UploadExportListFile();
