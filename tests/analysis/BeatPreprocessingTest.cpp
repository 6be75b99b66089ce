// Pacemaker spike removal, smoothed derivative, spline baseline removal and the smoother.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/beats/CubicSpline.h"
#include "tests/analysis/BeatTestRecord.h"

namespace {

// Each test fills a CData by hand, runs one preprocessing step and compares single samples with
// values worked out beforehand. The steps work through shared members: detectPacemaker moves
// marker samples from leadData to paceData and bridges the gap they leave, calcDiffData fills
// diffData from leadData, and cubicSplineFilter rewrites leadData in place. The last one takes its
// knots from the beat onsets, so a test sets these before the call. The smoother myfilter takes
// its input and output as arguments instead, and CCubicSpline is tried on its own without a
// record.
constexpr int16_t kSpike = 32767;

TEST(BeatPacemaker, FourSpikesMarkAPacedRecordThreeDoNot) {
  for (int spikes : {3, 4}) {
    CData d = beattest::zeroRecord();
    for (int s = 0; s < spikes; ++s) {
      const uint32_t j = 1000 + 500 * s;
      d.leadData[0][j] = kSpike;
      d.leadData[0][j - 1] = 100;
      d.leadData[0][j + 1] = 301;
      // Lead 5 holds an ordinary value, not a marker, at the spike position. It is replaced all
      // the same, because a marker in lead 0 makes the other leads unusable at that sample too.
      d.leadData[5][j - 1] = -7;
      d.leadData[5][j] = 555;
    }
    d.detectPacemaker();
    EXPECT_EQ(d.hasPacemaker, spikes == 4);
    for (int s = 0; s < spikes; ++s) {
      const uint32_t j = 1000 + 500 * s;
      EXPECT_EQ(d.paceData[j], kSpike);
      EXPECT_EQ(d.leadData[0][j], 200);  // (100 + 301) / 2
      // Division truncates toward zero, so -7 / 2 gives -3; an arithmetic right shift would give
      // -4 and fail here.
      EXPECT_EQ(d.leadData[5][j], -3);   // (-7 + 0) / 2, truncated toward zero
    }
    EXPECT_EQ(d.paceData[999], 0);
  }
}

// Replacement runs left to right in place. Sample 100 becomes (1 + 32767) / 2 = 16384, still using
// the marker on its right, and sample 101 then becomes (16384 + 3) / 2 = 8193. The first sum,
// 32768, does not fit in 16 bits, so it has to be formed in a wider type.
TEST(BeatPacemaker, ConsecutiveMarkersUseTheAlreadyReplacedNeighbour) {
  CData d = beattest::zeroRecord();
  d.leadData[0][99] = 1;
  d.leadData[0][100] = kSpike;
  d.leadData[0][101] = kSpike;
  d.leadData[0][102] = 3;
  d.detectPacemaker();
  EXPECT_EQ(d.leadData[0][100], (1 + 32767) / 2);
  EXPECT_EQ(d.leadData[0][101], ((1 + 32767) / 2 + 3) / 2);
  EXPECT_EQ(d.paceData[100], kSpike);
  EXPECT_EQ(d.paceData[101], kSpike);
}

// An end sample has a neighbour on one side only, so no mean can be formed. Such a marker is
// neither copied to paceData nor replaced.
TEST(BeatPacemaker, MarkersAtTheRecordEndsStayAsSamples) {
  CData d = beattest::zeroRecord();
  d.leadData[0][0] = kSpike;
  d.leadData[0][d.lenInPoint - 1] = kSpike;
  d.detectPacemaker();
  EXPECT_EQ(d.leadData[0][0], kSpike);
  EXPECT_EQ(d.leadData[0][d.lenInPoint - 1], kSpike);
  EXPECT_EQ(d.paceData[0], 0);
  EXPECT_FALSE(d.hasPacemaker);
}

// A straight slope of s per point gives 4 x b x s, with b = 6 ms in points.
TEST(BeatDerivative, StraightSlopeGivesFourTimesStepTimesSlope) {
  struct Case {
    uint32_t rate;
    int32_t b;
  };
  // The step b is 6 ms in whole points, rounded down: at 250 per second a point lasts 4 ms and 1.5
  // becomes 1. At 500 per second b is 3, so a slope of 5 gives 4 x 3 x 5 = 60.
  for (const Case c : {Case{250, 1}, Case{500, 3}, Case{1000, 6}}) {
    CData d = beattest::zeroRecord(c.rate, 2);
    for (uint32_t j = 0; j < d.lenInPoint; ++j) d.leadData[3][j] = static_cast<int16_t>(j * 5 % 30000);
    d.calcDiffData();
    ASSERT_EQ(d.diffData.size(), 12u);
    EXPECT_EQ(d.diffData[3][100], 4 * c.b * 5) << c.rate;
    // The first and last 4 x b entries stay zero, which at 500 per second means 0 to 11 and the
    // final 12. The two checks look at the innermost entry of each margin.
    EXPECT_EQ(d.diffData[3][4 * c.b - 1], 0);
    EXPECT_EQ(d.diffData[3][d.lenInPoint - 4 * c.b], 0);
    EXPECT_EQ(d.diffData[0][100], 0);
  }
}

// A point lasts 8 ms here, so 6 ms comes to 0 points and the factor b in 4 x b x s wipes out the
// slope.
TEST(BeatDerivative, At125PerSecondTheDerivativeIsZero) {
  CData d;
  ASSERT_TRUE(d.init(12, 125, 4));
  for (uint32_t j = 0; j < d.lenInPoint; ++j) d.leadData[1][j] = static_cast<int16_t>(j * 7);
  d.calcDiffData();
  for (int16_t v : d.diffData[1]) ASSERT_EQ(v, 0);
}

TEST(BeatSpline, NaturalSplineThroughThreeKnots) {
  CCubicSpline spline;
  EXPECT_TRUE(spline.addPoint(0, 0));
  // The value comes first and the position second, so the knots lie at 0, 10 and 20 with the
  // values 0, 1000 and 0.
  EXPECT_TRUE(spline.addPoint(1000, 10));
  EXPECT_FALSE(spline.addPoint(5, 10));  // not after the last knot
  EXPECT_TRUE(spline.addPoint(0, 20));
  EXPECT_TRUE(spline.calcCoefficients());
  ASSERT_EQ(spline.coefficients().size(), 3u);
  EXPECT_DOUBLE_EQ(spline.coefficients()[0], 0.0);
  // Coefficients are second derivatives at the knots, zero at both ends. For the middle one, (10 +
  // 10) / 3 x M = -100 - 100, hence M = -30.
  EXPECT_DOUBLE_EQ(spline.coefficients()[1], -30.0);
  EXPECT_DOUBLE_EQ(spline.coefficients()[2], 0.0);
  // Halfway along the first segment the chord gives 500 and the curvature adds 30 x 10 x 10 / 16 =
  // 187.5. Segment -1 yields the first segment's value here.
  EXPECT_DOUBLE_EQ(spline.getValue(5, -1), 687.5);
  EXPECT_DOUBLE_EQ(spline.getValue(15, 1), 687.5);
  EXPECT_DOUBLE_EQ(spline.getValue(10, 7), 1000.0);  // segment capped at knots - 2
  spline.clear();
  EXPECT_TRUE(spline.points().empty());
}

// Three onsets are too few for the filter, which leaves the lead as it was; the linear wander test
// below shows that four are enough.
TEST(BeatBaseline, ThreeBeatsKeepTheBaseline) {
  CData d = beattest::zeroRecord();
  for (auto& s : d.leadData[1]) s = 250;
  beattest::setBeatOnsets(d, {1000, 2000, 3000});
  d.cubicSplineFilter();
  EXPECT_EQ(d.leadData[1][10], 250);
}

TEST(BeatBaseline, EqualValuesAtTheOnsetsShiftTheLeadByThatConstant) {
  CData d = beattest::zeroRecord();
  for (uint32_t j = 0; j < d.lenInPoint; ++j) d.leadData[2][j] = static_cast<int16_t>(j % 7 == 0 ? 400 : 150);
  beattest::setBeatOnsets(d, {700, 1400, 2100, 2800, 3500});
  d.cubicSplineFilter();
  // Every onset is a multiple of 7, where the lead holds 400.
  EXPECT_EQ(d.leadData[2][3], -250);
  // Samples 3 and 7 lie before the first onset, 1401 and 2107 between onsets and 4998 after the
  // last, so the same shift is checked in all three regions.
  EXPECT_EQ(d.leadData[2][7], 0);
  EXPECT_EQ(d.leadData[2][1401], -250);
  EXPECT_EQ(d.leadData[2][2107], 0);
  EXPECT_EQ(d.leadData[2][4998], 0);  // 4998 = 7 x 714
}

TEST(BeatBaseline, LinearWanderIsRemovedAndKnotsBecomeZero) {
  CData d = beattest::zeroRecord();
  for (uint32_t j = 0; j < d.lenInPoint; ++j) d.leadData[6][j] = static_cast<int16_t>(j / 5);
  beattest::setBeatOnsets(d, {500, 1500, 2500, 3500});
  d.cubicSplineFilter();
  // The value at onset 500 is 500 / 5 = 100 and is held back to the start, giving 0 - 100. After
  // onset 3500 the value 700 is held, so sample 4500 becomes 900 - 700 = 200.
  EXPECT_EQ(d.leadData[6][0], -100);      // before the first onset: minus the value there
  EXPECT_EQ(d.leadData[6][500], 0);
  EXPECT_EQ(d.leadData[6][1500], 0);
  EXPECT_EQ(d.leadData[6][2000], 0);      // a straight baseline stays straight
  EXPECT_EQ(d.leadData[6][4500], 200);    // after the last onset: minus the value there
}

TEST(BeatSmoother, TrapezoidWeightsOverSixtyThree) {
  CData d = beattest::zeroRecord(500, 1);
  std::vector<int16_t> in(d.lenInPoint, 0), out(d.lenInPoint, 0);
  in[100] = 630;
  ASSERT_TRUE(d.myfilter(in, out));
  // The weights 1 to 7, 7, 7 and back down to 1 add up to 63, so an impulse of 630 shows each
  // weight times ten. Sample 92 is eight points away and lies just outside the window.
  const int expected[15] = {10, 20, 30, 40, 50, 60, 70, 70, 70, 60, 50, 40, 30, 20, 10};
  for (int t = -7; t <= 7; ++t) EXPECT_EQ(out[100 + t], expected[t + 7]);
  EXPECT_EQ(out[92], 0);
  std::vector<int16_t> constant(d.lenInPoint, -90);
  ASSERT_TRUE(d.myfilter(constant, out));
  // A constant must survive at the record ends too, where part of the 15-point window has no
  // samples.
  EXPECT_EQ(out[0], -90);
  EXPECT_EQ(out[d.lenInPoint - 1], -90);
  std::vector<int16_t> shorter(10);
  EXPECT_FALSE(d.myfilter(shorter, out));
}

}  // namespace
