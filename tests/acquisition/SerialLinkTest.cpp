// The serial link's probe and command bytes, against the simulator on a
// pseudo-terminal served from a thread of the test.
#include "app/acquisition/SerialLink.h"
#include "tests/acquisition/AcquisitionTestSupport.h"
#include "tools/ampsim/PtyServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace acqtest {
namespace {

// The simulator model on a pseudo-terminal, registered as a USB bridge port.
class ServedAmplifier {
 public:
  static constexpr int kPort = 61;
  explicit ServedAmplifier(int typeCode) : model_(MakeModel(OptionsFor(typeCode, ampsim::Protocol::Serial, false))) {
    server_ = std::make_unique<ampsim::PtyServer>(*model_);
    std::string error;
    ready_ = server_->Open(error);
    ports_ = std::make_unique<ExtraPorts>("usb:" + std::to_string(kPort) + "=" + server_->path());
    thread_ = std::thread([this] {
      // The probe's answer must come within 50 ms however busy the machine
      // is: ahead of ordinary threads where the system allows it.
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
      server_->Run([this] { return !stop_.load(); }, 1.0, true, false);
    });
  }
  ~ServedAmplifier() { Stop(); }
  // Ends the server; its model may be read afterwards.
  const ampsim::AmplifierModel& Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return *model_;
  }
  bool Ready() const { return ready_; }

 private:
  std::unique_ptr<ampsim::AmplifierModel> model_;
  std::unique_ptr<ampsim::PtyServer> server_;
  std::unique_ptr<ExtraPorts> ports_;
  std::atomic<bool> stop_{false};
  bool ready_ = false;
  std::thread thread_;
};

using Bytes = std::vector<uint8_t>;

// Opens the link to a fresh amplifier of this type that answers. A machine
// loaded by other tests can keep the server from answering the probe within
// its 50 ms: the open is tried again with a fresh amplifier (and a line on
// standard error). An amplifier that never answers fails every try.
std::unique_ptr<ServedAmplifier> OpenServed(int typeCode, bool singleProbe, CSerialPort& link) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    auto amplifier = std::make_unique<ServedAmplifier>(typeCode);
    if (!amplifier->Ready()) return nullptr;
    if (link.Open(singleProbe, ServedAmplifier::kPort, 115200)) return amplifier;
    if (attempt == kAttempts) return nullptr;
    std::fprintf(stderr, "the served amplifier's probe answer missed its window (try %d of %d)\n", attempt, kAttempts);
  }
}

// The stop bytes before the first probe may be dropped by the port purge
// when they are still in flight: they must be a subsequence of allowed;
// from the first probe on, the commands are exactly rest.
testing::AssertionResult SentInOrder(const Bytes& sent, const Bytes& allowedBeforeProbe, const Bytes& rest) {
  const auto probe = std::find(sent.begin(), sent.end(), uint8_t{0xAA});
  auto allowed = allowedBeforeProbe.begin();
  for (auto byte = sent.begin(); byte != probe; ++byte) {
    allowed = std::find(allowed, allowedBeforeProbe.end(), *byte);
    if (allowed == allowedBeforeProbe.end()) return testing::AssertionFailure() << "unexpected byte before the probe";
    ++allowed;
  }
  if (!std::equal(probe, sent.end(), rest.begin(), rest.end())) return testing::AssertionFailure() << "commands differ";
  return testing::AssertionSuccess();
}

TEST(SerialLinkProbe, AnAmplifierAnsweringBecomesTheDeviceCode) {
  // The first probe must be answered within its 50 ms. Under load an answer
  // that came late is read at the second probe instead, which shows in the
  // commands: that try is run again with a fresh amplifier (and a line on
  // standard error). A link that never takes the first answer fails every try.
  constexpr int kAttempts = 3;
  bool opened = false, openAfter = false, openAfterClose = true;
  int code = 0, codeAfterClose = 0;
  Bytes commands;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    ServedAmplifier amplifier(173);
    ASSERT_TRUE(amplifier.Ready());
    CSerialPort link;
    opened = link.Open(false, ServedAmplifier::kPort, 115200);
    openAfter = link.IsOpen();
    code = link.DeviceCode();
    link.Close();
    openAfterClose = link.IsOpen();
    codeAfterClose = link.DeviceCode();
    commands = amplifier.Stop().Commands();
    const bool secondProbe = std::find(commands.begin(), commands.end(), uint8_t{0xAC}) != commands.end();
    if (opened && !secondProbe) break;
    if (attempt < kAttempts)
      std::fprintf(stderr, "the first probe's answer missed its window (try %d of %d)\n", attempt, kAttempts);
  }
  ASSERT_TRUE(opened);
  EXPECT_TRUE(openAfter);
  EXPECT_EQ(code, 173);
  EXPECT_FALSE(openAfterClose);
  EXPECT_EQ(codeAfterClose, -1);
  // Stop bytes, the first probe (answered), then the close sequence.
  EXPECT_TRUE(SentInOrder(commands, {0x66, 0xA6}, {0xAA, 0x66, 0xA6}));
}

TEST(SerialLinkProbe, AWrongAnswerClosesThePortAgain) {
  ServedAmplifier amplifier(0x41);
  ASSERT_TRUE(amplifier.Ready());
  CSerialPort link;
  EXPECT_FALSE(link.Open(false, ServedAmplifier::kPort, 115200));
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.DeviceCode(), -1);
  EXPECT_TRUE(SentInOrder(amplifier.Stop().Commands(), {0x66, 0xA6}, {0xAA, 0xAC, 0x66, 0xA6}));
}

TEST(SerialLinkProbe, ASingleProbeSendsOnly0xAAAndNo0xA6BeforeIt) {
  ServedAmplifier amplifier(0x41);
  ASSERT_TRUE(amplifier.Ready());
  CSerialPort link;
  EXPECT_FALSE(link.Open(true, ServedAmplifier::kPort, 115200));
  EXPECT_TRUE(SentInOrder(amplifier.Stop().Commands(), {0x66}, {0xAA, 0x66, 0xA6}));
}

TEST(SerialLinkProbe, AnAbsentPortFailsWithoutSendingAnything) {
  CSerialPort link;
  EXPECT_FALSE(link.Open(false, 9999, 115200));
  EXPECT_FALSE(link.IsOpen());
}

struct StreamCase {
  int typeCode;
  int paceLevel;
  Bytes sent;  // after the open sequence
};

TEST(SerialLinkCommands, StartStreamSendsTheDevicesPacemakerLevelAndStartByte) {
  const StreamCase cases[] = {
      {'R', 3, {0xCC}},       {'R', 0, {0xDC, 0xCC}},  {'R', 2, {0xDA, 0xCC}},
      {174, 1, {0xCC, 0xCA}}, {172, 0, {0xCB, 0xCA}}, {173, 3, {0xCA}},
  };
  for (const StreamCase& c : cases) {
    CSerialPort link;
    const auto amplifier = OpenServed(c.typeCode, true, link);
    ASSERT_TRUE(amplifier);
    EXPECT_TRUE(link.StartStream(c.paceLevel));
    EXPECT_TRUE(link.StopStream());
    link.Close();
    Bytes expected{0xAA};
    for (uint8_t byte : c.sent) expected.push_back(byte);
    expected.push_back(c.typeCode == 'R' ? 0x66 : 0xA6);
    expected.push_back(0x66);
    expected.push_back(0xA6);
    EXPECT_TRUE(SentInOrder(amplifier->Stop().Commands(), {0x66}, expected)) << c.typeCode << " level " << c.paceLevel;
  }
}

TEST(SerialLinkCommands, AClosedLinkSendsNothingAndReadsNothing) {
  CSerialPort link;
  EXPECT_FALSE(link.StopStream());
  EXPECT_FALSE(link.WriteByte(0x66, true));
  EXPECT_EQ(link.GetBytesWaiting(), 0u);
  uint8_t byte = 0;
  EXPECT_EQ(link.Read(&byte, 0), 0);
  EXPECT_EQ(link.Read(&byte, 1), -1);
}

}  // namespace
}  // namespace acqtest
