// The device search over several pseudo-terminals, only one of which has
// an amplifier behind it.
#include "tests/acquisition/LinkRig.h"

#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace acqtest {
namespace {

using acquisition::kDeviceSearchMessage;
using acquisition::kSearchFailed;
using acquisition::kSearchFound;
using acquisition::kSearchTrying;

std::vector<PostedMessage> SearchMessages(const RecordingOwner& owner) {
  return owner.MessagesOf(kDeviceSearchMessage);
}

PostedMessage Search(uintptr_t status, intptr_t port) { return {kDeviceSearchMessage, status, port, {}}; }

bool SearchEnded(const PostedMessage& m) {
  return m.message == kDeviceSearchMessage && (m.wParam == kSearchFound || m.wParam == kSearchFailed);
}

struct SearchCase {
  const char* name;
  int linkKind;             // 0 USB (its virtual serial ports), 1 Bluetooth
  int amplifierAt;          // index into the ports below, -1 none
};

class DeviceSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(DeviceSearch, TriesThePortsFromLastToFirstAndStoresTheOneFound) {
  const SearchCase& param = GetParam();
  ScratchFolder folder;
  const char* kind = param.linkKind == 1 ? "bluetooth" : "usb";
  const char* otherKind = param.linkKind == 1 ? "usb" : "bluetooth";
  const int numbers[] = {21, 22, 23};
  std::vector<std::unique_ptr<SilentTerminal>> silent;
  std::unique_ptr<AmpsimProcess> amplifier;
  std::string entries;
  for (int i = 0; i < 3; ++i) {
    const auto link = folder.path() / ("tty" + std::to_string(i));
    if (i == param.amplifierAt) {
      auto options = OptionsFor(param.linkKind == 1 ? 173 : 'R', ampsim::Protocol::Serial, param.linkKind == 1);
      options.asFastAsRead = true;
      amplifier = std::make_unique<AmpsimProcess>(link, AmpsimArguments(options));
      ASSERT_TRUE(amplifier->Ready());
    } else {
      silent.push_back(std::make_unique<SilentTerminal>(link));
    }
    entries += std::string(kind) + ":" + std::to_string(numbers[i]) + "=" + link.string() + ";";
  }
  // A port of the other kind is never tried.
  silent.push_back(std::make_unique<SilentTerminal>(folder.path() / "ttyOther"));
  entries += std::string(otherKind) + ":40=" + (folder.path() / "ttyOther").string();
  ExtraPorts ports(entries);

  TestEnvironment env;
  env.deviceType = param.linkKind;
  env.usbComNum = 99;  // configured port absent
  env.comNum = 99;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  EXPECT_EQ(sample.OpenDevice(0), 0);
  // The amplifier's answer to a probe must come within 50 ms; on a machine
  // loaded by other tests a search that missed it is run again (with a line
  // on standard error). A port that never answers fails every search.
  std::unique_ptr<RecordingOwner> searched;
  for (int attempt = 1;; ++attempt) {
    searched = std::make_unique<RecordingOwner>();
    sample.SetOwner(searched.get());
    ASSERT_TRUE(sample.StartPortSearch(searched.get()));
    ASSERT_TRUE(searched->WaitFor(SearchEnded));
    const bool missed = param.amplifierAt >= 0 && SearchMessages(*searched).back().wParam == kSearchFailed;
    if (!missed || attempt == 3) break;
    sample.CloseSearchThread();
    std::fprintf(stderr, "the amplifier's probe answer missed its window (search %d of 3)\n", attempt);
  }
  RecordingOwner& owner = *searched;

  std::vector<PostedMessage> expected;
  for (int i = 2; i >= 0; --i) {
    expected.push_back(Search(kSearchTrying, numbers[i]));
    if (i == param.amplifierAt) break;
  }
  expected.push_back(param.amplifierAt >= 0 ? Search(kSearchFound, numbers[param.amplifierAt]) : Search(kSearchFailed, 0));
  EXPECT_EQ(SearchMessages(owner), expected);

  if (param.amplifierAt < 0) {
    sample.CloseSearchThread();
    EXPECT_EQ(env.storedPort.load(), -1);
    return;
  }
  // The owner's answer to "found": the port goes into the link kind's setting and the recording runs.
  sample.AcceptFoundPort(numbers[param.amplifierAt]);
  EXPECT_EQ(env.storedLinkKind.load(), param.linkKind);
  EXPECT_EQ(env.storedPort.load(), numbers[param.amplifierAt]);
  EXPECT_EQ(sample.TypeCode(), param.linkKind == 1 ? 173 : 'R');
  ASSERT_TRUE(owner.WaitForStop());
  EXPECT_EQ(sample.StopAndSave(), 1);
  EXPECT_EQ(std::filesystem::file_size(tavrin::paths::TemporaryRecordFile()), 145234u);
}

TESTKIT_PRINT_CASES_BY_NAME(SearchCase)
INSTANTIATE_TEST_SUITE_P(Cases, DeviceSearch,
                         testing::Values(SearchCase{"UsbSerialMiddlePort", 0, 1}, SearchCase{"UsbSerialFirstPort", 0, 0},
                                         SearchCase{"BluetoothLastPort", 1, 2}, SearchCase{"NoAmplifier", 0, -1}),
                         testkit::CaseNames());

TEST(DeviceSearch, AnEmptyListFailsAtOnce) {
  ExtraPorts ports("bluetooth:5=/nonexistent/tty");
  TestEnvironment env;
  env.deviceType = 0;
  RecordingOwner owner;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  // Only USB bridge ports count for link kind 0; present devices of this machine may be listed.
  std::vector<int> usbPorts;
  ListComPorts(usbPorts, false);
  if (!usbPorts.empty()) GTEST_SKIP() << "this machine has USB bridge ports";
  ASSERT_TRUE(sample.StartPortSearch(&owner));
  ASSERT_TRUE(owner.WaitFor(SearchEnded));
  EXPECT_EQ(SearchMessages(owner), (std::vector<PostedMessage>{Search(kSearchFailed, 0)}));
}

}  // namespace
}  // namespace acqtest
