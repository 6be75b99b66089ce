#pragma once
// One open serial port (termios): raw 8 data bits, no parity, one stop bit,
// no flow control, at a fixed baud rate. The open is exclusive: the port is
// locked against other opens (TIOCEXCL) and against other processes of ours
// (flock), so two programs never read one amplifier.
//
// Not thread-safe: one thread at a time (the caller's lock decides which).

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::serial {

class SerialDevice {
 public:
  SerialDevice() = default;
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // False when the path does not open, is not a terminal, is in use, or
  // refuses the line settings; error() then says why.
  bool Open(const std::string& path, int baud);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // Bytes received and not yet read; 0 when closed or on failure.
  size_t BytesWaiting() const;
  // Reads exactly count bytes, waiting at most timeoutMs in all. Returns the
  // count, or -1 on failure or time-out (what arrived meanwhile is lost).
  int Read(uint8_t* buffer, size_t count, int timeoutMs);
  // Reads at most one byte that is already there: 1, or 0 when none waits.
  int ReadWaiting(uint8_t& byte);
  // Writes one byte, waiting at most timeoutMs for the line to take it.
  // False when it failed or did not go out in time.
  bool WriteByte(uint8_t byte, int timeoutMs);
  // Drops what was received and not read, and what was written and not sent.
  void Purge();

 private:
  int fd_ = -1;
  std::string error_;
};

// termios speed constant of a baud rate; 0 when the rate has none.
unsigned BaudConstant(int baud);

}  // namespace tavrin::serial
