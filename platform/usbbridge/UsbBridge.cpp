#include "platform/usbbridge/UsbBridge.h"

namespace tavrin::usb {

namespace {

// Answers every call as a bridge with nothing plugged in.
class NoDeviceBridge final : public UsbBridge {
 public:
  int GetNumDevices(uint32_t& count) override {
    count = 0;
    return kUsbSuccess;
  }
  int GetDeviceString(uint32_t, std::string& text, uint32_t) override {
    text.clear();
    return kUsbDeviceNotFound;
  }
  int Open(uint32_t, UsbHandle& handle) override {
    handle = kUsbNoHandle;
    return kUsbDeviceNotFound;
  }
  int Close(UsbHandle) override { return kUsbInvalidHandle; }
  int Read(UsbHandle, uint8_t*, size_t, size_t& got) override {
    got = 0;
    return kUsbInvalidHandle;
  }
  int Write(UsbHandle, const uint8_t*, size_t, size_t& put) override {
    put = 0;
    return kUsbInvalidHandle;
  }
  int FlushBuffers(UsbHandle, bool, bool) override { return kUsbInvalidHandle; }
  int CheckRxQueue(UsbHandle, uint32_t& bytes, uint32_t& status) override {
    bytes = 0;
    status = kUsbQueueNoOverrun;
    return kUsbInvalidHandle;
  }
  int SetBaudRate(UsbHandle, uint32_t) override { return kUsbInvalidHandle; }
};

}  // namespace

UsbBridge& SystemUsbBridge() {
  static NoDeviceBridge bridge;
  return bridge;
}

}  // namespace tavrin::usb
