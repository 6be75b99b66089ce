// Whole recordings over every link kind and amplifier type.
#include "tests/acquisition/LinkRig.h"

#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/LudbRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace acqtest {
namespace {

struct RecordingCase {
  Link link;
  int typeCode;
};

std::string CaseName(const testing::TestParamInfo<RecordingCase>& info) {
  return std::string(LinkName(info.param.link)) + "Type" + std::to_string(info.param.typeCode);
}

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
                         CaseName);

class RealRecord : public testing::TestWithParam<int> {};

TEST_P(RealRecord, StreamsThroughTheTerminalAsDerivedAndFiltered) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  auto options = OptionsFor(173, ampsim::Protocol::Serial, false);
  options.ludbRecord = GetParam();
  LinkRig rig(Link::UsbSerial, options);
  ASSERT_TRUE(rig.Ready());
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.owner.WaitForStop());
  const int rate = CurrentHeartRate.load();
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  const auto stored = StoredLeads(tavrin::paths::TemporaryRecordFile());
  const auto expected = ExpectedStoredLeads(rig.reference(), 173, false, 14, 12, 2, 1, 5000);
  ASSERT_EQ(stored.size(), 5000u);
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "first difference at instant " << i;
  // The live rate of a real record is the last beat-to-beat rate (and the
  // record loops after 10 s): shown for the reader, not judged here.
  RecordProperty("live_rate", rate);
}

INSTANTIATE_TEST_SUITE_P(Ludb, RealRecord, testing::Values(1, 2, 25));

}  // namespace
}  // namespace acqtest
