#include "app/transfer/UploadExports.h"

#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex listMutex;               // guards the list file (in this process) and held
std::map<std::string, int> held;    // export -> descriptor keeping its flock

// Each held export keeps a descriptor open until it is sent. A batch of more
// exports than this holds only the first ones, so that a huge batch never
// starves the program of descriptors; the others are sent unheld.
constexpr size_t kMostHeld = 256;

// The list between programs: an exclusive flock on the working folder
// while the list is read and rewritten (the list file itself is replaced,
// so it cannot carry the lock). Taken under listMutex.
class ListLock {
 public:
  ListLock() {
    tavrin::paths::EnsureWorkingFolder();
    fd_ = ::open(tavrin::paths::WorkingFolder().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ListLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  int fd_ = -1;
};

// Entries end in a zero byte: a path may hold any other byte.
std::vector<std::string> ReadList() {
  std::ifstream in(UploadExportListFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    if (end > start) entries.push_back(bytes.substr(start, end - start));
  return entries;
}

bool WriteList(const std::vector<std::string>& entries) {
  if (entries.empty()) {
    std::error_code error;
    fs::remove(UploadExportListFile(), error);
    return !error;
  }
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry + '\0';
  int error = 0;
  return tavrin::paths::EnsureWorkingFolder() &&
         tavrin::paths::WriteBytesBeside(UploadExportListFile(), tavrin::paths::Placement::ReplaceExisting, bytes,
                                         error);
}

void LetGo(const std::string& xml) {
  if (const auto it = held.find(xml); it != held.end()) {
    ::close(it->second);
    held.erase(it);
  }
}

void StrikeOff(const std::string& xml) {
  const ListLock lock;
  std::vector<std::string> entries = ReadList();
  const auto kept = std::remove(entries.begin(), entries.end(), xml);
  if (kept == entries.end()) return;
  entries.erase(kept, entries.end());
  WriteList(entries);
}

// Why an entry is not an export this program writes; empty when it is one.
std::string NotAnExport(const fs::path& entry, const fs::path& recordsFolder) {
  if (!entry.is_absolute() || entry.extension() != ".xml")
    return "not the name of an XML export";
  std::error_code error;
  if (recordsFolder.empty() || !fs::equivalent(entry.parent_path(), recordsFolder, error))
    return "not in the records folder";
  return {};
}

enum class Removal { Removed, Held, Gone, NotRemoved };

// Removes the file only when it is a regular file of this user (not a link,
// not a folder) that nobody holds: the lock is taken on the file opened
// without following a link, and it must still be the file under that name.
Removal RemoveUnheld(const fs::path& entry, std::string& why) {
  const int fd = ::open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Removal::Gone;
    why = errno == ELOOP ? "a link" : "cannot be opened";
    return Removal::NotRemoved;
  }
  Removal result = Removal::NotRemoved;
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
    why = "not a regular file";
  else if (opened.st_uid != ::geteuid())
    why = "another user's file";
  else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    result = Removal::Held;
  else if (::lstat(entry.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    result = Removal::Held;  // replaced a moment ago: a new export's file
  else if (::unlink(entry.c_str()) == 0)
    result = Removal::Removed;
  else
    why = "cannot be removed";
  ::close(fd);
  return result;
}

}  // namespace

fs::path UploadExportListFile() { return tavrin::paths::WorkingFolder() / "upload-exports.list"; }

bool NoteUploadExport(const fs::path& xml) {
  std::lock_guard lock(listMutex);
  const ListLock folderLock;
  std::vector<std::string> entries = ReadList();
  if (std::find(entries.begin(), entries.end(), xml.string()) != entries.end()) return true;
  entries.push_back(xml.string());
  return WriteList(entries);
}

void HoldUploadExport(const fs::path& xml, int writtenFd) {
  std::lock_guard lock(listMutex);
  LetGo(xml.string());
  if (held.size() >= kMostHeld) return;
  // The copy shares the writer's open file and with it the writer's flock,
  // which then outlives the writer's own descriptor.
  if (const int copy = ::fcntl(writtenFd, F_DUPFD_CLOEXEC, 0); copy >= 0) held[xml.string()] = copy;
}

void RemoveUploadExport(const fs::path& xml) {
  std::lock_guard lock(listMutex);
  std::error_code error;
  fs::remove(xml, error);
  LetGo(xml.string());
  StrikeOff(xml.string());
}

void ForgetUploadExport(const fs::path& xml) {
  std::lock_guard lock(listMutex);
  LetGo(xml.string());
  StrikeOff(xml.string());
}

LeftUploadExports RemoveLeftUploadExports() {
  LeftUploadExports result;
  QString dataPath;
  GetDataPathSetting(dataPath);
  const fs::path recordsFolder = dataPath.toStdString();
  std::lock_guard lock(listMutex);
  const ListLock folderLock;
  std::vector<std::string> stillHeld;
  for (const std::string& entry : ReadList()) {
    std::string why = NotAnExport(entry, recordsFolder);
    if (why.empty()) {
      const Removal removal = RemoveUnheld(entry, why);
      if (removal == Removal::Removed) ++result.removed;
      if (removal == Removal::Held) {
        ++result.held;
        stillHeld.push_back(entry);
      }
      if (removal != Removal::NotRemoved) continue;
    }
    result.left.push_back(entry + ": " + why);
    qWarning("Upload export list: left %s (%s)", QString::fromStdString(entry).toUtf8().constData(), why.c_str());
  }
  WriteList(stillHeld);
  return result;
}
