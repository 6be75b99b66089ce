// Spatial velocity, QRS/T boundaries and the wave searches.
#include <gtest/gtest.h>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::zeroRecord;

// Lead 3 has slope 300 and lead 7 slope 400 at point 100, so together they give sqrt(300² + 400²)
// = 500. With lead 3 left out, only 400 remains.
TEST(BeatSpatialVelocity, OneNoisyLeadIsLeftOutTwoNoisyLeadsAreNot) {
  for (int noisyLeads : {1, 2}) {
    CData d = zeroRecord();
    d.diffData.assign(12, std::vector<int16_t>(d.lenInPoint, 0));
    d.diffData[3][100] = 300;
    d.diffData[7][100] = 400;
    d.beatInfo.resize(3);
    for (auto& b : d.beatInfo) b.leadNoise.assign(12, 0);
    // Only the middle one of the three beats carries the noise. 1001 lies just above 1000, a value
    // that a single inner beat may have without making its lead noisy.
    d.beatInfo[1].leadNoise[3] = 1001;
    // Lead 5 has no slope of its own. If both noisy leads were left out the result would still be
    // 400, so 500 proves that lead 3 is back in the sum.
    if (noisyLeads == 2) d.beatInfo[1].leadNoise[5] = 1001;
    d.calcSpaceSpeedModify();
    ASSERT_EQ(d.spaceSpeed.size(), d.lenInPoint);
    EXPECT_EQ(d.spaceSpeed[100], noisyLeads == 1 ? 400 : 500);
    EXPECT_EQ(d.spaceSpeed[101], 0);
  }
}

// The end index is exclusive: points 0 to 3 span -3 to 8, a spread of 11, while the 100 at index 4
// would break the first check. An empty range counts as level even with a limit of 0.
TEST(BeatIsoLevel, SpreadAtMostTheLimit) {
  CData d = zeroRecord();
  const std::vector<int16_t> x = {0, 5, -3, 8, 100};
  EXPECT_TRUE(d.isIsoLevel(x, 0, 4, 11));
  EXPECT_FALSE(d.isIsoLevel(x, 0, 4, 10));
  EXPECT_FALSE(d.isIsoLevel(x, 0, 5, 50));
  EXPECT_TRUE(d.isIsoLevel(x, 3, 3, 0));
}

// A spatial velocity with a 2000 QRS plateau at q - 10 .. q + 10, silence to q + 39, a T that
// rises from 100 to 300 over q + 40 .. q + 140 and falls to 250 at the next QRS - 20.
void qrstProfile(CData& d, const std::vector<uint32_t>& qs) {
  d.spaceSpeed.assign(d.lenInPoint, 0);
  for (size_t i = 0; i < qs.size(); ++i) {
    const int64_t q = qs[i];
    for (int64_t p = q - 10; p <= q + 10; ++p) d.spaceSpeed[p] = 2000;
    // The T stops 20 points before the next onset, which leaves ten silent points ahead of the
    // next plateau. The last beat has no successor, so its T simply ends at q + 300.
    const int64_t end = i + 1 < qs.size() ? static_cast<int64_t>(qs[i + 1]) - 20 : q + 300;
    for (int64_t p = q + 40; p <= q + 140; ++p) d.spaceSpeed[p] = static_cast<int32_t>(100 + 2 * (p - q - 40));
    for (int64_t p = q + 141; p < end; ++p)
      d.spaceSpeed[p] = static_cast<int32_t>(300 - 50 * (p - q - 140) / (end - q - 140));
  }
  beattest::setBeatOnsets(d, qs);
}

// QT is at most 550 ms x sqrt(RR in s): 275 points at RR 1 s, 220 at RR 0.64 s (500/s).
TEST(BeatBoundaries, QtIsCappedByTheSquareRootOfRR) {
  struct Case {
    uint32_t rr;
    uint32_t cap;
  };
  for (const Case c : {Case{500, 275}, Case{320, 220}}) {
    CData d = zeroRecord();
    qrstProfile(d, {600, 600 + c.rr, 600 + 2 * c.rr, 600 + 3 * c.rr});
    d.locateQRSTPos();
    const tagBEATINFO& b = d.beatInfo[1];
    // The plateau spans q - 10 to q + 10, and both limits land five points outside it.
    EXPECT_EQ(b.qrsOnset, 600 + c.rr - 15);
    EXPECT_EQ(b.qrsOffset, 600 + c.rr + 15);
    EXPECT_EQ(b.rrInterval, c.rr);
    // The T stays at 250 or more until shortly before the next QRS, so the cap sets its end and
    // not a drop in velocity. The cap counts from the refined onset: at RR 500 the T ends at 1085
    // + 275 = 1360.
    EXPECT_EQ(b.tOffset - b.qrsOnset, c.cap) << c.rr;
  }
}

TEST(BeatBoundaries, AWideQrsIsSearchedAgainWithAHigherThreshold) {
  CData d = zeroRecord();
  qrstProfile(d, {600, 1100, 1600, 2100});
  // Shoulders above 2000 / 6 but below 2000 / 5 on both sides make the first search 146 wide.
  for (int64_t p = 1040; p <= 1089; ++p) d.spaceSpeed[p] = 350;
  // This overwrites the silent gap and the start of the T, which reaches at most 300 here, so the
  // shoulder joins the plateau without a break.
  for (int64_t p = 1111; p <= 1250; ++p) d.spaceSpeed[p] = 350;
  d.locateQRSTPos();
  // The limits are again 15 points either side of 1100, as if the shoulders were not there.
  EXPECT_EQ(d.beatInfo[1].qrsOnset, 1085u);
  EXPECT_EQ(d.beatInfo[1].qrsOffset, 1115u);
}

TEST(BeatThresholdSearch, TEndIsTheFirstPointBelowWhenTheRhythmIsFast) {
  for (uint32_t rr : {250u, 350u}) {  // mean RR 500 ms, then 700 ms
    CData d = zeroRecord();
    d.spaceSpeed.assign(d.lenInPoint, 100);
    // Three low points are fewer than the run of 12 asked for. This dip therefore separates a
    // search that stops at the first low point from one that needs a whole run.
    for (int p = 1010; p < 1013; ++p) d.spaceSpeed[p] = 10;
    for (int p = 1050; p < 1200; ++p) d.spaceSpeed[p] = 10;
    d.beatInfo.resize(3);
    // The mean RR is taken from these intervals, and of the four searches only the first changes
    // its answer with it.
    for (auto& b : d.beatInfo) b.rrInterval = rr;
    uint32_t result = 0;
    d.searchPosUnderThreshold1(1000, 1300, 12, 50, true, result);
    EXPECT_EQ(result, rr == 250 ? 1010u : 1053u);  // found run ends at 1061, minus 2 x 12 / 3
    d.searchPosUnderThreshold(1000, 1300, 12, 50, true, result);
    EXPECT_EQ(result, 1053u);
    d.searchPosUnderThresholdPEnd(1000, 1300, 12, 50, true, result);
    EXPECT_EQ(result, 1049u);  // 1061 - 12
    d.searchPosUnderThresholdPStart(1000, 1300, 12, 50, false, result);
    EXPECT_EQ(result, 1200u);  // backward: the run from 1199 reaches 12 at 1188, plus 12
  }
}

TEST(BeatFluctuationSearch, ForwardFromAFlatStretchMovesToItsEnd) {
  CData d = zeroRecord();
  std::vector<int16_t> x(400, 0);
  // The ramp holds 5 at point 200 and 10 at 201; everything before it is 0.
  for (int j = 200; j < 400; ++j) x[j] = static_cast<int16_t>(5 * (j - 199));
  uint32_t out = 0;
  EXPECT_TRUE(d.searchFluctuatePointModify1(x, 150, 300, out, true, 10));
  EXPECT_EQ(out, 201u);
  // 400 is the size of x, one past its last index, so the search is refused.
  EXPECT_FALSE(d.searchFluctuatePointModify1(x, 150, 400, out, true, 10));  // end outside
  // With a window of 10 and a limit of 20, the window from 198 averages 18 and the one from 199
  // averages 22.5, so 199 is the answer although x[199] itself is still 0.
  EXPECT_TRUE(d.searchFluctuatePoint(x, 150, 300, out, true, 10, 20));
  EXPECT_EQ(out, 199u);  // first window whose mean departure from x[150] exceeds 20
}

// The first signal creeps down 3 per point to -90, then plunges 91 per point to -1000, so a slow
// start counts in a negative QRS too. The second climbs 30 per point from the outset and has no
// slow part. A range whose end lies before its start gives false.
TEST(BeatDeltaWave, SlowStartOfADeepQsAndAFastUpstroke) {
  CData d = zeroRecord();
  std::vector<int16_t> qs(80, 0), fast(80, 0);
  for (int i = 0; i <= 30; ++i) qs[i] = static_cast<int16_t>(-3 * i);
  for (int i = 31; i <= 40; ++i) qs[i] = static_cast<int16_t>(-90 - 91 * (i - 30));
  for (int i = 41; i <= 60; ++i) qs[i] = static_cast<int16_t>(-1000 + 50 * (i - 40));
  EXPECT_TRUE(d.detectSingleLeadDW(qs, 0, 60));
  for (int i = 0; i <= 30; ++i) fast[i] = static_cast<int16_t>(30 * i);
  for (int i = 31; i <= 60; ++i) fast[i] = static_cast<int16_t>(900 - 30 * (i - 30));
  EXPECT_FALSE(d.detectSingleLeadDW(fast, 0, 60));
  EXPECT_FALSE(d.detectSingleLeadDW(fast, 10, 5));
}

TEST(BeatPeaks, ReversedDerivativeTakesTheTroughBetween) {
  CData d = zeroRecord();
  d.detectData.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  d.detectDiff.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  for (int j = 0; j < 20; ++j) {
    d.detectData[0][1000 + j] = static_cast<int16_t>(-40 * j);         // S wave down ...
    d.detectData[0][1020 + j] = static_cast<int16_t>(-800 + 40 * j);   // ... and up
    d.detectData[1][1000 + j] = static_cast<int16_t>(40 * j);          // R wave
    d.detectData[1][1020 + j] = static_cast<int16_t>(800 - 40 * j);
  }
  // Leads 1 to 7 are identical upright waves, which leaves lead 0 as the only one whose fall comes
  // before its rise.
  for (int k = 2; k < 8; ++k) d.detectData[k] = d.detectData[1];
  for (int j = 1; j < 60; ++j)
    for (int k = 0; k < 8; ++k)
      d.detectDiff[k][990 + j] = static_cast<int16_t>(d.detectData[k][990 + j] - d.detectData[k][989 + j]);
  tagBEATINFO b;
  b.qrsOnset = 1000;
  b.qrsOffset = 1040;
  d.beatInfo = {b};
  uint32_t pre = 0, post = 0;
  EXPECT_TRUE(d.detectPeakPos(pre, post));
  EXPECT_EQ(d.detectCandidates[0][0], 1020u);
  EXPECT_EQ(d.detectCandidates[1][0], 1020u);
  // The amplitude is a size without sign, while the depth keeps the sign of the trough. An upright
  // lead that never goes below zero has depth 0.
  EXPECT_EQ(d.beatLeadAmplitude[0][0], 800);
  EXPECT_EQ(d.beatLeadDepth[0][0], -800);
  EXPECT_EQ(d.beatLeadDepth[1][0], 0);
  EXPECT_EQ(pre, 20u);
  EXPECT_EQ(post, 20u);  // window end 1050, minus the peak, minus 10 ms
}

}  // namespace
