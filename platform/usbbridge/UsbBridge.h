#pragma once
// The amplifier's USB bridge library: the operations the acquisition uses.
// Every operation returns a status; kUsbSuccess means it did what it says.
// Handles stay valid until closed. One caller at a time per handle.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::usb {

enum UsbStatus : int {
  kUsbSuccess = 0,
  kUsbInvalidHandle = 1,
  kUsbReadError = 2,
  kUsbRxQueueNotReady = 3,
  kUsbWriteError = 4,
  kUsbResetError = 5,
  kUsbInvalidParameter = 6,
  kUsbDeviceNotFound = 0xFF,
};

// Receive-queue status of CheckRxQueue.
enum UsbQueueStatus : uint32_t {
  kUsbQueueNoOverrun = 0,
  kUsbQueueOverrun = 1,
  kUsbQueueReady = 2,
};

// Which string GetDeviceString returns; the acquisition asks for the serial number.
inline constexpr uint32_t kUsbSerialNumberString = 0;

using UsbHandle = intptr_t;
inline constexpr UsbHandle kUsbNoHandle = -1;

class UsbBridge {
 public:
  virtual ~UsbBridge() = default;
  virtual int GetNumDevices(uint32_t& count) = 0;                                        // ordinal 1
  virtual int GetDeviceString(uint32_t index, std::string& text, uint32_t which) = 0;   // ordinal 2
  virtual int Open(uint32_t index, UsbHandle& handle) = 0;                               // ordinal 3
  virtual int Close(UsbHandle handle) = 0;                                               // ordinal 4
  virtual int Read(UsbHandle handle, uint8_t* buffer, size_t count, size_t& got) = 0;    // ordinal 6
  virtual int Write(UsbHandle handle, const uint8_t* data, size_t count, size_t& put) = 0;  // ordinal 7
  virtual int FlushBuffers(UsbHandle handle, bool transmit, bool receive) = 0;          // ordinal 9
  virtual int CheckRxQueue(UsbHandle handle, uint32_t& bytes, uint32_t& status) = 0;    // ordinal 12
  virtual int SetBaudRate(UsbHandle handle, uint32_t baud) = 0;                          // ordinal 13
};

// The bridge of this system. Its vendor protocol is not public, so it
// reports no device; the acquisition then uses the bridge's serial port.
UsbBridge& SystemUsbBridge();

}  // namespace tavrin::usb
