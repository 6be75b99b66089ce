#include "app/transfer/ServerFileQuery.h"

#include "app/transfer/FtpDownloadServer.h"

#include <QObject>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

bool ServerHasRecordFiles(const tavrin::ftp::FtpServer& server) {
  std::vector<std::string> names;
  if (!tavrin::ftp::ListNames(server, names).ok) return false;
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return tavrin::ftp::HasExtension(name, ".tavrin") || tavrin::ftp::HasExtension(name, ".ini");
  });
}

bool ServerHasRecordFiles() {
  tavrin::ftp::FtpServer server;
  if (!ReadFtpDownloadServer(server)) return false;
  return ServerHasRecordFiles(server);
}

// Shared with the worker, which may outlive the query. The context pointer
// is guarded by the lock (the worker posts through it; the query's end
// clears it); everything else belongs to the context's thread.
struct ServerFileQuery::Shared {
  std::mutex contextMutex;
  QObject* context = nullptr;

  bool underWay = false;
  int question = 0;  // the number of the question whose answer is wanted
  std::function<void(bool)> onAnswer;

  // The context's thread: the worker of question number has ended.
  void Answered(int number, bool waiting) {
    underWay = false;
    if (number != question || !onAnswer) return;
    // Taken out first: the caller may ask again from inside.
    const std::function<void(bool)> answer = std::move(onAnswer);
    onAnswer = nullptr;
    answer(waiting);
  }
};

ServerFileQuery::ServerFileQuery(QObject* context) : shared_(std::make_shared<Shared>()) {
  shared_->context = context;
}

ServerFileQuery::~ServerFileQuery() {
  std::lock_guard lock(shared_->contextMutex);
  shared_->context = nullptr;
  shared_->onAnswer = nullptr;
}

bool ServerFileQuery::Ask(std::function<void(bool)> onAnswer) {
  if (shared_->underWay) return false;
  tavrin::ftp::FtpServer server;
  if (!ReadFtpDownloadServer(server)) {
    onAnswer(false);
    return true;
  }
  const int number = ++shared_->question;
  shared_->onAnswer = std::move(onAnswer);
  shared_->underWay = true;
  try {
    std::thread([shared = shared_, server, number] {
      const bool waiting = ServerHasRecordFiles(server);
      std::lock_guard lock(shared->contextMutex);
      if (shared->context != nullptr)
        QMetaObject::invokeMethod(
            shared->context, [shared, number, waiting] { shared->Answered(number, waiting); }, Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    shared_->underWay = false;
    shared_->onAnswer = nullptr;
    return false;
  }
  return true;
}

bool ServerFileQuery::UnderWay() const { return shared_->underWay; }

void ServerFileQuery::DropAnswer() {
  ++shared_->question;
  shared_->onAnswer = nullptr;
}
