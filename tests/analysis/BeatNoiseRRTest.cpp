// Beat noise, noisy leads, RR intervals and the RR statistics.
#include <gtest/gtest.h>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::setBeatOnsets;
using beattest::zeroRecord;

// A one-sample bump of 10 gives second differences 10, 20, 10: a noise sum of 40 that the QRS
// amplitude then scales: 40 x 1000 / divisor.
TEST(BeatNoise, QrsAmplitudeChoosesTheDivisor) {
  struct Case {
    int16_t amplitude;
    int16_t noise;
  };
  for (const Case c : {Case{250, 100}, Case{1500, 40}, Case{80, 500}, Case{700, 57}, Case{0, 0}}) {
    CData d = zeroRecord();
    setBeatOnsets(d, {1000, 1500, 2000});
    d.leadData[4][1500] = c.amplitude;
    if (c.amplitude != 0) d.leadData[4][1300] = 10;
    d.calcHFNoiseModify();
    ASSERT_EQ(d.beatInfo[1].leadNoise.size(), 12u);
    EXPECT_EQ(d.beatInfo[1].leadNoise[4], c.noise) << c.amplitude;
    EXPECT_EQ(d.beatInfo[0].leadNoise[4], 32000);
    EXPECT_EQ(d.beatInfo[2].leadNoise[0], 32000);
  }
}

TEST(BeatNoise, NoiseInsideTheQrsZoneDoesNotCount) {
  CData d = zeroRecord();
  setBeatOnsets(d, {1000, 1500, 2000});
  d.leadData[4][1500] = 700;
  d.leadData[4][1520] = 10;  // inside the QRS: skipped
  d.calcHFNoiseModify();
  EXPECT_EQ(d.beatInfo[1].leadNoise[4], 0);
}

TEST(BeatNoise, ThreeModerateOrOneLoudInnerBeatMakeALeadNoisy) {
  struct Case {
    std::vector<int16_t> inner;
    bool noisy;
  };
  const Case cases[] = {{{1000, 1000, 999}, true}, {{1001, 0, 0}, true}, {{1000, 1000, 0}, false},
                        {{299, 299, 299}, false}, {{300, 300, 300}, true}};
  for (const Case& c : cases) {
    CData d = zeroRecord();
    d.beatInfo.resize(c.inner.size() + 2);
    for (auto& b : d.beatInfo) b.leadNoise.assign(12, 0);
    d.beatInfo.front().leadNoise[2] = 32000;
    d.beatInfo.back().leadNoise[2] = 32000;
    for (size_t i = 0; i < c.inner.size(); ++i) d.beatInfo[i + 1].leadNoise[2] = c.inner[i];
    d.calcLeadNoise();
    ASSERT_EQ(d.leadNoisy.size(), 12u);
    EXPECT_EQ(d.leadNoisy[2], c.noisy);
    EXPECT_FALSE(d.leadNoisy[3]);
  }
}

TEST(BeatRR, IntervalsAverageAndNormalReference) {
  CData d = zeroRecord();
  setBeatOnsets(d, {100, 500, 910, 1300, 1700, 2101});
  d.calcRRInterval();
  EXPECT_EQ(d.beatInfo[0].rrInterval, 400u);  // the first takes the second's value
  EXPECT_EQ(d.beatInfo[2].rrInterval, 410u);
  d.calcAverageRRInterval();
  EXPECT_EQ(d.avrRRInterval, 400u);  // (400 + 400 + 410 + 390 + 400 + 401) / 6 = 400.17
  d.beatInfo[3].morphClass = 1;
  d.calcNormalRRInterval();  // of beats 2..4 only beat 2 has itself and its predecessor dominant
  EXPECT_EQ(d.normalRR, 410u);
  for (auto& b : d.beatInfo) b.morphClass = 1;
  d.calcNormalRRInterval();  // none: all intervals over all beats
  EXPECT_EQ(d.normalRR, 2401u / 6);
}

TEST(BeatRR, DeviationOfNormalToNormalIntervals) {
  CData d = zeroRecord();
  setBeatOnsets(d, {0, 400, 800, 1100, 1600, 2000});
  d.calcRRInterval();
  d.beatInfo[3].rhythmClass = 1;  // drops the intervals into and out of beat 3
  d.calcDeviationRRIntervalModify();
  EXPECT_EQ(d.avrRRInterval, 400u);
  EXPECT_EQ(d.rrDeviation, 0u);
  d.beatInfo[3].rhythmClass = 0;
  d.calcDeviationRRIntervalModify();  // 400 400 300 500 400: mean 400, deviation 40
  EXPECT_EQ(d.avrRRInterval, 400u);
  EXPECT_EQ(d.rrDeviation, 40u);
  for (auto& b : d.beatInfo) b.rhythmClass = 2;
  d.normalRR = 321;
  d.calcDeviationRRIntervalModify();
  EXPECT_EQ(d.avrRRInterval, 321u);
  EXPECT_EQ(d.rrDeviation, 0u);
}

TEST(BeatRR, RegularityTests) {
  CData d = zeroRecord();
  EXPECT_EQ(d.isRRConstant(), 0);
  setBeatOnsets(d, {0, 800, 1620, 2520});  // 800, 820, 900: spread 100 < 120
  EXPECT_EQ(d.isRRConstant(), 1);
  setBeatOnsets(d, {0, 400, 1200, 1500, 2400});  // 400, 800, 300, 900
  EXPECT_EQ(d.isRRConstant(), -1);
  d.beatInfo[2].rhythmClass = 2;  // only 0 and 1 count: 400 and 900 cannot pair across it
  d.beatInfo[3].rhythmClass = 2;
  EXPECT_EQ(d.isRRConstant(), 1);
  EXPECT_FALSE(d.isIntervalUniform({}, 0.1));
  EXPECT_TRUE(d.isIntervalUniform({100, 110, 90}, 0.1));  // sd 8.2 < 10
  EXPECT_FALSE(d.isIntervalUniform({100, 150, 50}, 0.1));
}

TEST(BeatRR, HeartRateOfAnInterval) {
  CData d = zeroRecord();
  EXPECT_EQ(d.RRIntervalToHeartRate(375), 80u);
  EXPECT_EQ(d.RRIntervalToHeartRate(0), 1u);
}

}  // namespace
