#include "app/transfer/WindowPaintingWait.h"

#include <QEventLoop>

#include <system_error>
#include <thread>

void RunWhileWindowPaints(const std::function<void()>& operation) {
  QEventLoop loop;
  std::thread worker;
  try {
    worker = std::thread([&] {
      operation();
      // A posted call: the loop ends on its own thread, also when this
      // arrives before it started.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    operation();
    return;
  }
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
}
