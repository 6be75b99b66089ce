#pragma once
// The sample lock. The acquisition thread takes it again right after each
// frame; a plain mutex would let it do so before a waiting UI thread wakes,
// so a stop could wait for ever. Between frames the acquisition thread
// therefore lets any waiter in first.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class HandoffMutex {
 public:
  void lock() {
    waiting_.fetch_add(1);
    mutex_.lock();
    waiting_.fetch_sub(1);
  }
  void unlock() { mutex_.unlock(); }
  // Called without the lock: returns once no other thread waits for it.
  void LetWaitersIn() {
    while (waiting_.load() > 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

 private:
  std::mutex mutex_;
  std::atomic<int> waiting_{0};
};
