#pragma once
// The amplifier over a serial port (the USB bridge's virtual serial port or
// a Bluetooth serial port): open and identify it by a one-byte probe, send
// single-byte commands, read frame bytes. Port numbers map to devices as
// platform/serialports/SerialPortList.h documents.
//
// Used by one thread at a time: the device search before an acquisition
// starts, then the acquisition thread and the UI thread under the sample lock.

#include "platform/serialports/SerialDevice.h"

#include <cstdint>
#include <vector>

class CSerialPort {
 public:
  CSerialPort() = default;
  ~CSerialPort() { Close(); }
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens the port at the baud rate and probes it (0xAA, then 0xAC unless
  // singleProbe). True only when an amplifier answered 'R', 0xAC, 0xAD or 0xAE.
  bool Open(bool singleProbe, int port, int baud);
  // Sends the stop bytes 0x66 and 0xA6 when the port is open, then closes it.
  bool Close();
  unsigned GetBytesWaiting();
  // Bytes read (exactly count), 0 for a count below 1, -1 on failure or
  // after 2000 ms without them.
  int Read(uint8_t* buffer, int count);
  bool WriteByte(uint8_t byte, bool requireOpen);
  // Pacemaker level 0 to 2 (3 sends none), then the start byte.
  bool StartStream(int paceLevel);
  bool StopStream();

  bool IsOpen() const { return open_; }
  int DeviceCode() const { return deviceCode_; }

 private:
  tavrin::serial::SerialDevice device_;
  bool open_ = false;
  int deviceCode_ = -1;
};

// The present ports of one kind (USB bridge ports, or Bluetooth and other
// serial ports), in listing order.
void ListComPorts(std::vector<int>& ports, bool bluetooth);
bool ComPortPresent(int port, bool bluetooth);
