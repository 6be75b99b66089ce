#include "platform/usbbridge/FakeUsbBridge.h"

namespace tavrin::usb {

// Handles are the device index + 1.

void FakeUsbBridge::AddDevice(Device device) {
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(device));
  open_.push_back(false);
}

std::vector<std::string> FakeUsbBridge::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

uint32_t FakeUsbBridge::LastBaudRate() const {
  std::lock_guard lock(mutex_);
  return baud_;
}

int FakeUsbBridge::OpenHandles() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (bool isOpen : open_) count += isOpen ? 1 : 0;
  return count;
}

FakeUsbPeer* FakeUsbBridge::PeerOf(UsbHandle handle, bool& valid) {
  valid = handle >= 1 && static_cast<size_t>(handle) <= devices_.size() && open_[handle - 1];
  return valid ? devices_[handle - 1].peer.get() : nullptr;
}

int FakeUsbBridge::GetNumDevices(uint32_t& count) {
  std::lock_guard lock(mutex_);
  calls_.push_back("GetNumDevices");
  count = static_cast<uint32_t>(devices_.size());
  return kUsbSuccess;
}

int FakeUsbBridge::GetDeviceString(uint32_t index, std::string& text, uint32_t which) {
  std::lock_guard lock(mutex_);
  calls_.push_back("GetDeviceString");
  if (index >= devices_.size()) return kUsbDeviceNotFound;
  if (which != kUsbSerialNumberString) return kUsbInvalidParameter;
  text = devices_[index].serialNumber;
  return kUsbSuccess;
}

int FakeUsbBridge::Open(uint32_t index, UsbHandle& handle) {
  std::lock_guard lock(mutex_);
  calls_.push_back("Open");
  handle = kUsbNoHandle;
  if (index >= devices_.size() || devices_[index].failOpen || open_[index]) return kUsbDeviceNotFound;
  open_[index] = true;
  handle = static_cast<UsbHandle>(index) + 1;
  return kUsbSuccess;
}

int FakeUsbBridge::Close(UsbHandle handle) {
  std::lock_guard lock(mutex_);
  calls_.push_back("Close");
  bool valid = false;
  PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  open_[handle - 1] = false;
  return kUsbSuccess;
}

int FakeUsbBridge::Read(UsbHandle handle, uint8_t* buffer, size_t count, size_t& got) {
  std::lock_guard lock(mutex_);
  got = 0;
  bool valid = false;
  FakeUsbPeer* peer = PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  if (peer != nullptr) got = peer->Take(buffer, count);
  return got > 0 ? kUsbSuccess : kUsbReadError;
}

int FakeUsbBridge::Write(UsbHandle handle, const uint8_t* data, size_t count, size_t& put) {
  std::lock_guard lock(mutex_);
  calls_.push_back("Write " + std::to_string(count == 1 ? data[0] : -1));
  put = 0;
  bool valid = false;
  FakeUsbPeer* peer = PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  if (peer != nullptr) peer->HostWrote(data, count);
  put = count;
  return kUsbSuccess;
}

int FakeUsbBridge::FlushBuffers(UsbHandle handle, bool transmit, bool receive) {
  std::lock_guard lock(mutex_);
  calls_.push_back("FlushBuffers");
  bool valid = false;
  FakeUsbPeer* peer = PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  if (peer != nullptr && receive) peer->DropPending();
  return kUsbSuccess;
}

int FakeUsbBridge::CheckRxQueue(UsbHandle handle, uint32_t& bytes, uint32_t& status) {
  std::lock_guard lock(mutex_);
  bytes = 0;
  status = kUsbQueueNoOverrun;
  bool valid = false;
  FakeUsbPeer* peer = PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  if (peer != nullptr) {
    if (peer->TakeOverrun()) status = kUsbQueueOverrun;
    bytes = static_cast<uint32_t>(peer->Pending());
  }
  return kUsbSuccess;
}

int FakeUsbBridge::SetBaudRate(UsbHandle handle, uint32_t baud) {
  std::lock_guard lock(mutex_);
  calls_.push_back("SetBaudRate");
  bool valid = false;
  PeerOf(handle, valid);
  if (!valid) return kUsbInvalidHandle;
  baud_ = baud;
  return kUsbSuccess;
}

}  // namespace tavrin::usb
