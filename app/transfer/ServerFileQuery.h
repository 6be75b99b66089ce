#pragma once
// Whether record files wait on the FTP download server: a device record
// ("*.tavrin") or a record description ("*.ini") in its login folder. Every
// failure (no server set, no answer, refused login) reads as nothing
// waiting.

#include "platform/ftp/FtpClient.h"

#include <functional>
#include <memory>

class QObject;

// Asks the server of the settings on the caller's thread, for at most the
// FTP time-outs.
bool ServerHasRecordFiles();
// Asks this server, on any thread, for at most the FTP time-outs.
bool ServerHasRecordFiles(const tavrin::ftp::FtpServer& server);

// The window's periodic question, asked on a worker thread of its own so
// that the window's thread never waits on the server, one question at a
// time. Used on the context's thread (the window's) only; the worker reads
// nothing but its copy of the server and touches no widget: its answer is
// posted to the context and handed to the caller there.
class ServerFileQuery {
 public:
  explicit ServerFileQuery(QObject* context);
  // A question under way is let go (it ends by the FTP time-outs); its answer is dropped.
  ~ServerFileQuery();
  ServerFileQuery(const ServerFileQuery&) = delete;
  ServerFileQuery& operator=(const ServerFileQuery&) = delete;

  // Reads the download server from the settings and asks it; the answer
  // (true: record files wait) reaches onAnswer through the context's event
  // loop, or at once when no server is set. While a question is under way
  // nothing is asked and false is returned; also when no thread could start.
  bool Ask(std::function<void(bool)> onAnswer);
  bool UnderWay() const;
  // The question under way goes on to its end, but its answer is dropped.
  void DropAnswer();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
