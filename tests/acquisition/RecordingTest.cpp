// Whole recordings over every link kind and amplifier type.
#include "tests/acquisition/LinkRig.h"

#include "analysis/LiveQrsDetect.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"
#include "tests/common/LudbRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace acqtest {
namespace {

struct RecordingCase {
  Link link;
  int typeCode;
};

std::string CaseName(const RecordingCase& c) {
  return std::string(LinkName(c.link)) + "Type" + std::to_string(c.typeCode);
}
TESTKIT_PRINT_CASES_BY_NAME(RecordingCase)

class TenSecondRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(TenSecondRecording, EndsByItselfWithAFileOfTheSignalDerivedAndFiltered) {
  const RecordingCase param = GetParam();
  LinkRig rig(param.link, OptionsFor(param.typeCode, ampsim::Protocol::Serial, false));
  ASSERT_TRUE(rig.Ready());
  SetLeadSet(3, true);
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.sample().TypeCode(), param.typeCode);
  EXPECT_EQ(rig.sample().UsbThroughSerial(), param.link == Link::UsbSerial);

  ASSERT_TRUE(rig.owner.WaitForStop()) << "the recording did not end by itself";
  EXPECT_EQ(rig.sample().SecondsRecorded(), 10);
  EXPECT_FALSE(rig.sample().LinkLost()) << "a recording that reached its length is no link loss";
  const int rate = CurrentHeartRate.load();
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_TRUE(rig.sample().IsIdle());

  const auto file = tavrin::paths::TemporaryRecordFile();
  EXPECT_EQ(std::filesystem::file_size(file), 145234u);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.version, kRecordVersion70);
  EXPECT_EQ(contents.header.sampleRate, 500);
  EXPECT_EQ(contents.header.seconds, 10);
  EXPECT_EQ(std::memcmp(&contents.header.leadSet, &CurrentLeadSet, sizeof(LeadSetInfo)), 0);
  EXPECT_EQ(contents.heartRates, rig.sample().HeartRateHistory());
  EXPECT_EQ(contents.recordMarks.position, DefaultWaveMarks().position);
  for (int lead = 0; lead < 12; ++lead) {
    EXPECT_EQ(contents.leadMarks[lead].position, DefaultWaveMarks().position);
    EXPECT_EQ(contents.templates[lead], std::vector<int16_t>(1000, 0));
    EXPECT_EQ(contents.measures[lead].word, LeadMeasureBlock{}.word);
  }
  EXPECT_EQ(contents.filterCodes, (std::array<uint32_t, 3>{14, 12, 2}));

  // The first data frame starts the stream and is dropped.
  const auto stored = StoredLeads(file);
  const auto expected = ExpectedStoredLeads(rig.reference(), param.typeCode, param.link == Link::Bluetooth, 14, 12, 2,
                                            1, 5000);
  ASSERT_EQ(stored.size(), 5000u);
  for (size_t i = 0; i < stored.size(); ++i)
    ASSERT_EQ(stored[i], expected[i]) << "first difference at instant " << i;

  EXPECT_NEAR(rate, rig.reference().Source().RateBpm(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(EveryTypeAndLink, TenSecondRecording,
                         testing::Values(RecordingCase{Link::UsbDirect, 170}, RecordingCase{Link::UsbDirect, 64},
                                         RecordingCase{Link::UsbDirect, 66}, RecordingCase{Link::UsbDirect, 80},
                                         RecordingCase{Link::UsbDirect, 82}, RecordingCase{Link::UsbSerial, 82},
                                         RecordingCase{Link::UsbSerial, 172}, RecordingCase{Link::UsbSerial, 173},
                                         RecordingCase{Link::UsbSerial, 174}, RecordingCase{Link::Bluetooth, 82},
                                         RecordingCase{Link::Bluetooth, 172}, RecordingCase{Link::Bluetooth, 173},
                                         RecordingCase{Link::Bluetooth, 174}),
                         testkit::CaseNames());

struct RealRecordCase {
  int record;
  int seconds;
};

void PrintTo(const RealRecordCase& param, std::ostream* out) {
  *out << "record " << param.record << ", " << param.seconds << " s";
}

class RealRecord : public testing::TestWithParam<RealRecordCase> {};

constexpr int kLearningInstants = 3 * 500;  // the live detector's learning phase

// The live rates as the acquisition shows them, from a detector fed the
// given instants (those without a pacemaker marker) from its reset.
struct LiveRates {
  std::vector<std::pair<int, int>> rates;  // stored instant, rate of 1 or more
  int shown = 0;
  std::array<uint16_t, kHeartRateHistorySize> history{};
};

LiveRates DetectorOn(const std::vector<Instant12>& stored) {
  CRTQrsDetect detector(500);
  detector.reset();
  LiveRates live;
  for (size_t i = 0; i < stored.size(); ++i) {
    Instant12 values = stored[i];
    if (std::find(values.begin(), values.end(), 32767) != values.end()) continue;
    const int rate = detector.HRMonitor(values.data(), 12);
    if (rate >= 1) {
      live.rates.emplace_back(static_cast<int>(i), rate);
      live.shown = rate;
      std::rotate(live.history.begin(), live.history.begin() + 1, live.history.end());
      live.history.back() = static_cast<uint16_t>(std::min(rate, 150));
    } else if (rate == 0) {
      live.shown = 0;
    }
  }
  return live;
}

TEST_P(RealRecord, StreamsAsDerivedAndFilteredAndShowsTheRecordsOwnRate) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  const auto [number, seconds] = GetParam();
  const auto record = ludb::loadRecord(number);
  ASSERT_TRUE(record.has_value());
  auto options = OptionsFor(173, ampsim::Protocol::Serial, false);
  options.ludbRecord = number;
  LinkRig rig(Link::UsbSerial, options);
  rig.env.autoRecordLength = seconds;
  ASSERT_TRUE(rig.Ready());
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.owner.WaitForStop());
  const int shown = CurrentHeartRate.load();
  const auto history = rig.sample().HeartRateHistory();
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  const int instants = 500 * seconds;
  const auto stored = StoredLeads(tavrin::paths::TemporaryRecordFile());
  const auto expected = ExpectedStoredLeads(rig.reference(), 173, false, 14, 12, 2, 1, instants);
  ASSERT_EQ(stored.size(), static_cast<size_t>(instants));
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "first difference at instant " << i;

  // The detector sees exactly the stored instants, from its reset at the open.
  const LiveRates live = DetectorOn(stored);
  EXPECT_EQ(history, live.history);
  EXPECT_EQ(shown, live.shown);

  // Past the learning phase (the first 3 s stored; rates of double-counted
  // waves may come before it) every rate, the one shown at the end included,
  // is one of the record's own beat-to-beat rates, and their median is its
  // marked rate. The last beat-to-beat rate alone follows the record's
  // sinus arrhythmia and need not be the marked rate.
  const auto beats = ludb::globalBeats(*record);
  const std::optional<double> marked = ludb::markedRateBpm(*record);
  ASSERT_TRUE(marked.has_value());
  double slowest = 1000, fastest = 0;
  for (size_t i = 1; i < beats.size(); ++i) {
    const double rate = 60.0 * 500 / (beats[i].peak - beats[i - 1].peak);
    slowest = std::min(slowest, rate);
    fastest = std::max(fastest, rate);
  }
  std::vector<int> settled;
  for (const auto& [at, rate] : live.rates)
    if (at >= kLearningInstants) settled.push_back(rate);
  ASSERT_GE(settled.size(), 4u);
  for (int rate : settled) {
    EXPECT_GE(rate, slowest - 2) << "marked beat-to-beat rates " << slowest << " to " << fastest;
    EXPECT_LE(rate, fastest + 2) << "marked beat-to-beat rates " << slowest << " to " << fastest;
  }
  EXPECT_EQ(shown, settled.back());
  std::sort(settled.begin(), settled.end());
  EXPECT_NEAR(settled[settled.size() / 2], *marked, 2.0);
  RecordProperty("live_rate", shown);
}

INSTANTIATE_TEST_SUITE_P(Ludb, RealRecord,
                         testing::Values(RealRecordCase{1, 10}, RealRecordCase{2, 10}, RealRecordCase{3, 10},
                                         RealRecordCase{10, 10}, RealRecordCase{25, 10}, RealRecordCase{1, 30},
                                         RealRecordCase{25, 30}),
                         [](const testing::TestParamInfo<RealRecordCase>& info) {
                           return "Record" + std::to_string(info.param.record) + "For" +
                                  std::to_string(info.param.seconds) + "Seconds";
                         });

}  // namespace
}  // namespace acqtest
