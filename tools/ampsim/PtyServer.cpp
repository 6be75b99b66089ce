#include "tools/ampsim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace ampsim {

PtyServer::~PtyServer() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool PtyServer::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = "pseudo-terminal has no name";
    return false;
  }
  path_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error = std::string("pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  termios settings{};
  tcgetattr(slave_, &settings);
  cfmakeraw(&settings);
  tcsetattr(slave_, TCSANOW, &settings);
  return true;
}

void PtyServer::Run(const std::function<bool()>& turn, double speed, bool asFastAsRead, bool bluetooth) {
  using Clock = std::chrono::steady_clock;
  const double framesPerSecond = (bluetooth ? 125.0 : 250.0) * speed;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  auto nextFrame = Clock::now();
  std::vector<uint8_t> unsent;
  size_t sentOfUnsent = 0;
  bool wasStreaming = false;
  while (turn()) {
    // Commands from the host.
    for (;;) {
      uint8_t bytes[64];
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) model_.Receive(bytes[i]);
    }
    // Frames due by the clock, or enough to keep the terminal full.
    const auto now = Clock::now();
    const bool streaming = model_.Streaming() && !model_.Silent();
    if (wasStreaming && !model_.Streaming()) {
      // A stopped amplifier sends no more frames, not even those already made.
      unsent.clear();
      sentOfUnsent = 0;
      model_.DropPending();
    }
    wasStreaming = model_.Streaming();
    if (!streaming) {
      nextFrame = now;
      if (model_.Silent()) model_.DropPending();
    } else if (asFastAsRead) {
      while (model_.Pending() < 16 * 34 && model_.EmitFrame()) {
      }
    } else {
      while (nextFrame <= now && model_.Pending() < 64 * 34) {
        model_.EmitFrame();
        nextFrame += period;
      }
      if (nextFrame < now - std::chrono::seconds(1)) nextFrame = now;
    }
    // Out to the host as far as the terminal takes it, never blocking, so
    // commands are heard even when the host stops reading.
    if (sentOfUnsent == unsent.size() && model_.Pending() > 0) {
      unsent.resize(model_.Pending());
      unsent.resize(model_.Take(unsent.data(), unsent.size()));
      sentOfUnsent = 0;
    }
    while (sentOfUnsent < unsent.size()) {
      const ssize_t put = write(master_, unsent.data() + sentOfUnsent, unsent.size() - sentOfUnsent);
      if (put <= 0) break;
      sentOfUnsent += static_cast<size_t>(put);
    }
    const bool blocked = sentOfUnsent < unsent.size();
    // Wait for a command, for room in the terminal, or for the next frame.
    int waitMs = 20;
    if (streaming && !blocked) {
      if (asFastAsRead) {
        waitMs = 0;
      } else {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now());
        waitMs = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(20, left.count())));
      }
    }
    pollfd wait{master_, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0};
    poll(&wait, 1, waitMs);
  }
  // Commands that came in during the last turn still count.
  uint8_t bytes[64];
  for (ssize_t got; (got = read(master_, bytes, sizeof bytes)) > 0;)
    for (ssize_t i = 0; i < got; ++i) model_.Receive(bytes[i]);
}

}  // namespace ampsim
