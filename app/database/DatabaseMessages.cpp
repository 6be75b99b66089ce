#include "app/database/DatabaseMessages.h"

#include <QtGlobal>

#include <mutex>

namespace tavrin::database {
namespace {

std::mutex sinkMutex;
MessageSink currentSink;  // guarded by sinkMutex

}  // namespace

void SetDatabaseMessageSink(MessageSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  currentSink = std::move(sink);
}

void ShowDatabaseMessage(const QString& text) {
  MessageSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sink = currentSink;
  }
  if (sink)
    sink(text);
  else
    qWarning("%s", qPrintable(text));
}

}  // namespace tavrin::database
