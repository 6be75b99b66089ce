// The progress window: its four operations, and a status line handed over
// from another thread that always shows a whole text.
#include "app/transfer/ProgressDlg.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void Drain() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

TEST(ProgressWindow, OperationsMoveTheBarAndShowThePendingText) {
  CProgressDlg window;
  window.Create(nullptr, 4, false);
  EXPECT_EQ(window.Maximum(), 4);
  EXPECT_EQ(window.Position(), 0);
  EXPECT_TRUE(window.CancelEnabled());
  window.PostProgress(kProgressSetRange, 6);
  window.PostProgress(kProgressStep, 0);
  window.PostProgress(kProgressStep, 0);
  window.PostProgress(2, 0);  // no operation
  window.SetPendingText("r1.xml exporting......");
  window.PostProgress(kProgressShowPending, 0);
  Drain();
  EXPECT_EQ(window.Maximum(), 6);
  EXPECT_EQ(window.Position(), 2);
  EXPECT_EQ(window.StatusText(), "r1.xml exporting......");
  window.PostPosition(5);
  Drain();
  EXPECT_EQ(window.Position(), 5);
  window.Create(nullptr, 70000, true);
  EXPECT_EQ(window.Maximum(), 65535) << "a 16-bit bound";
  EXPECT_FALSE(window.CancelEnabled());
  EXPECT_EQ(window.StatusText(), "");
}

TEST(ProgressWindow, StatusLineFromAnotherThreadIsAlwaysWhole) {
  CProgressDlg window;
  window.Create(nullptr, 10, false);
  const QString first = QString(2000, QChar(u'あ'));
  const QString second = QString(3000, QChar(u'x'));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 5000; ++i) {
      window.SetPendingText(i % 2 ? first : second);
      window.PostProgress(kProgressShowPending, 0);
    }
    done = true;
  });
  while (!done) {
    Drain();
    const QString shown = window.StatusText();
    EXPECT_TRUE(shown.isEmpty() || shown == first || shown == second);
  }
  writer.join();
  Drain();
  EXPECT_TRUE(window.StatusText() == first || window.StatusText() == second);
}

}  // namespace
