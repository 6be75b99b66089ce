// Waiting for a worker thread with a time limit.
#include "app/window/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

TEST(WaitThreadEnd, NullPointerWaitsForNothing) {
  CWorkerThread* thread = nullptr;
  EXPECT_EQ(WaitThreadEnd(thread, 25000, false), -1);
}

TEST(WaitThreadEnd, ThreadEndingInTimeIsJoinedAndForgotten) {
  std::atomic<bool> ran{false};
  CWorkerThread* thread = new CWorkerThread([&ran] { ran = true; });
  // The lambda writes to a local by reference, so the thread must have ended before that local
  // goes out of scope.
  EXPECT_EQ(WaitThreadEnd(thread, 25000, false), 1);
  EXPECT_EQ(thread, nullptr);
  EXPECT_TRUE(ran);
}

TEST(WaitThreadEnd, TimeOutLetsTheThreadGoOnWithWhatItOwns) {
  auto release = std::make_shared<std::promise<void>>();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  auto owned = std::make_shared<int>(41);
  CWorkerThread* thread = new CWorkerThread([gate = release->get_future().share(), owned, finished] {
    gate.wait();
    ++*owned;  // the worker's own data outlives the waiting side
    finished->set_value();
  });
  // The gate opens further down, so the thread cannot end within the limit: the result is 0, yet
  // the pointer is cleared.
  EXPECT_EQ(WaitThreadEnd(thread, 10, false), 0);
  EXPECT_EQ(thread, nullptr);
  release->set_value();
  // Waiting here puts the worker's increment before the read below; without it the two would race.
  done.wait();
  EXPECT_EQ(*owned, 42);
}

TEST(WaitThreadEnd, KeepLeavesTheObjectToTheCaller) {
  CWorkerThread* thread = new CWorkerThread([] {});
  // A second pointer is needed because the call clears its argument even when the object is kept.
  CWorkerThread* kept = thread;
  EXPECT_EQ(WaitThreadEnd(thread, 25000, true), 1);
  EXPECT_EQ(thread, nullptr);
  delete kept;
}

}  // namespace
