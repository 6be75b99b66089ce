// QRS detection: initial RR, lead level, candidate check, vote, interference and T-wave removal,
// and the record-end trimming of the beat list.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::addComplex;
using beattest::addComplexAllDetectionLeads;
using beattest::beatOnsets;
using beattest::zeroRecord;

TEST(BeatFindInitRR, RunsOfSimilarIntervals) {
  CData d;
  struct Case {
    std::vector<uint32_t> sorted;
    uint32_t expected;
  };
  const Case cases[] = {
      {{500, 510, 520, 530, 990}, 520},  // run of 3 after the anchor, mean 510, 515, 520
      {{500, 510, 520, 990}, 520},       // run too short: median v[2]
      {{500, 510, 540, 560, 570}, 540},  // one open run only: the median
      {{}, 65000},
      {{300, 310, 320, 600, 610, 620, 1000}, 465},  // two runs of 2: the mean of their means
      {{300, 310, 600, 610, 620, 1000}, 610},       // runs of 1 and 2 too short: the median
  };
  for (const Case& c : cases) EXPECT_EQ(d.findInitRR(c.sorted), c.expected);
}

// A lead's level is the largest per-second slope-sum maximum left after dropping the k largest,
// k the fewest with k >= (n - k) / 4.
TEST(BeatLeadLevel, RankOfThePerSecondMaxima) {
  struct Case {
    int seconds;  // seconds holding a complex
    int rankFromTop;  // 1 = largest; 0 = unusable lead
  };
  for (const Case c : {Case{4, 0}, Case{5, 2}, Case{8, 2}, Case{9, 3}, Case{10, 3}, Case{13, 3},
                       Case{14, 4}}) {
    CData d = zeroRecord(500, 15);
    d.calcDiffData();
    for (int s = 0; s < c.seconds; ++s)
      addComplex(d, 0, static_cast<uint32_t>(500 * s + 250), static_cast<int16_t>(60 + 10 * s));
    d.Proprocess();
    ASSERT_EQ(d.detectThresholds.size(), 8u);
    const int32_t expected = c.rankFromTop == 0 ? -1 : 20 * (60 + 10 * (c.seconds - c.rankFromTop));
    EXPECT_EQ(d.detectThresholds[0], expected) << c.seconds << " seconds";
    EXPECT_EQ(d.detectThresholds[1], -1);
  }
}

TEST(BeatCandidateCheck, NeedsBalancedSwingsCloseTogetherAwayFromTheEnds) {
  CData d = zeroRecord();
  d.detectDiff.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  for (uint32_t t = 0; t < 10; ++t) {
    d.detectDiff[0][1000 + t] = 100;  // balanced
    d.detectDiff[0][1010 + t] = -100;
    d.detectDiff[1][1000 + t] = 100;  // up only
    d.detectDiff[2][960 + t] = 100;   // swings 200 ms apart
    d.detectDiff[2][1060 + t] = -100;
  }
  EXPECT_FALSE(d.BLSCheck(0, 1010));
  EXPECT_TRUE(d.BLSCheck(1, 1010));
  EXPECT_TRUE(d.BLSCheck(2, 1010));
  EXPECT_TRUE(d.BLSCheck(0, 54));  // within 110 ms of the start
  EXPECT_TRUE(d.BLSCheck(0, d.lenInPoint - 55));
}

TEST(BeatVoteHelpers, RequiredLeadsByDistanceAndNearbyCandidates) {
  CData d = zeroRecord();
  struct Case {
    uint32_t distance;
    uint32_t leads;
  };
  // 500/s: 400 ms = 200 points, 300 ms = 150, 250 ms = 125, 200 ms = 100.
  for (const Case c : {Case{201, 0}, Case{200, 3}, Case{151, 3}, Case{150, 4}, Case{126, 4},
                       Case{125, 6}, Case{101, 6}, Case{100, 8}, Case{0, 8}})
    EXPECT_EQ(d.numForQRS(c.distance, 8), c.leads) << c.distance;
  uint32_t found = 0;
  EXPECT_TRUE(d.isPosExist({100, 1000, 1030}, 1040, found));
  EXPECT_EQ(found, 1000u);  // first in queue order within 90 ms (45 points)
  EXPECT_FALSE(d.isPosExist({100, 1085}, 1040, found));
}

// Centers of complexes every 500 points; the detected position is center - 11.
std::vector<uint32_t> regularCenters(uint32_t first, int count, uint32_t step = 500) {
  std::vector<uint32_t> c;
  for (int k = 0; k < count; ++k) c.push_back(first + step * k);
  return c;
}

CData detectOn(const std::vector<uint32_t>& centers, int16_t amplitude = 200) {
  CData d = zeroRecord();
  d.calcDiffData();
  for (uint32_t c : centers) addComplexAllDetectionLeads(d, c, amplitude);
  return d;
}

TEST(BeatDetection, BeatsInTheFirst120OrLast240MsAreTrimmed) {
  std::vector<uint32_t> centers = regularCenters(69, 10);  // detected 58, 558, ..., 4558
  centers.push_back(4911);                                   // detected 4900 > 5000 - 120
  CData d = detectOn(centers);
  ASSERT_TRUE(d.detectQRSModify());
  const std::vector<uint32_t> expected = {558, 1058, 1558, 2058, 2558, 3058, 3558, 4058, 4558};
  EXPECT_EQ(beatOnsets(d), expected);
  EXPECT_EQ(std::vector<uint32_t>(d.detectPositions.begin(), d.detectPositions.end()), expected);
  EXPECT_EQ(d.detectDelay, 20);
}

TEST(BeatDetection, TwoRegularLeadsAgreeOnTheInitialRR) {
  CData d = zeroRecord();
  d.calcDiffData();
  for (uint32_t c : regularCenters(300, 10)) addComplex(d, 0, c, 200);
  for (uint32_t c : regularCenters(300, 9, 540)) addComplex(d, 1, c, 200);
  for (uint32_t c : regularCenters(300, 16, 300)) addComplex(d, 6, c, 200);  // V1, later lead
  ASSERT_TRUE(d.Proprocess());
  EXPECT_TRUE(d.detectRRAgreed);
  EXPECT_EQ(d.initRR, 520u);  // mean of the medians 500 and 540
}

TEST(BeatDetection, FewerThanThreeMergedBeatsFail) {
  CData d = detectOn({1000, 2000});
  EXPECT_FALSE(d.detectQRSModify());
  EXPECT_TRUE(d.beatInfo.empty());
}

TEST(BeatVote, ACandidateOfOneLeadAloneIsDiscarded) {
  CData d = detectOn(regularCenters(511, 9));
  addComplex(d, 0, 2011 + 250, 200);
  ASSERT_TRUE(d.detectQRSModify());
  EXPECT_EQ(d.beatInfo.size(), 9u);
}

// Three leads show a complex 200 ms after a beat; it is kept only when the next beat is missing.
TEST(BeatVote, AWeakClusterEntersOnlyBeforeALongGap) {
  for (bool gap : {true, false}) {
    std::vector<uint32_t> centers = regularCenters(511, 9);
    if (gap) centers.erase(centers.begin() + 4);
    CData d = detectOn(centers);
    for (uint32_t k = 0; k < 3; ++k) addComplex(d, beattest::recordLeadOf(k), 2011 + 100, 200);
    ASSERT_TRUE(d.detectQRSModify());
    const std::vector<uint32_t> onsets = beatOnsets(d);
    const bool weakKept = std::find(onsets.begin(), onsets.end(), 2100u) != onsets.end();
    EXPECT_EQ(weakKept, gap);
  }
}

// Regular 60 bpm with T waves 300 ms after each QRS in four leads: removed unless three leads
// show a larger slope there than at the QRS.
TEST(BeatVote, TWavesOfARegularRhythmAreRemovedUnlessStronger) {
  for (int16_t tAmplitude : {120, 300}) {
    const std::vector<uint32_t> centers = regularCenters(511, 9);
    CData d = detectOn(centers);
    for (uint32_t c : centers)
      for (uint32_t k = 0; k < 4; ++k) addComplex(d, beattest::recordLeadOf(k), c + 150, tAmplitude);
    ASSERT_TRUE(d.detectQRSModify());
    EXPECT_TRUE(d.detectRRAgreed);
    EXPECT_EQ(d.initRR, 500u);
    EXPECT_EQ(d.beatInfo.size(), tAmplitude == 120 ? 9u : 18u) << tAmplitude;
  }
}

// Without a regular rhythm a close second complex needs the leads its distance asks for.
TEST(BeatVote, InterferenceCloseAfterABeatIsRemoved) {
  std::vector<uint32_t> centers = {511, 1011, 1561, 2011, 2611, 3011, 3461, 4011};
  CData d = detectOn(centers);
  for (uint32_t k = 0; k < 4; ++k) addComplex(d, beattest::recordLeadOf(k), 2011 + 110, 120);
  ASSERT_TRUE(d.detectQRSModify());
  EXPECT_FALSE(d.detectRRAgreed);
  EXPECT_EQ(d.beatInfo.size(), centers.size());
}

}  // namespace
