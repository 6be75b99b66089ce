#pragma once
// A worker thread the UI waits for with a time limit. Linux cannot end a
// thread by force: when the limit passes, the waiting side lets the thread
// go on alone (detached) and forgets it. The body must therefore own
// everything it touches (shared ownership), and its late result is dropped.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CWorkerThread {
 public:
  // Starts the body at once; throws std::system_error when no thread can be made.
  explicit CWorkerThread(std::function<void()> body);
  // Waits for the end without limit unless the thread was let go.
  ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // True when the body ended within the time-out (the thread is then joined).
  bool WaitFor(std::chrono::milliseconds timeout);
  // Lets a running thread go on alone; nothing waits for it afterwards.
  void LetGo();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Waits up to timeoutMs for the thread's end: 1 when it ended in time, 0 when
// the time passed (the thread is let go), -1 for a null pointer. In the first
// two cases the thread object is deleted unless keep is set, and the pointer
// is cleared.
int WaitThreadEnd(CWorkerThread*& thread, uint32_t timeoutMs, bool keep);
