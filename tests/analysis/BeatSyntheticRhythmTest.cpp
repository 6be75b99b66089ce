// The beat analysis on synthetic records with known truth: regular rhythms across rates and
// sample rates, premature beats, atrial fibrillation and AV block.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/analysis/BeatSyntheticSupport.h"
#include "tests/common/CaseNames.h"

namespace {

using beattest::analyse;
using beattest::regularSpec;

// Checks the full analysis of undisturbed regular rhythms against generated truth, over several
// heart rates and three sample rates. Each case passes through regularSpec and analyse, after
// which truthOf links detected beats to the true ones for comparing classes and wave boundaries.
// When an expectation has failed, both sets of boundaries are printed side by side, with zeros
// standing for a missing truth beat.
void printBeats(const beattest::SyntheticRun& run) {
  for (size_t i = 0; i < run.data.beatInfo.size(); ++i) {
    const tagBEATINFO& b = run.data.beatInfo[i];
    const int t = run.truthOf[i];
    std::printf("beat %zu on %u off %u t %u p %u-%u m %d r %d | truth %d: on %d off %d t %d p %d-%d\n", i,
                b.qrsOnset, b.qrsOffset, b.tOffset, b.pOnset, b.pOffset, b.morphClass, b.rhythmClass, t,
                t >= 0 ? run.ecg.beats[t].qrsOnset : 0, t >= 0 ? run.ecg.beats[t].qrsOffset : 0,
                t >= 0 ? run.ecg.beats[t].tEnd : 0, t >= 0 ? run.ecg.beats[t].pOnset : 0,
                t >= 0 ? run.ecg.beats[t].pOffset : 0);
  }
}

struct RegularCase {
  double bpm;
  int rate;
};

class BeatSyntheticRegular : public testing::TestWithParam<RegularCase> {};

TEST_P(BeatSyntheticRegular, EveryBeatFoundNormalWithBoundariesNearTheTruth) {
  const RegularCase c = GetParam();
  const beattest::SyntheticRun run = analyse(regularSpec(c.bpm, c.rate));
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  // Milliseconds per point turn the time tolerances into points: 20 ms is 5 points at 250 per
  // second, 10 at 500 and 20 at 1000.
  const int ms = 1000 / c.rate;
  const auto& beats = run.data.beatInfo;
  for (size_t i = 1; i + 1 < beats.size(); ++i) {
    const tagBEATINFO& b = beats[i];
    // An unmatched beat ends the test here, before its index of -1 could reach the truth vector.
    ASSERT_GE(run.truthOf[i], 0);
    const testecg::Beat& truth = run.ecg.beats[run.truthOf[i]];
    EXPECT_EQ(b.morphClass, 0) << i;
    EXPECT_EQ(b.rhythmClass, 0) << i;
    EXPECT_NEAR(static_cast<int>(b.qrsOnset), truth.qrsOnset, 20 / ms) << i;
    EXPECT_NEAR(static_cast<int>(b.qrsOffset), truth.qrsOffset, 20 / ms) << i;
    EXPECT_NEAR(static_cast<int>(b.tOffset), truth.tEnd, 40 / ms) << i;
    EXPECT_NEAR(static_cast<int>(b.pOnset), truth.pOnset, 40 / ms) << i;
    EXPECT_NEAR(static_cast<int>(b.pOffset), truth.pOffset, 40 / ms) << i;
  }
  // The record's first and last beats get class 4 instead of a rhythm verdict, which is why the
  // loops over beats leave them out.
  EXPECT_EQ(beats.front().rhythmClass, 4);
  EXPECT_EQ(beats.back().rhythmClass, 4);
  const double rrPoints = 60.0 * c.rate / c.bpm;
  // The true RR need not be whole: 72 per minute at 250 per second gives 208.33 points. The
  // tolerance of 2 points absorbs this rounding.
  EXPECT_NEAR(run.data.avrRRInterval, rrPoints, 2.0);
  // The table is printed last so that a failure in any expectation above triggers it.
  if (HasFailure()) printBeats(run);
}

// Test names may hold only letters, digits and underscores, so the cast drops the decimal point
// that to_string would write for a double. The sample rate keeps names distinct where a heart rate
// occurs twice, as in 72bpm_250Hz and 72bpm_1000Hz.
std::string CaseName(const RegularCase& c) {
  return std::to_string(static_cast<int>(c.bpm)) + "bpm_" + std::to_string(c.rate) + "Hz";
}
TESTKIT_PRINT_CASES_BY_NAME(RegularCase)
INSTANTIATE_TEST_SUITE_P(
    RatesAndSampleRates, BeatSyntheticRegular,
    testing::Values(RegularCase{40, 500}, RegularCase{60, 500}, RegularCase{75, 500},
                    RegularCase{100, 500}, RegularCase{120, 500}, RegularCase{150, 500},
                    RegularCase{180, 500}, RegularCase{72, 250}, RegularCase{72, 1000},
                    RegularCase{150, 1000}),
    testkit::CaseNames());

}  // namespace
