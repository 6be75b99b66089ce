// Electrode-off and pacemaker statuses, stray bytes between frames and
// leading zero frames, as the amplifier sends them.
#include "tests/acquisition/LinkRig.h"

#include "app/storage/recordfile/RecordFile.h"
#include "analysis/LiveFilters.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <set>

namespace acqtest {
namespace {

constexpr uint16_t kF = 1 << 0, kR = 1 << 1, kL = 1 << 2;
constexpr uint16_t C(int n) { return static_cast<uint16_t>(1 << (n + 2)); }

std::vector<Instant12> RecordTenSeconds(LinkRig& rig) {
  if (!rig.Start() || !rig.owner.WaitForStop() || rig.sample().StopAndSave() != 1) return {};
  return StoredLeads(tavrin::paths::TemporaryRecordFile());
}

class ElectrodesOffThroughout : public testing::TestWithParam<uint16_t> {};

TEST_P(ElectrodesOffThroughout, StoreZeroChannelsAndNoticeTheMask) {
  const uint16_t mask = GetParam();
  auto options = OptionsFor(170, ampsim::Protocol::Usb, false);
  options.electrodesOff = mask;
  LinkRig rig(Link::UsbDirect, options);
  const auto stored = RecordTenSeconds(rig);
  ASSERT_EQ(stored.size(), 5000u);
  EXPECT_TRUE(rig.owner.WaitFor([&](const PostedMessage& m) {
    return m.message == acquisition::kNoticeUpdateMessage && m.wParam == acquisition::kNoticeElectrodes &&
           m.lParam == mask;
  }, std::chrono::milliseconds(0)));
  const auto expected = ExpectedStoredLeads(rig.reference(), 170, false, 14, 12, 2, 1, 5000, mask);
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "instant " << i;
  if (mask & (kF | kR | kL)) {
    for (const Instant12& instant : stored) ASSERT_EQ(instant, Instant12{}) << "a limb electrode off stores zeros";
  }
}

// The electrodes of the mask: "F", "R", "L", "C1" to "C6", joined by "And".
std::string MaskName(const testing::TestParamInfo<uint16_t>& info) {
  const char* const electrodes[] = {"F", "R", "L", "C1", "C2", "C3", "C4", "C5", "C6"};
  std::string name;
  for (int bit = 0; bit < 9; ++bit)
    if (info.param & (1 << bit)) name += (name.empty() ? "" : "And") + std::string(electrodes[bit]);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Masks, ElectrodesOffThroughout,
                         testing::Values(kF, kR, static_cast<uint16_t>(kF | kR), kL, C(3),
                                         static_cast<uint16_t>(C(1) | C(6))),
                         MaskName);

TEST(ElectrodeNotices, ConnectingWhileWarmingUpThenTheMaskThenClearedWhenBack) {
  auto options = OptionsFor(170, ampsim::Protocol::Usb, false);
  options.electrodesOff = static_cast<uint16_t>(kL | C(2));
  options.electrodesOffFrom = 1000;
  options.electrodesOffTo = 1500;
  LinkRig rig(Link::UsbDirect, options);
  ASSERT_EQ(RecordTenSeconds(rig).size(), 5000u);
  std::vector<intptr_t> electrodeNotices;
  bool connectingFirst = false;
  for (const PostedMessage& m : rig.owner.MessagesOf(acquisition::kNoticeUpdateMessage)) {
    if (electrodeNotices.empty() && m.wParam == acquisition::kNoticeConnecting) connectingFirst = true;
    if (m.wParam == acquisition::kNoticeElectrodes) electrodeNotices.push_back(m.lParam);
  }
  EXPECT_TRUE(connectingFirst);
  // Every 50 frames: nothing off, then the two electrodes, then nothing again.
  const auto firstOff = std::find(electrodeNotices.begin(), electrodeNotices.end(), kL | C(2));
  ASSERT_NE(firstOff, electrodeNotices.end());
  EXPECT_TRUE(std::all_of(electrodeNotices.begin(), firstOff, [](intptr_t mask) { return mask == 0; }));
  // 500 frames off: ten notice periods, eleven when they straddle a period's edge.
  const auto offNotices = std::count(electrodeNotices.begin(), electrodeNotices.end(), kL | C(2));
  EXPECT_GE(offNotices, 10);
  EXPECT_LE(offNotices, 11);
  EXPECT_EQ(electrodeNotices.back(), 0);
  // 5000 instants in frames of two: 2500 frames and more, a notice each 50.
  EXPECT_GE(rig.owner.MessagesOf(acquisition::kNoticeUpdateMessage).size(), 50u);
}

struct PacemakerCase {
  const char* name;
  uint16_t electrodesOff;
  int paceLevel;
  std::set<int> markedLeads;  // empty: no marker at all
};

std::set<int> MarkedLeads(const Instant12& instant) {
  std::set<int> marked;
  for (int lead = 0; lead < 12; ++lead)
    if (instant[lead] == 32767) marked.insert(lead);
  return marked;
}

class PacemakerMarker : public testing::TestWithParam<PacemakerCase> {};

TEST_P(PacemakerMarker, GoesIntoEveryLeadOrNoneAtAll) {
  const PacemakerCase& param = GetParam();
  auto options = OptionsFor(64, ampsim::Protocol::Usb, false);
  options.pacedRhythm = true;
  options.electrodesOff = param.electrodesOff;
  LinkRig rig(Link::UsbDirect, options);
  rig.env.paceLevel = param.paceLevel;
  const auto stored = RecordTenSeconds(rig);
  ASSERT_EQ(stored.size(), 5000u);
  int markedInstants = 0;
  for (const Instant12& instant : stored) {
    const std::set<int> marked = MarkedLeads(instant);
    if (marked.empty()) continue;
    ++markedInstants;
    ASSERT_EQ(marked, param.markedLeads);
  }
  if (param.markedLeads.empty()) {
    EXPECT_EQ(markedInstants, 0);
  } else {
    // One marked instant per paced beat: 72 per minute over 10 s.
    EXPECT_GE(markedInstants, 11);
    EXPECT_LE(markedInstants, 13);
  }
  if (param.paceLevel != 3) {
    EXPECT_EQ(rig.streamingModel()->PaceLevelCommanded(), param.paceLevel);
  }
}

TESTKIT_PRINT_CASES_BY_NAME(PacemakerCase)
INSTANTIATE_TEST_SUITE_P(
    Cases, PacemakerMarker,
    testing::Values(PacemakerCase{"AllAttached", 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                    PacemakerCase{"HighLevel", 0, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                    PacemakerCase{"DetectionOff", 0, 3, {}},
                    PacemakerCase{"RightArmOff", kR, 1, {}},
                    // A chest electrode off clears the spike flags of its frames.
                    PacemakerCase{"ChestC3OffThroughout", C(3), 1, {}}),
    testkit::CaseNames());

// Chest electrodes coming off mid-recording: the markers still in the
// filters skip their leads.
TEST(PacemakerMarker, SkipsTheChestLeadsWhoseElectrodesCameOffMeanwhile) {
  struct Case {
    uint16_t off;
    std::set<int> leads;
  };
  const Case cases[] = {{C(3), {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}}, {static_cast<uint16_t>(C(1) | C(6)), {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}}};
  SetFilter(14, 12, 2, 12, 500, false);
  const int warmUp = GetFilterLength(false) + 1;
  for (const Case& c : cases) {
    auto options = OptionsFor(64, ampsim::Protocol::Usb, false);
    options.pacedRhythm = true;
    const auto probe = MakeModel(options);
    int64_t spike = 2 + warmUp + 2000;
    while (!probe->Source().At(spike).pacemakerSpike) ++spike;
    options.electrodesOff = c.off;
    options.electrodesOffFrom = spike / 2 + 1;  // the frame after the spike's
    LinkRig rig(Link::UsbDirect, options);
    const auto stored = RecordTenSeconds(rig);
    ASSERT_EQ(stored.size(), 5000u);
    std::vector<std::set<int>> markers;
    for (const Instant12& instant : stored)
      if (auto marked = MarkedLeads(instant); !marked.empty()) markers.push_back(marked);
    // Markers leave the filters one filter delay after their spikes: those
    // leaving before the electrodes came off are in all twelve leads, those
    // leaving after skip the chest leads now off; spikes after that point
    // are not flagged at all.
    const auto firstReduced = std::find(markers.begin(), markers.end(), c.leads);
    ASSERT_NE(firstReduced, markers.end());
    EXPECT_NE(firstReduced, markers.begin());
    EXPECT_TRUE(std::all_of(markers.begin(), firstReduced, [](const std::set<int>& m) { return m.size() == 12; }));
    EXPECT_TRUE(std::all_of(firstReduced, markers.end(), [&](const std::set<int>& m) { return m == c.leads; }));
  }
}

struct StreamShapeCase {
  const char* name;
  Link link;
  int leadingZeroFrames;
  int garbageEvery;
};

class StreamShape : public testing::TestWithParam<StreamShapeCase> {};

TEST_P(StreamShape, LosesNoFrameToStrayBytesOrLeadingZeros) {
  const StreamShapeCase& param = GetParam();
  auto options = OptionsFor(82, ampsim::Protocol::Serial, false);
  options.leadingZeroFrames = param.leadingZeroFrames;
  options.garbageEvery = param.garbageEvery;
  LinkRig rig(param.link, options);
  ASSERT_TRUE(rig.Ready());
  const auto stored = RecordTenSeconds(rig);
  ASSERT_EQ(stored.size(), 5000u);
  const auto expected = ExpectedStoredLeads(rig.reference(), 82, param.link == Link::Bluetooth, 14, 12, 2, 1, 5000);
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "instant " << i;
}

TESTKIT_PRINT_CASES_BY_NAME(StreamShapeCase)
INSTANTIATE_TEST_SUITE_P(Cases, StreamShape,
                         testing::Values(StreamShapeCase{"StrayBytesOverUsb", Link::UsbDirect, 0, 7},
                                         StreamShapeCase{"StrayBytesOverSerial", Link::UsbSerial, 0, 3},
                                         StreamShapeCase{"LeadingZerosOverUsb", Link::UsbDirect, 40, 0},
                                         StreamShapeCase{"LeadingZerosOverBluetooth", Link::Bluetooth, 120, 5}),
                         testkit::CaseNames());

}  // namespace
}  // namespace acqtest
