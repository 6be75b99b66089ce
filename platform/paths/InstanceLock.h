#pragma once
// One running program per user: an exclusive flock on a lock file in the
// user's runtime folder, held for the process's lifetime. Taking the lock is
// one step, so two programs started at the same instant cannot both run;
// the kernel drops the lock of a process that dies.

#include <filesystem>

namespace tavrin::paths {

class InstanceLock {
 public:
  enum class Result {
    Acquired,     // this process is the one instance
    HeldByOther,  // another process holds it
    Unavailable,  // the lock file cannot be opened (no runtime folder)
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire(const std::filesystem::path& lockFile);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tavrin::paths
