#pragma once
// A stand-in server for the request tests: accepts one connection, keeps
// the request's head and answers 200.

#include "tests/transfer/TestServers.h"

#include <unistd.h>

#include <string>
#include <thread>

class RecordingServer {
 public:
  RecordingServer() {
    listener_ = transfertest::LoopbackListener(1, port_);
    thread_ = std::thread([this] {
      const int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      char buffer[4096];
      while (head_.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(peer, buffer, sizeof buffer);
        if (got <= 0) break;
        head_.append(buffer, static_cast<size_t>(got));
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)!write(peer, reply.data(), reply.size());
      close(peer);
    });
  }
  ~RecordingServer() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }
  // The request's head; call after the request has ended.
  std::string Head() {
    if (thread_.joinable()) thread_.join();
    return head_;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string head_;
};

