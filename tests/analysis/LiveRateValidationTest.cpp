// The live heart rate as the acquisition produces it: every lead through RemoveDataPacemaker,
// RemoveDataDC and Filter, the warm-up dropped, then the live detector; on synthetic streams of
// known rate and on the real LUDB records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/common/LudbRecord.h"
#include "tests/common/SyntheticEcg.h"

namespace {

constexpr int kRate = 500;
constexpr int kLearningInstants = 3 * kRate;  // the detector's learning phase

struct LiveRun {
  std::vector<int> rates;  // rates of 1 or more reported after the learning phase
  int zeros = 0;           // "no beat for two seconds" reports after the learning phase
};

// Plays the interleaved 12-lead stream `repeat` times through the program's per-sample chain with
// its default filter codes (baseline 0.16 Hz, muscle and mains filters off).
LiveRun playLive(const std::vector<int16_t>& interleaved, int repeat, int highPass = 14, int lowPass = 12,
                 int notch = 2) {
  SetFilter(highPass, lowPass, notch, 12, kRate, false);
  const int filterLength = GetFilterLength(false);
  CRTQrsDetect detector(kRate);
  detector.reset();
  LiveRun run;
  const size_t instants = interleaved.size() / 12;
  int warmUp = 0;
  bool warming = true;
  int fed = 0;
  for (int pass = 0; pass < repeat; ++pass) {
    for (size_t i = 0; i < instants; ++i) {
      std::array<int16_t, 12> values;
      bool marker = false;
      for (int lead = 0; lead < 12; ++lead) {
        const int16_t raw = interleaved[i * 12 + lead];
        const bool spike = lead == 0 && raw == 32767;
        const int v = RemoveDataPacemaker(raw, lead, spike);
        int16_t s = RemoveDataDC(lead, v, highPass == 19, false);
        Filter(s, lead, marker);
        values[lead] = s;
      }
      if (warming) {
        if (++warmUp > filterLength) warming = false;
        continue;
      }
      if (marker) continue;
      const int16_t rate = detector.HRMonitor(values.data(), 12);
      ++fed;
      if (fed <= kLearningInstants) continue;
      if (rate >= 1) run.rates.push_back(rate);
      if (rate == 0) ++run.zeros;
    }
  }
  return run;
}

std::optional<double> median(std::vector<int> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

TEST(LiveRateValidation, SyntheticStreamsFromFortyToTwoHundredPerMinute) {
  std::printf("%8s %8s %8s %8s %6s\n", "bpm", "truth", "median", "reports", "zeros");
  for (int bpm = 40; bpm <= 200; bpm += 10) {
    testecg::EcgSpec signalSpec;
    signalSpec.seconds = 30;
    signalSpec.heartRateBpm = bpm;
    const double rrMs = 60000.0 / bpm;
    signalSpec.prMs = std::min(160.0, 0.25 * rrMs);
    signalSpec.pMs = std::min(100.0, 0.6 * signalSpec.prMs);
    signalSpec.qtMs = std::min(380.0, 0.55 * rrMs);
    signalSpec.noiseUvRms = 30;
    signalSpec.baselineWanderUv = 300;
    signalSpec.baselineWanderHz = 0.3;
    signalSpec.seed = static_cast<uint32_t>(bpm);
    const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
    const LiveRun run = playLive(ecg.interleaved(), 1);
    const std::optional<double> measured = median(run.rates);
    std::printf("%8d %8.1f %8.0f %8zu %6d\n", bpm, ecg.meanRateBpm, measured.value_or(-1), run.rates.size(),
                run.zeros);
    ASSERT_TRUE(measured.has_value()) << bpm << " bpm";
    EXPECT_NEAR(*measured, ecg.meanRateBpm, 2.0) << bpm << " bpm";
    EXPECT_EQ(run.zeros, 0) << bpm << " bpm";
  }
}

TEST(LiveRateValidation, SyntheticStreamWithEveryFilterCode) {
  testecg::EcgSpec signalSpec;
  signalSpec.seconds = 20;
  signalSpec.heartRateBpm = 72;
  signalSpec.noiseUvRms = 30;
  signalSpec.baselineWanderUv = 300;
  signalSpec.mainsUv = 100;
  const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
  for (int highPass : {13, 14, 15, 16, 17, 18, 19}) {
    for (int lowPass : {3, 5, 7, 9, 11, 12}) {
      const LiveRun run = playLive(ecg.interleaved(), 1, highPass, lowPass, 0);
      const std::optional<double> measured = median(run.rates);
      ASSERT_TRUE(measured.has_value()) << "hp " << highPass << " lp " << lowPass;
      EXPECT_NEAR(*measured, ecg.meanRateBpm, 2.0) << "hp " << highPass << " lp " << lowPass;
    }
  }
}

TEST(LiveRateValidation, LudbRecordsPlayedThreeTimes) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  // Records whose rhythm is irregular (atrial fibrillation) are reported, not asserted: the
  // median of beat-to-beat rates differs from the rate of the median interval there.
  int asserted = 0, passed = 0, irregular = 0, regularPresent = 0;
  std::printf("%6s %-28s %8s %8s %8s %6s %s\n", "record", "rhythm", "marked", "live", "reports", "zeros",
              "result");
  for (int number : ludb::listRecords()) {
    const std::optional<ludb::Record> record = ludb::loadRecord(number);
    ASSERT_TRUE(record.has_value()) << number;
    std::string rhythm = record->diagnoses.empty() ? "" : record->diagnoses.front();
    const bool isIrregular = std::any_of(record->diagnoses.begin(), record->diagnoses.end(), [](const std::string& d) {
      return d.find("fibrillation") != std::string::npos || d.find("Fibrillation") != std::string::npos;
    });
    if (!isIrregular) ++regularPresent;
    const std::optional<double> marked = ludb::markedRateBpm(*record);
    if (!marked) continue;
    const LiveRun run = playLive(record->interleaved(), 3);
    const std::optional<double> measured = median(run.rates);
    const bool close = measured && std::fabs(*measured - *marked) <= 2.0;
    std::printf("%6d %-28.28s %8.1f %8.0f %8zu %6d %s\n", number, rhythm.c_str(), *marked, measured.value_or(-1),
                run.rates.size(), run.zeros, close ? "ok" : (isIrregular ? "irregular" : "MISS"));
    if (isIrregular) {
      ++irregular;
      continue;
    }
    ++asserted;
    if (close) ++passed;
    EXPECT_TRUE(close) << "record " << number << ": marked " << *marked << ", live "
                       << measured.value_or(-1);
  }
  std::printf("regular records within 2 bpm: %d of %d; irregular records reported: %d\n", passed, asserted,
              irregular);
  EXPECT_GT(regularPresent, 0) << "no regular-rhythm record was read";
  EXPECT_EQ(asserted, regularPresent) << "every regular-rhythm record present is judged";
}
