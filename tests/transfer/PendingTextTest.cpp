// The status line handed from the worker thread to the window's thread, on
// its own: plain threads and no event loop, so the ThreadSanitizer tree sees
// every access and the lock that orders them.
#include "app/transfer/PendingText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(PendingText, AReaderOnAnotherThreadAlwaysGetsOneWholeText) {
  PendingText pending;
  const QString first(2000, QChar(u'あ'));
  const QString second(3000, QChar(u'x'));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) pending.Set(i % 2 ? first : second);
    done = true;
  });
  int torn = 0;
  while (!done) {
    const QString shown = pending.Get();
    if (!(shown.isEmpty() || shown == first || shown == second)) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(pending.Get(), first);
}

}  // namespace
