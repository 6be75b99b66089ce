// A filter change during a recording, headless, on a real record played by
// the simulator: the recording restarts from zero, the connecting notice
// shows while the new filters settle, and the record holds the patient's ECG
// from its first second on.
#include "tests/system/RoadSupport.h"

#include "app/review/StringTable.h"
#include "app/settings/Settings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/window/MsgDlg.h"
#include "platform/paths/Paths.h"
#include "tests/common/LudbRecord.h"
#include "tools/ampsim/SignalSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kLudbRecord = 1;
constexpr int kLeadII = 1;
constexpr int kRate = 500;
constexpr int kMains50HzCommand = 32816;

struct Fit {
  int64_t sourceStart = 0;  // the source instant of the record's first instant
  double correlation = 0;
};

// The values less their mean.
std::vector<double> Centred(std::vector<double> values) {
  double mean = 0;
  for (double value : values) mean += value;
  mean /= static_cast<double>(values.size());
  for (double& value : values) value -= mean;
  return values;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> ca = Centred(a), cb = Centred(b);
  const double power = Dot(ca, ca) * Dot(cb, cb);
  return power > 0 ? Dot(ca, cb) / std::sqrt(power) : 0;
}

std::vector<double> SourceLead(const ampsim::SignalSource& source, int64_t first, int count) {
  std::vector<double> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = source.At(first + i).leads[kLeadII];
  return values;
}

std::vector<double> Slice(const std::vector<int16_t>& lead, int first, int count) {
  return std::vector<double>(lead.begin() + first, lead.begin() + first + count);
}

// Where in the looped source the record lies: the start with the best
// correlation over the record's last half (one loop holds every start).
Fit AlignWithSource(const ampsim::SignalSource& source, const std::vector<int16_t>& lead) {
  const int from = static_cast<int>(lead.size()) / 2;
  const int count = static_cast<int>(lead.size()) - from;
  const std::vector<double> recorded = Slice(lead, from, count);
  Fit best;
  for (int64_t start = 0; start < source.LoopEnd(); ++start) {
    const double correlation = Correlation(recorded, SourceLead(source, start + from, count));
    if (correlation > best.correlation) best = {start, correlation};
  }
  return best;
}

// The share of a second of the source's lead that the record does not
// follow: the RMS of their difference (each second's own baseline removed,
// which the baseline filter takes away) over the RMS of the source.
double Mismatch(const std::vector<double>& recorded, const std::vector<double>& source) {
  const std::vector<double> played = Centred(source);
  std::vector<double> difference = Centred(recorded);
  for (size_t i = 0; i < difference.size(); ++i) difference[i] -= played[i];
  const double power = Dot(played, played);
  return power > 0 ? std::sqrt(Dot(difference, difference) / power) : 1;
}

class FilterChangeRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetHpFilterNumSetting(14);
    SetLpFilterNumSetting(12);
    SetNotchFilterNumSetting(2);
    StartApplication();
  }
};

TEST_F(FilterChangeRoad, MainsFilterChosenMidRecordingRestartsWithECGFromTheFirstSecond) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  ampsim::SimulatorOptions options;
  options.ludbRecord = kLudbRecord;
  ampsim::SignalSource source;
  std::string error;
  ASSERT_TRUE(source.Load(options, error)) << error;

  Simulator simulator({"--type", "82", "--speed", "4", "--ludb", QString::number(kLudbRecord)});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  bool connectingShown = false;
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    ProcessEventsUntil([&] { return window.sample.IsIdle() || window.sample.SecondsRecorded() >= 4; });
    ASSERT_FALSE(window.sample.IsIdle());
    window.OnCommand(kMains50HzCommand);
    EXPECT_FALSE(window.sample.IsIdle());
    EXPECT_EQ(window.sample.SecondsRecorded(), 0) << "the recording restarted from zero";
    // While the new filters settle nothing is stored and the notice says the link is starting.
    ProcessEventsUntil([&] {
      connectingShown = connectingShown ||
                        (window.noticeWindow->isVisible() && window.noticeWindow->Text() == LoadString(61591));
      return window.sample.IsIdle() || window.sample.SecondsRecorded() >= 1;
    });
  }));
  EXPECT_TRUE(connectingShown);
  int lowPass = 0, highPass = 0, mains = 0;
  window.sample.GetFilterIndices(lowPass, highPass, mains);
  EXPECT_EQ(mains, 0);
  EXPECT_EQ(window.reviewSeconds, 10);

  RecordFileContents contents;
  const auto file = tavrin::paths::TemporaryRecordFile();
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  LeadSamples leads;
  ASSERT_EQ(ReadRecordFrames(file, 0, contents.instantCount, leads), RecordFileError::None);
  const std::vector<int16_t>& leadII = leads[kLeadII];
  ASSERT_EQ(leadII.size(), size_t{10 * kRate});

  const Fit fit = AlignWithSource(source, leadII);
  ASSERT_GT(fit.correlation, 0.95) << "the record is the source's lead II";
  // Every second, the first included, follows the source within what the
  // baseline and mains filters change.
  for (int second = 0; second < 10; ++second) {
    const std::vector<double> recorded = Slice(leadII, second * kRate, kRate);
    const std::vector<double> played = SourceLead(source, fit.sourceStart + second * kRate, kRate);
    EXPECT_LT(Mismatch(recorded, played), 0.2) << "second " << second;
  }
  EXPECT_EQ(window.record.m_analysed, 1);
  EXPECT_NEAR(window.record.m_hr, source.RateBpm(), 2);
}

TEST_F(FilterChangeRoad, FilterChosenJustAfterTheRecordingEndedItselfKeepsTheRecordAsRecorded) {
  SetAutoRecordLengthSetting(5);
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  ASSERT_TRUE(RecordToItsLengthWithItsStopQueued(window, 5));
  window.OnCommand(kMains50HzCommand);
  EXPECT_TRUE(window.sample.IsIdle()) << "the finished recording is completed, not restarted";
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && window.panelHidden == 0; }));
  EXPECT_EQ(window.reviewSeconds, 5);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 5U);
  ASSERT_TRUE(contents.hasFilterCodes);
  EXPECT_EQ(contents.filterCodes[2], 2U) << "the mains filter it was recorded with";
}

}  // namespace
