// The simulated amplifier's signal: a real record, looped and measured
// through each type's ADC, is the record's own rhythm and microvolts.
#include "tests/acquisition/AcquisitionTestSupport.h"

#include "app/acquisition/AmplifierTypes.h"
#include "tests/common/LudbRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace acqtest {
namespace {

constexpr int kRealRecords[] = {1, 2, 3, 10, 25};

ampsim::SimulatorOptions RealRecordOptions(int typeCode, int record) {
  auto options = OptionsFor(typeCode, ampsim::Protocol::Serial, false);
  options.ludbRecord = record;
  return options;
}

TEST(LoopedRealRecord, KeepsTheRecordsBeatToBeatIntervalsAcrossEveryJoin) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  for (int number : kRealRecords) {
    const auto record = ludb::loadRecord(number);
    ASSERT_TRUE(record.has_value()) << number;
    const auto model = MakeModel(RealRecordOptions(172, number));
    ASSERT_NE(model, nullptr) << number;
    const ampsim::SignalSource& source = model->Source();
    const auto beats = ludb::globalBeats(*record);
    ASSERT_GE(beats.size(), 2u) << number;
    std::set<int> markedIntervals;
    for (size_t i = 1; i < beats.size(); ++i) markedIntervals.insert(beats[i].peak - beats[i - 1].peak);

    // The played signal repeats its loop exactly.
    const int64_t loop = source.LoopEnd() - source.LoopStart();
    for (int64_t i = 0; i < loop; i += 7)
      ASSERT_EQ(source.At(source.LoopEnd() + i).leads, source.At(source.LoopStart() + i).leads) << number;

    // The marked beats as they come out over three loops.
    std::vector<int64_t> played;
    for (const auto& beat : beats)
      if (beat.peak < source.LoopEnd()) played.push_back(beat.peak);
    for (int pass = 1; pass <= 3; ++pass)
      for (const auto& beat : beats)
        if (beat.peak >= source.LoopStart() && beat.peak < source.LoopEnd())
          played.push_back(source.LoopEnd() + (pass - 1) * loop + (beat.peak - source.LoopStart()));
    for (size_t i = 1; i < played.size(); ++i)
      EXPECT_EQ(markedIntervals.count(static_cast<int>(played[i] - played[i - 1])), 1u)
          << "record " << number << ": an interval of " << played[i] - played[i - 1] << " samples at "
          << played[i - 1];
  }
}

TEST(LoopedRealRecord, MeasuresTheRecordsMicrovoltsWithinTheAdcStepForEveryType) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  const auto record = ludb::loadRecord(1);
  ASSERT_TRUE(record.has_value());
  for (int typeCode : {64, 66, 80, 82, 170, 172, 173, 174}) {
    AmplifierCalibration calibration;
    ASSERT_TRUE(UsbCalibration(typeCode, calibration) || SerialCalibration(typeCode, calibration)) << typeCode;
    const auto model = MakeModel(RealRecordOptions(typeCode, 1));
    ASSERT_NE(model, nullptr);
    // Half an ADC step of rounding, one microvolt of truncation; the limb
    // leads derived from two channels add up to three of each.
    const double step = std::max(calibration.channel0Scale, calibration.channelScale);
    const double chestLimit = step / 2 + 1, limbLimit = 3 * (step / 2 + 1);
    // The first pass plays the record as it is.
    for (int64_t frame = 0; 2 * frame + 1 < model->Source().LoopEnd(); ++frame) {
      const ampsim::FrameWords words = model->DataFrameWords(frame);
      for (int half = 0; half < 2; ++half) {
        std::array<int16_t, 8> channels{};
        for (int channel = 0; channel < 8; ++channel)
          channels[channel] = Calibrate(words[8 * half + channel] & 0xFFF, calibration.offset,
                                        channel == 0 ? calibration.channel0Scale : calibration.channelScale);
        const auto leads = DeriveLeads(typeCode, channels);
        const int64_t at = 2 * frame + half;
        for (int lead : {0, 1})
          ASSERT_LE(std::abs(leads[lead] - record->leads[lead][at]), limbLimit)
              << "type " << typeCode << " lead " << lead << " instant " << at;
        for (int lead = 6; lead < 12; ++lead)
          ASSERT_LE(std::abs(leads[lead] - record->leads[lead][at]), chestLimit)
              << "type " << typeCode << " lead " << lead << " instant " << at;
      }
    }
  }
}

}  // namespace
}  // namespace acqtest
