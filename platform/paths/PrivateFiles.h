#pragma once
// How the program creates the folders and files that hold patient data.
//
// Folders the program creates are private to the user (0700). A new file is
// private too (0600), except that in a folder that grants its group read or
// write access the file takes the same group access: a clinic shares a
// records folder between accounts by giving it a common group (set-group-ID,
// so new files join that group) and group read/write. Others get nothing.
//
// Files that must never be seen half written are written beside their final
// name under a hidden name ".<final name>.<number>.partial", held under an
// exclusive flock while they are written, and renamed into place once every
// byte is on disk. The lock tells a writer's own partial file from one that a
// crashed writer left behind.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin::paths {

// Creates every missing level (mode 0700 each); true when it is a folder afterwards.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

// The mode of a new file in this folder: 0600, plus the folder's group read
// and write bits.
mode_t NewFileMode(const std::filesystem::path& folder);

// A file another library writes in place (the settings file, the user's
// data-source file): created empty with mode 0600 before that library first
// writes it, since it keeps an existing file's mode; an existing file of ours
// that group or others can reach is narrowed to 0600. A link is left alone.
void MakePrivateFile(const std::filesystem::path& file);

enum class Placement {
  KeepExisting,     // fails with EEXIST when the final name is taken
  ReplaceExisting,  // the file under the final name is replaced whole
};

// Writes a file beside its final name through write (given the open file)
// and renames it into place. On failure nothing is left beside the final
// name, whatever it held stays, and error holds the system error number.
bool WriteFileBeside(const std::filesystem::path& to, Placement placement,
                     const std::function<bool(int fd)>& write, int& error);

// Writes every byte to the open file (a write callback's helper); false on an error.
bool WriteAllBytes(int fd, const char* data, size_t size);

// A file written beside the name it is meant for and held there, locked,
// under its partial name until it is placed; what is not placed is removed
// when the object goes (a crash leaves it to the start-up clean-up). Lets a
// caller store what refers to the file (a database row) before the file
// takes its name.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes the file beside `to` through write and syncs it; false with the
  // system error number, nothing left.
  bool Write(const std::filesystem::path& to, const std::function<bool(int fd)>& write, int& error);
  // Write with bytes already in memory.
  bool WriteBytes(const std::filesystem::path& to, std::string_view bytes, int& error);
  // Write with the bytes of another file.
  bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, int& error);
  // Renames the written file to `to`; false with error, and the file stays
  // staged, when that fails (EEXIST for a taken name with KeepExisting).
  bool Place(Placement placement, int& error);
  // Place under another name than the one given to Write (the same folder).
  bool PlaceAs(const std::filesystem::path& to, Placement placement, int& error);
  // Places it under the first free one of `to`, "<stem>-2<ext>", "-3" ...
  // (at most attempts names); the name taken, or empty with error.
  std::filesystem::path PlaceUnderFreeName(int attempts, int& error);
  // The name given to Write.
  const std::filesystem::path& Target() const { return to_; }
  // Where the written file waits until it is placed (empty when nothing is staged).
  std::filesystem::path StagedPath() const { return fd_ >= 0 ? partial_ : std::filesystem::path(); }

 private:
  std::filesystem::path to_;
  std::filesystem::path partial_;
  int fd_ = -1;
};

// The n-th name a new file tries for `to`: n 1 is `to` itself, n > 1 adds
// "-n" before the extension.
std::filesystem::path NumberedName(const std::filesystem::path& to, int n);

// WriteFileBeside with bytes already in memory.
bool WriteBytesBeside(const std::filesystem::path& to, Placement placement, std::string_view bytes, int& error);

// WriteFileBeside with the bytes of another file.
bool CopyFileBeside(const std::filesystem::path& from, const std::filesystem::path& to, Placement placement,
                    int& error);

// Moves a file to a name that must not exist yet; false (EEXIST when the name
// is taken) with nothing changed. Across file systems (an export to a USB
// stick) the file is copied beside the target, placed without replacing, and
// the source removed after.
bool MoveFileWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error);

// True for a name of the partial-file pattern above.
bool IsPartialFileName(const std::string& name);

// Removes the partial files in folder (not below it) that no writer holds
// locked: what a crashed save or export left. Returns how many went.
int RemoveAbandonedPartialFiles(const std::filesystem::path& folder);

// A small file of the program's own, written whole and synced beside its
// name, and held under an exclusive flock from before it takes its name
// until the object goes: one that nobody holds was left by a process that
// ended (a journal entry of a step that was cut). The file stays when the
// object goes, unless removed. A crash while it is written leaves a partial
// file (RemoveAbandonedPartialFiles).
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Creates the file (never over an existing one) with these bytes; false
  // with the system error number and nothing left.
  bool Create(const std::filesystem::path& file, std::string_view bytes, int& error);
  // Removes the file and lets it go.
  void Remove();
  // Lets the file go, leaving it where it is.
  void Release();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Takes a regular file of this user that nobody holds (see HeldFile) and
// holds it: the open descriptor, to read and then close, or -1.
int TakeUnheldFile(const std::filesystem::path& file);

}  // namespace tavrin::paths
