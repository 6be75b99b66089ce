#pragma once
// An in-process USB bridge for tests: a list of devices, each with its
// serial-number string and a peer that plays the amplifier's side.
// Calls are serialised by the bridge's own lock, so the acquisition thread,
// the UI thread and the test thread may all touch it.

#include "platform/usbbridge/UsbBridge.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::usb {

// The device side of one fake bridge device.
class FakeUsbPeer {
 public:
  virtual ~FakeUsbPeer() = default;
  virtual void HostWrote(const uint8_t* data, size_t count) = 0;
  // Bytes the device has sent and the host has not read yet.
  virtual size_t Pending() = 0;
  virtual size_t Take(uint8_t* buffer, size_t count) = 0;
  virtual void DropPending() = 0;
  // True once to report an overrun of the receive queue.
  virtual bool TakeOverrun() { return false; }
};

class FakeUsbBridge final : public UsbBridge {
 public:
  struct Device {
    std::string serialNumber;
    std::shared_ptr<FakeUsbPeer> peer;  // null: the device opens but never answers
    bool failOpen = false;
  };

  void AddDevice(Device device);
  // Every call's name, for tests that check the order of operations.
  std::vector<std::string> Calls() const;
  uint32_t LastBaudRate() const;
  int OpenHandles() const;

  int GetNumDevices(uint32_t& count) override;
  int GetDeviceString(uint32_t index, std::string& text, uint32_t which) override;
  int Open(uint32_t index, UsbHandle& handle) override;
  int Close(UsbHandle handle) override;
  int Read(UsbHandle handle, uint8_t* buffer, size_t count, size_t& got) override;
  int Write(UsbHandle handle, const uint8_t* data, size_t count, size_t& put) override;
  int FlushBuffers(UsbHandle handle, bool transmit, bool receive) override;
  int CheckRxQueue(UsbHandle handle, uint32_t& bytes, uint32_t& status) override;
  int SetBaudRate(UsbHandle handle, uint32_t baud) override;

 private:
  FakeUsbPeer* PeerOf(UsbHandle handle, bool& valid);

  mutable std::mutex mutex_;
  std::vector<Device> devices_;
  std::vector<bool> open_;
  std::vector<std::string> calls_;
  uint32_t baud_ = 0;
};

}  // namespace tavrin::usb
