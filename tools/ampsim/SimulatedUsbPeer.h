#pragma once
// The simulated amplifier behind the fake USB bridge. Frames are made as
// the host reads them, so the stream runs as fast as the host takes it.

#include "platform/usbbridge/FakeUsbBridge.h"
#include "tools/ampsim/AmplifierModel.h"

#include <atomic>

namespace ampsim {

class SimulatedUsbPeer final : public tavrin::usb::FakeUsbPeer {
 public:
  explicit SimulatedUsbPeer(AmplifierModel& model) : model_(model) {}
  void HostWrote(const uint8_t* data, size_t count) override {
    for (size_t i = 0; i < count; ++i) model_.Receive(data[i]);
  }
  size_t Pending() override {
    if (model_.Pending() < 34) model_.EmitFrame();
    return model_.Pending();
  }
  size_t Take(uint8_t* buffer, size_t count) override { return model_.Take(buffer, count); }
  void DropPending() override { model_.DropPending(); }
  bool TakeOverrun() override { return overrun_.exchange(false); }
  // The next receive-queue check reports an overrun (from any thread).
  void RequestOverrun() { overrun_.store(true); }

 private:
  AmplifierModel& model_;
  std::atomic<bool> overrun_{false};
};

}  // namespace ampsim
