#include "app/window/WorkerThread.h"

CWorkerThread::CWorkerThread(std::function<void()> body) : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_, body = std::move(body)] {
    body();
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->ended.notify_all();
  });
}

CWorkerThread::~CWorkerThread() {
  if (thread_.joinable()) thread_.join();
}

bool CWorkerThread::WaitFor(std::chrono::milliseconds timeout) {
  if (!thread_.joinable()) return true;
  {
    std::unique_lock lock(state_->mutex);
    if (!state_->ended.wait_for(lock, timeout, [this] { return state_->done; })) return false;
  }
  thread_.join();
  return true;
}

void CWorkerThread::LetGo() {
  if (thread_.joinable()) thread_.detach();
}

int WaitThreadEnd(CWorkerThread*& thread, uint32_t timeoutMs, bool keep) {
  if (thread == nullptr) return -1;
  const bool ended = thread->WaitFor(std::chrono::milliseconds(timeoutMs));
  if (!ended) thread->LetGo();
  if (!keep) delete thread;
  thread = nullptr;
  return ended ? 1 : 0;
}
