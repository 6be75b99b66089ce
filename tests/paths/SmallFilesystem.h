#pragma once
// A small tmpfs mounted over a test's folder, to fill a disk for real. Only
// a process allowed to mount (root, or a user namespace) gets one: a test
// skips with a clear line otherwise.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class SmallFilesystem {
 public:
  SmallFilesystem(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount failed, for the skip line.
  std::string SkipReason() const { return "a small tmpfs cannot be mounted here (" + error_ + "): run as root to test a full disk"; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string error_;
};
