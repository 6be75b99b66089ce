// Port numbers of the devices, the extra ports of the environment, and the
// two lists the amplifier links use.
#include "app/acquisition/ECGSample.h"
#include "app/acquisition/SerialLink.h"
#include "platform/serialports/SerialPortList.h"
#include "tests/acquisition/AcquisitionTestSupport.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace acqtest {
namespace {

using tavrin::serial::SerialPortKind;

TEST(SerialPortNumbers, FollowTheFixedMapping) {
  struct Case {
    const char* name;
    int number;
    SerialPortKind kind;
  };
  const Case cases[] = {{"ttyS0", 1, SerialPortKind::Builtin},     {"ttyS7", 8, SerialPortKind::Builtin},
                        {"ttyS49", 50, SerialPortKind::Builtin},   {"rfcomm0", 51, SerialPortKind::Other},
                        {"rfcomm48", 99, SerialPortKind::Other},   {"ttyUSB0", 101, SerialPortKind::Bridge},
                        {"ttyUSB3", 104, SerialPortKind::Bridge},  {"ttyUSB98", 199, SerialPortKind::Bridge},
                        {"ttyACM1", 202, SerialPortKind::Other},   {"ttyACM54", 255, SerialPortKind::Other}};
  for (const Case& c : cases) {
    const auto entry = tavrin::serial::EntryForDeviceName(c.name);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->number, c.number) << c.name;
    EXPECT_EQ(entry->kind, c.kind) << c.name;
    EXPECT_EQ(entry->path, std::string("/dev/") + c.name);
    EXPECT_EQ(tavrin::serial::SerialPortDeviceName(c.number), std::string("/dev/") + c.name);
  }
  for (const char* other : {"tty0", "ttyUSB", "ttyUSB99", "ttyUSB01", "ttyUSBx", "console", "rfcomm-1", "ttyS50",
                            "rfcomm49", "ttyACM55"})
    EXPECT_FALSE(tavrin::serial::EntryForDeviceName(other)) << other;
  for (int nothing : {0, 100, 200}) EXPECT_FALSE(tavrin::serial::SerialPortDeviceName(nothing)) << nothing;
}

// The settings page takes port numbers 0 to 255: every device that has a
// number has one there, and no two devices share one.
TEST(SerialPortNumbers, EveryNumberedDeviceHasItsOwnNumberTheSettingsPageTakes) {
  std::map<int, std::string> owners;
  for (const char* family : {"ttyS", "rfcomm", "ttyUSB", "ttyACM"}) {
    int numbered = 0;
    for (int n = 0; n < 1000; ++n) {
      const std::string name = family + std::to_string(n);
      const auto entry = tavrin::serial::EntryForDeviceName(name);
      if (!entry) continue;
      ++numbered;
      EXPECT_GE(entry->number, 0) << name;
      EXPECT_LE(entry->number, 255) << name;
      const auto [owner, added] = owners.emplace(entry->number, name);
      EXPECT_TRUE(added) << name << " shares " << entry->number << " with " << owner->second;
    }
    EXPECT_GE(numbered, 32) << family;
  }
}

TEST(SerialPortNumbers, ExtraPortsParseAndSkipMalformedEntries) {
  const auto entries =
      tavrin::serial::ParseExtraPorts("usb:8=/tmp/a;bluetooth:12=/tmp/b;serial:1=/tmp/c;usb:x=/tmp/d;usb:9=;usb:0=/e;;usb:5;"
                                      "usb:256=/tmp/f");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, 8);
  EXPECT_EQ(entries[0].path, "/tmp/a");
  EXPECT_EQ(entries[0].kind, SerialPortKind::Bridge);
  EXPECT_EQ(entries[1].number, 12);
  EXPECT_EQ(entries[1].kind, SerialPortKind::Other);
}

TEST(SerialPortNumbers, AnExtraPathStandingForADeviceTakesItsNumberAndList) {
  const auto entries = tavrin::serial::ParseExtraPorts("rfcomm0=/tmp/a;ttyACM1=/tmp/b:c;ttyUSB2=/tmp/d;rfcomm77=/tmp/e;tty0=/tmp/f;rfcomm1=");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].number, 51);
  EXPECT_EQ(entries[0].path, "/tmp/a");
  EXPECT_EQ(entries[0].kind, SerialPortKind::Other);
  EXPECT_EQ(entries[1].number, 202);
  EXPECT_EQ(entries[1].path, "/tmp/b:c");
  EXPECT_EQ(entries[1].kind, SerialPortKind::Other);
  EXPECT_EQ(entries[2].number, 103);
  EXPECT_EQ(entries[2].kind, SerialPortKind::Bridge);
}

TEST(ComPortLists, SplitBridgePortsFromBluetoothPorts) {
  ExtraPorts ports("usb:8=/tmp/bridge;bluetooth:12=/tmp/wireless;usb:3=/tmp/second");
  std::vector<int> usb, bluetooth;
  ListComPorts(usb, false);
  ListComPorts(bluetooth, true);
  // The extra ports come after any present device, in their own order.
  ASSERT_GE(usb.size(), 2u);
  EXPECT_EQ(std::vector<int>(usb.end() - 2, usb.end()), (std::vector<int>{8, 3}));
  ASSERT_GE(bluetooth.size(), 1u);
  EXPECT_EQ(bluetooth.back(), 12);
  EXPECT_TRUE(ComPortPresent(8, false));
  EXPECT_FALSE(ComPortPresent(8, true));
  EXPECT_TRUE(ComPortPresent(12, true));
  EXPECT_FALSE(ComPortPresent(12, false));
  EXPECT_FALSE(ComPortPresent(77, false));
}

// A Bluetooth amplifier on a pseudo-terminal standing for a Bluetooth or
// USB serial device: "COM Num" set to the device's number reaches it.
struct StandInCase {
  const char* device;
  int number;
};

std::string CaseName(const StandInCase& c) { return c.device; }
TESTKIT_PRINT_CASES_BY_NAME(StandInCase)

class BluetoothAmplifierDevice : public testing::TestWithParam<StandInCase> {};

TEST_P(BluetoothAmplifierDevice, IsReachedThroughItsPortNumberAndRecords) {
  const StandInCase& param = GetParam();
  ScratchFolder folder;
  const auto terminal = folder.path() / param.device;
  auto options = OptionsFor(173, ampsim::Protocol::Serial, true);
  options.asFastAsRead = true;
  AmpsimProcess amplifier(terminal, AmpsimArguments(options));
  ASSERT_TRUE(amplifier.Ready());
  ExtraPorts ports(std::string(param.device) + "=" + terminal.string());
  EXPECT_EQ(tavrin::serial::SerialPortDeviceName(param.number), terminal.string());
  EXPECT_TRUE(ComPortPresent(param.number, true));
  EXPECT_FALSE(ComPortPresent(param.number, false));

  TestEnvironment env;
  env.deviceType = 1;
  env.comNum = param.number;
  RecordingOwner owner;
  CECGSample sample(env);
  sample.SetOwner(&owner);
  sample.SetDisplayStep(60);
  ASSERT_TRUE(sample.Init());
  ASSERT_TRUE(OpenServedSerialLink(sample));
  EXPECT_EQ(sample.TypeCode(), 173);
  sample.StartAcquisition(0);
  ASSERT_FALSE(sample.IsIdle());
  EXPECT_TRUE(owner.WaitFor([&sample](const PostedMessage&) { return sample.SecondsRecorded() >= 1; }));
  EXPECT_EQ(sample.StopAndSave(), 1);
}

INSTANTIATE_TEST_SUITE_P(StandIns, BluetoothAmplifierDevice,
                         testing::Values(StandInCase{"rfcomm0", 51}, StandInCase{"ttyACM1", 202}),
                         testkit::CaseNames());

}  // namespace
}  // namespace acqtest
