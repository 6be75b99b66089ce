#include "platform/paths/PrivateFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace tavrin::paths {
namespace fs = std::filesystem;

bool WriteAllBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

namespace {

constexpr char kPartialSuffix[] = ".partial";
constexpr int kSuffixDigits = 6;

fs::path PartialName(const fs::path& to) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string digits = std::to_string(random() % 1000000);
  digits.insert(0, static_cast<size_t>(kSuffixDigits) - digits.size(), '0');
  return to.parent_path() / ("." + to.filename().string() + "." + digits + kPartialSuffix);
}

bool SameFile(int fd, const fs::path& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// A new partial file, locked, still under its name (a cleaner that removed it
// between the create and the lock makes us start over with a new name).
int CreateLockedPartial(const fs::path& to, fs::path& partial, int& error) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    partial = PartialName(to);
    const int fd = ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      if (error == EEXIST) continue;
      return -1;
    }
    if (::flock(fd, LOCK_EX) == 0 && SameFile(fd, partial)) return fd;
    ::close(fd);
  }
  if (error == 0) error = EEXIST;
  return -1;
}

// A partial file beside `to`, written through write, synced and held
// locked: its descriptor, or -1 with error and nothing left.
int WriteLockedPartial(const fs::path& to, fs::path& partial, const std::function<bool(int fd)>& write, int& error) {
  const int fd = CreateLockedPartial(to, partial, error);
  if (fd < 0) return -1;
  const bool ok = ::fchmod(fd, NewFileMode(to.parent_path())) == 0 && write(fd) && ::fsync(fd) == 0;
  if (!ok) {
    if (error == 0) error = errno != 0 ? errno : EIO;
    ::unlink(partial.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

// Renames without replacing: renameat2 where the file system knows it, else
// a hard link (which fails on a taken name) and the removal of the old name.
int PlaceWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

bool EnsurePrivateFolder(const fs::path& folder) {
  if (folder.empty()) return false;
  fs::path level;
  for (const fs::path& part : folder) {
    level /= part;
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code error;
  return fs::is_directory(folder, error);
}

void MakePrivateFile(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // whatever the umask left
      ::close(fd);
    }
  } else if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    ::chmod(file.c_str(), 0600);
  }
}

mode_t NewFileMode(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return 0600;
  return 0600 | (info.st_mode & 0060);
}

StagedFile::~StagedFile() {
  if (fd_ < 0) return;
  ::unlink(partial_.c_str());
  ::close(fd_);
}

bool StagedFile::Write(const fs::path& to, const std::function<bool(int fd)>& write, int& error) {
  error = 0;
  if (fd_ >= 0) {
    ::unlink(partial_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
  const int fd = WriteLockedPartial(to, partial_, write, error);
  if (fd < 0) return false;
  to_ = to;
  fd_ = fd;
  return true;
}

bool StagedFile::WriteBytes(const fs::path& to, std::string_view bytes, int& error) {
  return Write(to, [bytes](int fd) { return WriteAllBytes(fd, bytes.data(), bytes.size()); }, error);
}

bool StagedFile::Copy(const fs::path& from, const fs::path& to, int& error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = errno;
    return false;
  }
  int readError = 0;
  const bool ok = Write(
      to,
      [&](int out) {
        char buffer[1 << 16];
        for (;;) {
          const ssize_t got = ::read(in, buffer, sizeof buffer);
          if (got == 0) return true;
          if (got < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            return false;
          }
          if (!WriteAllBytes(out, buffer, static_cast<size_t>(got))) return false;
        }
      },
      error);
  ::close(in);
  if (!ok && readError != 0) error = readError;
  return ok;
}

bool StagedFile::Place(Placement placement, int& error) {
  error = 0;
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  // Renamed while still locked, so no cleaner can take it in between.
  error = placement == Placement::KeepExisting ? PlaceWithoutReplacing(partial_, to_)
                                               : (::rename(partial_.c_str(), to_.c_str()) == 0 ? 0 : errno);
  if (error != 0) return false;
  // The bytes were synced before the rename: a late close error changes nothing on disk.
  ::close(fd_);
  fd_ = -1;
  return true;
}

bool StagedFile::PlaceAs(const fs::path& to, Placement placement, int& error) {
  const fs::path wanted = to_;
  to_ = to;
  if (Place(placement, error)) return true;
  to_ = wanted;
  return false;
}

fs::path StagedFile::PlaceUnderFreeName(int attempts, int& error) {
  const fs::path wanted = to_;
  error = EEXIST;
  for (int n = 1; n <= attempts && error == EEXIST; ++n) {
    to_ = NumberedName(wanted, n);
    if (Place(Placement::KeepExisting, error)) return to_;
  }
  to_ = wanted;
  return {};
}

fs::path NumberedName(const fs::path& to, int n) {
  if (n <= 1) return to;
  return to.parent_path() / (to.stem().string() + "-" + std::to_string(n) + to.extension().string());
}

bool WriteFileBeside(const fs::path& to, Placement placement, const std::function<bool(int fd)>& write,
                     int& error) {
  StagedFile staged;
  return staged.Write(to, write, error) && staged.Place(placement, error);
}

bool WriteBytesBeside(const fs::path& to, Placement placement, std::string_view bytes, int& error) {
  StagedFile staged;
  return staged.WriteBytes(to, bytes, error) && staged.Place(placement, error);
}

bool CopyFileBeside(const fs::path& from, const fs::path& to, Placement placement, int& error) {
  StagedFile staged;
  return staged.Copy(from, to, error) && staged.Place(placement, error);
}

bool MoveFileWithoutReplacing(const fs::path& from, const fs::path& to, int& error) {
  error = PlaceWithoutReplacing(from, to);
  if (error == 0) return true;
  if (error != EXDEV) return false;
  if (!CopyFileBeside(from, to, Placement::KeepExisting, error)) return false;
  if (::unlink(from.c_str()) != 0) {
    error = errno;
    ::unlink(to.c_str());
    return false;
  }
  error = 0;
  return true;
}

bool IsPartialFileName(const std::string& name) {
  // "." + final name + "." + six digits + ".partial"
  const size_t suffix = sizeof kPartialSuffix - 1;
  const size_t tail = 1 + kSuffixDigits + suffix;
  if (name.size() < 2 + tail || name[0] != '.' || name.compare(name.size() - suffix, suffix, kPartialSuffix) != 0)
    return false;
  const size_t dot = name.size() - tail;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < dot + 1 + kSuffixDigits; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

int RemoveAbandonedPartialFiles(const fs::path& folder) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    if (!IsPartialFileName(path.filename().string())) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Only our own kind of file, and only when no writer holds it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path) && ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

HeldFile::~HeldFile() { Release(); }

bool HeldFile::Create(const fs::path& file, std::string_view bytes, int& error) {
  Release();
  error = 0;
  // Written whole under a partial name and held before it takes its name, so
  // that a file of that name is always complete and held until let go.
  fs::path partial;
  const int fd = WriteLockedPartial(
      file, partial, [bytes](int out) { return WriteAllBytes(out, bytes.data(), bytes.size()); }, error);
  if (fd < 0) return false;
  error = PlaceWithoutReplacing(partial, file);
  if (error != 0) {
    ::unlink(partial.c_str());
    ::close(fd);
    return false;
  }
  path_ = file;
  fd_ = fd;
  return true;
}

void HeldFile::Remove() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  Release();
}

void HeldFile::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

int TakeUnheldFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, file))
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace tavrin::paths
