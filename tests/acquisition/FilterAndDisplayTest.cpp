// Filter codes and their labels, and the display readers of the ring.
#include "tests/acquisition/AcquisitionTestSupport.h"

#include "app/acquisition/ECGSample.h"

#include <gtest/gtest.h>

namespace acqtest {
namespace {

TEST(FilterCodes, OutOfRangeCodesAreReplaced) {
  TestEnvironment env;
  env.highPass = 15;
  env.lowPass = 4;
  env.mains = 7;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  int lowPass = 0, highPass = 0, mains = 0;
  sample.GetFilterIndices(lowPass, highPass, mains);
  EXPECT_EQ(lowPass, 3);
  EXPECT_EQ(highPass, 14);
  EXPECT_EQ(mains, 2);
  std::string text;
  sample.GetFilterText(text);
  EXPECT_EQ(text, "BL:0.16Hz MF:20Hz AC:OFF");
  sample.SetFilters(7, 18, 1);
  sample.GetFilterIndices(lowPass, highPass, mains);
  EXPECT_EQ(lowPass, 7);
  EXPECT_EQ(highPass, 18);
  EXPECT_EQ(mains, 1);
}

struct LabelCase {
  int highPass, lowPass, mains;
  bool currentCodes;
  const char* text;
};

TEST(FilterLabels, FollowTheNumberingOfTheRecord) {
  const LabelCase cases[] = {
      {14, 12, 2, true, "BL:0.16Hz MF:OFF AC:OFF"}, {16, 3, 0, true, "BL:0.32Hz MF:20Hz AC:50Hz"},
      {18, 5, 1, true, "BL:0.67Hz MF:30Hz AC:60Hz"}, {19, 7, 2, true, "BL:OFF MF:40Hz AC:OFF"},
      {15, 9, 3, true, "BL:0.67Hz MF:OFF AC:OFF"},   {6, 3, 0, false, "BL:OFF MF:30Hz AC:50Hz"},
      {10, 4, 1, false, "BL:OFF MF:40Hz AC:60Hz"},   {7, 11, 2, false, "BL:0.15Hz MF:20Hz AC:OFF"},
      {8, 12, 2, false, "BL:0.25Hz MF:OFF AC:OFF"},  {9, 5, 2, false, "BL:0.50Hz MF:OFF AC:OFF"},
      {12, 3, 2, false, "BL:0.16Hz MF:30Hz AC:OFF"}, {13, 3, 2, false, "BL:0.32Hz MF:30Hz AC:OFF"},
      {14, 3, 2, false, "BL:0.67Hz MF:30Hz AC:OFF"}, {1, 3, 2, false, "BL:0.05Hz MF:30Hz AC:OFF"},
  };
  TestEnvironment env;
  CECGSample sample(env);
  for (const LabelCase& c : cases) {
    sample.SetStoredFilterCodes(c.highPass, c.lowPass, c.mains, c.currentCodes);
    std::string text;
    sample.GetFilterText(text);
    EXPECT_EQ(text, c.text) << c.highPass << " " << c.lowPass << " " << c.mains;
  }
  std::string highPass, lowPass, mains;
  sample.SetStoredFilterCodes(14, 12, 0, true);
  sample.GetFilterLabels(highPass, lowPass, mains, true);
  EXPECT_EQ(highPass, "0.16Hz");
  EXPECT_EQ(lowPass, "OFF");
  EXPECT_EQ(mains, "50Hz");
}

struct PeakCase {
  std::vector<int16_t> values;
  int direction;
  int16_t previous;
  int16_t expected;
};

TEST(PickPeakSample, ChoosesTheExtremeAwayFromThePreviousPoint) {
  const PeakCase cases[] = {
      {{5}, 0, 100, 5},
      {{1, 9, 4}, 0, 3, 1},        // smallest below previous
      {{1, 9, 4}, 0, 0, 9},        // otherwise the largest
      {{1, 9, 4}, 1, 5, 9},        // largest above previous
      {{1, 9, 4}, 1, 20, 1},       // otherwise the smallest
      {{1, 32767, 4}, 0, 3, 32767},  // the pacemaker marker wins
      {{32767}, 1, 0, 32767},
  };
  for (const PeakCase& c : cases)
    EXPECT_EQ(PickPeakSample(c.values.data(), static_cast<int>(c.values.size()), c.direction, c.previous), c.expected);
}

// Raw frame bytes of a model's data frame.
std::array<uint8_t, 32> Payload(const ampsim::FrameWords& words) {
  std::array<uint8_t, 32> bytes{};
  for (int i = 0; i < 16; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return bytes;
}

TEST(DisplayReaders, ReadyOnceTwoStepsAreUnread) {
  TestEnvironment env;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  sample.SetDisplayStep(60);  // 5 instants a point
  const auto model = MakeModel(OptionsFor(170, ampsim::Protocol::Usb, false));
  int64_t frame = 0;
  auto feedUntil = [&](int values) {
    while (sample.WriteIndex() < values) sample.ProcessFrame(Payload(model->DataFrameWords(frame++)).data(), 1);
  };
  sample.ProcessFrame(Payload(model->DataFrameWords(frame++)).data(), 1);  // starts the stream
  while (sample.WriteIndex() == 0) sample.ProcessFrame(Payload(model->DataFrameWords(frame++)).data(), 1);
  feedUntil(96);
  EXPECT_FALSE(sample.IsDisplayDataReady());
  feedUntil(132);
  EXPECT_TRUE(sample.IsDisplayDataReady());
  // A point takes the extreme of 5 instants of its lead and moves on by one step.
  int16_t values[5];
  for (int i = 0; i < 5; ++i) values[i] = sample.RingValue(1 + 12 * i);
  EXPECT_EQ(sample.ReadDisplayPoint(1, 1, -32768, true), PickPeakSample(values, 5, 1, -32768));
  for (int i = 0; i < 5; ++i) values[i] = sample.RingValue(60 + 1 + 12 * i);
  EXPECT_EQ(sample.ReadDisplayPoint(1, 0, 32000, false), PickPeakSample(values, 5, 0, 32000));
}

TEST(FilterChangeWhileRecording, TheRestartStoresOnlyTheNewFiltersSettledOutput) {
  TestEnvironment env;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  const auto model = MakeModel(OptionsFor(170, ampsim::Protocol::Usb, false));
  int64_t frame = 0;
  auto feed = [&] { sample.ProcessFrame(Payload(model->DataFrameWords(frame++)).data(), 1); };
  feed();  // starts the stream
  while (sample.WriteIndex() < 12 * 500) feed();

  // The mains filter to 50 Hz, then the restart from zero on the same link.
  sample.SetFiltersWithWarmUp(12, 14, 0);
  ASSERT_EQ(sample.OpenDevice(1), 1);
  const int64_t restartFrame = frame;
  const int instants = 1000;
  while (sample.WriteIndex() < 12 * instants && frame < restartFrame + 10000) feed();
  std::vector<Instant12> stored(instants);
  for (int i = 0; i < instants; ++i)
    for (int lead = 0; lead < 12; ++lead) stored[i][lead] = sample.RingValue(12 * i + lead);

  // The first frame after the change starts the stream again; the warm-up follows.
  const auto expected = ExpectedStoredLeads(*model, 170, false, 14, 12, 0, static_cast<int>(restartFrame) + 1, instants);
  ASSERT_EQ(expected.size(), stored.size());
  for (int i = 0; i < instants; ++i) ASSERT_EQ(stored[i], expected[i]) << "instant " << i;
}

TEST(LeadingZeroFrames, TheFiveHundredthStartsTheStream) {
  for (int zeroFrames : {499, 500}) {
    TestEnvironment env;
    CECGSample sample(env);
    ASSERT_TRUE(sample.Init());
    const std::array<uint8_t, 32> zeros{};
    for (int i = 0; i < zeroFrames; ++i) sample.ProcessFrame(zeros.data(), 1);
    // Frames after the start pass the filter warm-up, then each stores two instants.
    const int delay = sample.FilterDelay();
    const int frames = delay + 10;
    for (int i = 0; i < frames; ++i) sample.ProcessFrame(zeros.data(), 1);
    const int startedFrames = zeroFrames == 500 ? frames : frames - 1;
    EXPECT_EQ(sample.WriteIndex(), 12 * (2 * startedFrames - (delay + 1))) << zeroFrames;
  }
}

}  // namespace
}  // namespace acqtest
