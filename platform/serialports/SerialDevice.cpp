#include "platform/serialports/SerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tavrin::serial {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

unsigned BaudConstant(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
  }
}

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::Open(const std::string& path, int baud) {
  Close();
  const unsigned speed = BaudConstant(baud);
  if (speed == 0) {
    error_ = "unsupported baud rate";
    return false;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  auto fail = [&](const char* why) {
    error_ = why;
    close(fd);
    return false;
  };
  if (!isatty(fd)) return fail("not a serial port");
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail("port in use");
  if (ioctl(fd, TIOCEXCL) != 0) return fail("port cannot be held exclusively");
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return fail("port settings unreadable");
  // Raw bytes: without this the line discipline rewrites and echoes frame bytes.
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD | CS8;
  settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
      tcsetattr(fd, TCSANOW, &settings) != 0)
    return fail("port refused its settings");
  fd_ = fd;
  error_.clear();
  return true;
}

void SerialDevice::Close() {
  if (fd_ >= 0) {
    ioctl(fd_, TIOCNXCL);
    close(fd_);  // also releases the flock
  }
  fd_ = -1;
}

size_t SerialDevice::BytesWaiting() const {
  if (fd_ < 0) return 0;
  int count = 0;
  if (ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

int SerialDevice::Read(uint8_t* buffer, size_t count, int timeoutMs) {
  if (fd_ < 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd_, buffer + done, count - done);
    if (got > 0) {
      done += static_cast<size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) return -1;
    const int left = RemainingMs(deadline);
    if (left == 0) return -1;
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = poll(&waiting, 1, left);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready > 0 && (waiting.revents & (POLLERR | POLLNVAL))) return -1;
  }
  return static_cast<int>(done);
}

int SerialDevice::ReadWaiting(uint8_t& byte) {
  if (fd_ < 0) return 0;
  const ssize_t got = read(fd_, &byte, 1);
  return got == 1 ? 1 : 0;
}

bool SerialDevice::WriteByte(uint8_t byte, int timeoutMs) {
  if (fd_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t put = write(fd_, &byte, 1);
    if (put == 1) return true;
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    pollfd waiting{fd_, POLLOUT, 0};
    if (poll(&waiting, 1, left) < 0 && errno != EINTR) return false;
  }
}

void SerialDevice::Purge() {
  if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

}  // namespace tavrin::serial
