#pragma once
// One amplifier on one kind of link, with the acquisition object around it:
// the simulator program on a pseudo-terminal for the serial links (the USB
// bridge's virtual serial port, Bluetooth), the simulator model behind the
// fake USB bridge for the direct USB link.

#include "app/acquisition/ECGSample.h"
#include "platform/usbbridge/FakeUsbBridge.h"
#include "tests/acquisition/AcquisitionTestSupport.h"
#include "tools/ampsim/SimulatedUsbPeer.h"

#include <memory>
#include <string>

namespace acqtest {

enum class Link { UsbDirect, UsbSerial, Bluetooth };

inline const char* LinkName(Link link) {
  switch (link) {
    case Link::UsbDirect: return "UsbDirect";
    case Link::UsbSerial: return "UsbSerial";
    default: return "Bluetooth";
  }
}

inline constexpr int kUsbSerialPort = 57;
inline constexpr int kBluetoothPort = 58;

class LinkRig {
 public:
  LinkRig(Link link, ampsim::SimulatorOptions options) : link_(link) {
    options.bluetooth = link == Link::Bluetooth;
    options.protocol = link == Link::UsbDirect ? ampsim::Protocol::Usb : ampsim::Protocol::Serial;
    options_ = options;
    reference_ = MakeModel(options);
    env.deviceType = link == Link::Bluetooth ? 1 : 0;
    if (link == Link::UsbDirect) {
      streaming_ = MakeModel(options);
      peer_ = std::make_shared<ampsim::SimulatedUsbPeer>(*streaming_);
      bridge_.AddDevice({std::string("SN") + kAmplifierFamilyId + "-0001", peer_});
      sample_ = std::make_unique<CECGSample>(env, bridge_);
    } else {
      terminal_ = folder_.path() / "ttyAmp";
      const auto& terminal = terminal_;
      options.asFastAsRead = true;
      process_ = std::make_unique<AmpsimProcess>(terminal, AmpsimArguments(options));
      const int port = link == Link::Bluetooth ? kBluetoothPort : kUsbSerialPort;
      ports_ = std::make_unique<ExtraPorts>(std::string(link == Link::Bluetooth ? "bluetooth:" : "usb:") +
                                            std::to_string(port) + "=" + terminal.string());
      (link == Link::Bluetooth ? env.comNum : env.usbComNum) = port;
      sample_ = std::make_unique<CECGSample>(env, emptyBridge_);
    }
  }
  ~LinkRig() { sample_.reset(); }

  // Destroys the acquisition object now, leaving the link's far end in place.
  void DestroySample() { sample_.reset(); }
  // The serial link's terminal (serial links only).
  const std::filesystem::path& terminal() const { return terminal_; }

  bool Ready() const { return reference_ && (link_ == Link::UsbDirect || process_->Ready()); }
  CECGSample& sample() { return *sample_; }
  // A model with the streaming amplifier's options, for expected values.
  const ampsim::AmplifierModel& reference() const { return *reference_; }
  // The model behind the fake bridge (direct USB only).
  ampsim::AmplifierModel* streamingModel() { return streaming_.get(); }
  tavrin::usb::FakeUsbBridge& bridge() { return bridge_; }
  ampsim::SimulatedUsbPeer* usbPeer() { return peer_.get(); }
  AmpsimProcess* process() { return process_.get(); }
  const ampsim::SimulatorOptions& options() const { return options_; }
  Link link() const { return link_; }

  // Init, open and start; false when any step failed.
  bool Start() {
    sample_->SetOwner(&owner);
    sample_->SetDisplayStep(60);
    return sample_->Init() && Open() && (sample_->StartAcquisition(0), !sample_->IsIdle());
  }

  // OpenDevice(0) == 1; a serial link retries a probe answer missed under load.
  bool Open() { return link_ == Link::UsbDirect ? sample_->OpenDevice(0) == 1 : OpenServedSerialLink(*sample_); }

  TestEnvironment env;
  RecordingOwner owner;

 private:
  Link link_;
  ampsim::SimulatorOptions options_;
  ScratchFolder folder_;
  std::filesystem::path terminal_;
  std::unique_ptr<AmpsimProcess> process_;
  std::unique_ptr<ExtraPorts> ports_;
  tavrin::usb::FakeUsbBridge bridge_;
  tavrin::usb::FakeUsbBridge emptyBridge_;
  std::unique_ptr<ampsim::AmplifierModel> reference_;
  std::unique_ptr<ampsim::AmplifierModel> streaming_;
  std::shared_ptr<ampsim::SimulatedUsbPeer> peer_;
  std::unique_ptr<CECGSample> sample_;
};

}  // namespace acqtest
