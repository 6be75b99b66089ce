#include "app/imports/files/FileMoves.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Copies the bytes of an open source into a new file created with `flags`;
// the new file is removed again when anything fails.
bool CopyInto(const fs::path& from, const fs::path& to, int flags, std::error_code& error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error.assign(errno, std::generic_category());
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (out < 0) {
    error.assign(errno, std::generic_category());
    ::close(in);
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok && ::fsync(out) != 0) ok = false;
  if (!ok) error.assign(errno != 0 ? errno : EIO, std::generic_category());
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    error.assign(errno, std::generic_category());
  }
  if (!ok) ::unlink(to.c_str());
  return ok;
}

fs::path PartialBeside(const fs::path& target) {
  std::random_device random;
  return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random() % 1000000) + ".partial");
}

}  // namespace

bool MoveFileNoReplace(const fs::path& from, const fs::path& to, std::error_code& error) {
  error.clear();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int failure = errno;
  if (failure != EXDEV && failure != EINVAL && failure != ENOSYS) {
    error.assign(failure, std::generic_category());
    return false;
  }
  // Another file system (or one without the no-replace rename): an exclusive copy, then the source goes.
  if (!CopyInto(from, to, O_EXCL, error)) return false;
  if (::unlink(from.c_str()) != 0) {
    error.assign(errno, std::generic_category());
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool CopyFileReplacing(const fs::path& from, const fs::path& to, std::error_code& error) {
  error.clear();
  const fs::path partial = PartialBeside(to);
  if (!CopyInto(from, partial, O_EXCL, error)) return false;
  if (::rename(partial.c_str(), to.c_str()) != 0) {
    error.assign(errno, std::generic_category());
    ::unlink(partial.c_str());
    return false;
  }
  return true;
}
