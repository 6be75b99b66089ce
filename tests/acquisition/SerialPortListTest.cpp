// Port numbers of the devices, the extra ports of the environment, and the
// two lists the amplifier links use.
#include "app/acquisition/SerialLink.h"
#include "platform/serialports/SerialPortList.h"
#include "tests/acquisition/AcquisitionTestSupport.h"

#include <gtest/gtest.h>

namespace acqtest {
namespace {

using tavrin::serial::SerialPortKind;

TEST(SerialPortNumbers, FollowTheFixedMapping) {
  struct Case {
    const char* name;
    int number;
    SerialPortKind kind;
  };
  const Case cases[] = {{"ttyS0", 1, SerialPortKind::Builtin},    {"ttyS7", 8, SerialPortKind::Builtin},
                        {"ttyUSB0", 101, SerialPortKind::Bridge}, {"ttyUSB3", 104, SerialPortKind::Bridge},
                        {"ttyACM1", 202, SerialPortKind::Other},  {"rfcomm0", 301, SerialPortKind::Other}};
  for (const Case& c : cases) {
    const auto entry = tavrin::serial::EntryForDeviceName(c.name);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->number, c.number) << c.name;
    EXPECT_EQ(entry->kind, c.kind) << c.name;
    EXPECT_EQ(entry->path, std::string("/dev/") + c.name);
  }
  for (const char* other : {"tty0", "ttyUSB", "ttyUSB99", "ttyUSB01", "ttyUSBx", "console", "rfcomm-1"})
    EXPECT_FALSE(tavrin::serial::EntryForDeviceName(other)) << other;
}

TEST(SerialPortNumbers, ExtraPortsParseAndSkipMalformedEntries) {
  const auto entries =
      tavrin::serial::ParseExtraPorts("usb:8=/tmp/a;bluetooth:12=/tmp/b;serial:1=/tmp/c;usb:x=/tmp/d;usb:9=;usb:0=/e;;usb:5");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, 8);
  EXPECT_EQ(entries[0].path, "/tmp/a");
  EXPECT_EQ(entries[0].kind, SerialPortKind::Bridge);
  EXPECT_EQ(entries[1].number, 12);
  EXPECT_EQ(entries[1].kind, SerialPortKind::Other);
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

}  // namespace
}  // namespace acqtest
