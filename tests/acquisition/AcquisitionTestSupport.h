#pragma once
// Shared pieces of the acquisition tests: an owner window that records the
// posted messages, settings held in atomics, the simulator as a child
// process on a pseudo-terminal, and the expected stored leads computed
// independently from the simulator's frames.

#include "app/acquisition/AcquisitionEnvironment.h"
#include "app/acquisition/AcquisitionMessages.h"
#include "tests/common/ExtraSerialPorts.h"
#include "tools/ampsim/AmplifierModel.h"

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CECGSample;

namespace acqtest {

// OpenDevice(0) == 1 for an amplifier the simulator serves on a serial port.
// The link probe's answer must come within the 50 ms the product allows; a
// machine loaded by other tests can keep the simulator off the processor for
// longer, so an open without an answer is tried again (with a line on
// standard error). A simulator that never answers, or answers wrongly, fails
// every try.
bool OpenServedSerialLink(CECGSample& sample);

struct PostedMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  std::chrono::steady_clock::time_point when;
  bool operator==(const PostedMessage& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam;
  }
};

// Collects what the acquisition posts, for the test thread to wait on.
class RecordingOwner final : public acquisition::AcquisitionOwner {
 public:
  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // Waits (at most the generous limit) until a message satisfies the test; false when none came.
  bool WaitFor(const std::function<bool(const PostedMessage&)>& test,
               std::chrono::milliseconds limit = std::chrono::seconds(60));
  bool WaitForStop(std::chrono::milliseconds limit = std::chrono::seconds(60));
  std::vector<PostedMessage> Messages() const;
  std::vector<PostedMessage> MessagesOf(uint32_t message) const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PostedMessage> messages_;
};

bool IsStopCommand(const PostedMessage& message);

// Settings as plain values; readable from any thread.
class TestEnvironment final : public acquisition::AcquisitionEnvironment {
 public:
  std::atomic<int32_t> highPass{14}, lowPass{12}, mains{2};
  std::atomic<int32_t> deviceType{0}, comNum{9}, usbComNum{8}, paceLevel{1};
  std::atomic<int32_t> recordMode{0}, autoRecordLength{10}, hrBeep{1};
  std::atomic<int32_t> storedLinkKind{-1}, storedPort{-1};
  std::atomic<int> beats{0};

  void ReadFilterCodes(int32_t& h, int32_t& l, int32_t& m) override {
    h = highPass;
    l = lowPass;
    m = mains;
  }
  int32_t DeviceType() override { return deviceType; }
  int32_t ComNum() override { return comNum; }
  int32_t UsbComNum() override { return usbComNum; }
  int32_t PaceLevel() override { return paceLevel; }
  int32_t RecordMode() override { return recordMode; }
  int32_t AutoRecordLength() override { return autoRecordLength; }
  int32_t HrBeep() override { return hrBeep; }
  void StoreFoundPort(int32_t linkKind, int32_t port) override {
    storedLinkKind = linkKind;
    storedPort = port;
  }
  void PlayBeatSound() override { ++beats; }
};

// A folder of its own for each test's links, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The simulator program, serving a pseudo-terminal reached through link.
class AmpsimProcess {
 public:
  AmpsimProcess(const std::filesystem::path& link, const std::vector<std::string>& arguments);
  ~AmpsimProcess();
  bool Ready() const { return ready_; }
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A pseudo-terminal that never answers (a port with no amplifier).
class SilentTerminal {
 public:
  explicit SilentTerminal(const std::filesystem::path& link);
  ~SilentTerminal();

 private:
  int master_ = -1;
  std::filesystem::path link_;
};

using Instant12 = std::array<int16_t, 12>;

// The instants the acquisition stores for the simulator's data frames
// firstFrame, firstFrame + 1, ...: calibrated, derived (with the Bluetooth
// midpoints), run through the live filters and past their warm-up. Uses the
// analysis library's process-wide filters: call it with no acquisition running.
// Electrodes off for the whole stream (mask bits 0 F, 1 R, 2 L, 3-8 C1-C6)
// zero every channel (a limb electrode) or their own channel (a chest one).
std::vector<Instant12> ExpectedStoredLeads(const ampsim::AmplifierModel& model, int typeCode, bool bluetooth,
                                           int highPass, int lowPass, int mains, int firstFrame, int count,
                                           uint16_t electrodesOff = 0);

// Simulator options of a type code (protocol, pacing left to the caller).
ampsim::SimulatorOptions OptionsFor(int typeCode, ampsim::Protocol protocol, bool bluetooth);
std::unique_ptr<ampsim::AmplifierModel> MakeModel(const ampsim::SimulatorOptions& options);
// The command line that makes the simulator program stream what the options describe.
std::vector<std::string> AmpsimArguments(const ampsim::SimulatorOptions& options);

// The stored instants of the temporary record file.
std::vector<Instant12> StoredLeads(const std::filesystem::path& file);

}  // namespace acqtest
