#pragma once
// The next status line of a transfer, handed from the worker thread to the
// window's thread. Both sides take the lock, so a reader always gets one
// whole text that a writer set, never a mix of two.

#include <QString>

#include <mutex>

class PendingText {
 public:
  // Any thread.
  void Set(const QString& text) {
    std::lock_guard lock(mutex_);
    text_ = text;
  }
  QString Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  QString text_;  // guarded by mutex_
};
