#include "platform/paths/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tavrin::paths {
namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path, as Qt and the
// XDG rules read it.
fs::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return fs::path(value);
  return HomeFolder() / fallbackUnderHome;
}

}  // namespace

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return fs::path(home);
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr)
    return fs::path(entry->pw_dir);
  return fs::path("/");
}

fs::path WorkingFolder() { return HomeFolder() / "tavrin"; }
fs::path TemporaryRecordFile() { return WorkingFolder() / "temp.tavrin"; }
fs::path DataFolder() { return HomeFolder() / "TavrinData"; }
fs::path PdfFolder() { return DataFolder() / "Pdf"; }
fs::path JpegFolder() { return DataFolder() / "Jpeg"; }
fs::path UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") / "vestmoran" / "Tavrin"; }
fs::path SettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") / "vestmoran"; }

fs::path ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return fs::current_path();
  return fs::path(std::string(buffer.data(), static_cast<size_t>(length))).parent_path();
}

bool EnsureWorkingFolder() {
  const fs::path folder = WorkingFolder();
  std::error_code error;
  fs::create_directories(folder.parent_path(), error);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Temporary files are created here, so it must be our own folder and not a link.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

std::string MapLegacyPath(std::string_view text) {
  struct Mapping {
    std::string_view windows;
    fs::path (*folder)();
  };
  static const Mapping kMappings[] = {
      {"C:\\tavrin", &WorkingFolder},          {"C:\\TavrinData", &DataFolder},
      {"c:\\TavrinData", &DataFolder},         {"C:\\TavrinData\\Pdf", &PdfFolder},
      {"C:\\TavrinData\\Jpeg", &JpegFolder},   {"c:\\TavrinData\\Jpeg", &JpegFolder},
  };
  for (const Mapping& mapping : kMappings)
    if (text == mapping.windows) return mapping.folder().string();
  return std::string(text);
}

std::string FinalComponent(std::string_view name) {
  // A control character (a line feed, an escape) has no place in a file name we store.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::string();
  const size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last == "." || last == "..") return std::string();
  return std::string(last);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || FinalComponent(name) != name) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

namespace {
constexpr size_t kWorkFolderSuffix = 6;  // mkdtemp's XXXXXX
}  // namespace

PrivateWorkFolder::PrivateWorkFolder(const std::string& prefix) {
  if (!EnsureWorkingFolder()) return;
  std::string pattern = (WorkingFolder() / (prefix + std::string(kWorkFolderSuffix, 'X'))).string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  // The lock tells a folder in use from one a killed run left behind.
  lock_ = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) {
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
    rmdir(pattern.c_str());
    return;
  }
  path_ = pattern;
}

PrivateWorkFolder::~PrivateWorkFolder() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
  if (lock_ >= 0) close(lock_);
}

int RemoveAbandonedWorkFolders(const std::string& prefix) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(WorkingFolder(), error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    if (name.size() != prefix.size() + kWorkFolderSuffix || !name.starts_with(prefix)) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    std::error_code removeError;
    // Only our own folder, and only when no run holds it.
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fs::remove_all(path, removeError) > 0 && !removeError)
      ++removed;
    close(fd);
  }
  return removed;
}

}  // namespace tavrin::paths
