// Work signals of the slow P detector: fiducial marks, QRS-T removal, low-pass and slope energy.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::zeroRecord;

// One lead with an R wave (triangle, peak 600) per beat and its first difference.
CData rWaveRecord(const std::vector<uint32_t>& onsets) {
  CData d = zeroRecord();
  d.diffData.assign(12, std::vector<int16_t>(d.lenInPoint, 0));
  for (uint32_t o : onsets) {
    for (uint32_t t = 0; t <= 40; ++t)
      d.leadData[1][o + t] = static_cast<int16_t>(30 * static_cast<int>(t <= 20 ? t : 40 - t));
    tagBEATINFO b;
    b.qrsOnset = o;
    b.qrsOffset = o + 40;
    b.tOffset = o + 160;
    d.beatInfo.push_back(b);
  }
  for (uint32_t j = 1; j < d.lenInPoint; ++j)
    d.diffData[1][j] = static_cast<int16_t>(d.leadData[1][j] - d.leadData[1][j - 1]);
  return d;
}

TEST(BeatPSignal, FiducialMarksFollowThePolarityOfTheFirstNormalBeat) {
  CData d = rWaveRecord({500, 1000, 1500, 2000});
  d.beatInfo[0].rhythmClass = 4;
  // Beat 3 has a q wave: its steepest fall (-40) comes before its steepest rise (+60), which
  // reverses the derivative order; the R peak is found from the steeper rise.
  for (uint32_t t = 0; t <= 46; ++t)
    d.leadData[1][2000 + t] = static_cast<int16_t>(t <= 3 ? -40 * static_cast<int>(t)
                                                   : t <= 15 ? -120 + 60 * static_cast<int>(t - 3)
                                                             : 600 - 20 * static_cast<int>(t - 15));
  d.beatInfo[3].qrsOffset = 2046;
  for (uint32_t j = 1990; j < 2060; ++j)
    d.diffData[1][j] = static_cast<int16_t>(d.leadData[1][j] - d.leadData[1][j - 1]);
  std::vector<uint32_t> marks;
  uint32_t pre = 0, post = 0;
  d.findSingleLeadFidMark(marks, 1, pre, post);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0], 0u);  // placeholder of a beat that is not normal
  EXPECT_EQ(marks[1], 1020u);
  EXPECT_EQ(marks[2], 1520u);
  EXPECT_EQ(marks[3], 2015u);  // still the R peak
  EXPECT_EQ(pre, 20u);          // nearest QRS offset after a mark
  EXPECT_EQ(post, 145u + 5u);   // farthest T end after a mark, plus 10 ms
  d.findSingleLeadFidMark(marks, 12, pre, post);  // no such lead: nothing done
  EXPECT_EQ(marks.size(), 4u);
}

TEST(BeatPSignal, LowPassKeepsTheLevelAndRemovesFastWaves) {
  CData d = zeroRecord();
  d.pDetDownSampled.assign(1, std::vector<int16_t>(d.lenInPoint, 1000));
  d.pDetDownSampled.push_back(std::vector<int16_t>(d.lenInPoint, 0));
  for (uint32_t j = 0; j < d.lenInPoint; ++j) d.pDetDownSampled[1][j] = static_cast<int16_t>(j % 2 ? 500 : -500);
  EXPECT_TRUE(d.cbshevFilter());
  EXPECT_NEAR(d.pDetDownSampled[0][2500], 1000, 1);
  EXPECT_NEAR(d.pDetDownSampled[1][2500], 0, 1);  // 250 Hz is far above the corner
}

TEST(BeatPSignal, SlopeEnergyNeedsARateThatIsAMultipleOf125) {
  CData d;
  ASSERT_TRUE(d.init(12, 200, 10));
  d.pDetDownSampled.assign(3, std::vector<int16_t>(d.lenInPoint, 0));
  EXPECT_FALSE(d.downSamplingAndFilter());
  CData flat = zeroRecord(250);
  flat.pDetDownSampled.assign(3, std::vector<int16_t>(flat.lenInPoint, 700));
  EXPECT_TRUE(flat.downSamplingAndFilter());
  EXPECT_EQ(flat.pDetDownSampled[0][1000], 0);  // a level has no slope
  CData none = zeroRecord();
  EXPECT_TRUE(none.downSamplingAndFilter());
}

TEST(BeatPSignal, SlopeEnergyRisesAtAStepAndHoldsTheEnds) {
  CData d = zeroRecord();
  d.pDetDownSampled.assign(1, std::vector<int16_t>(d.lenInPoint, 0));
  for (uint32_t j = 2000; j < d.lenInPoint; ++j) d.pDetDownSampled[0][j] = 400;
  tagBEATINFO first, last;
  first.qrsOnset = 1000;
  last.qrsOffset = 4000;
  d.beatInfo = {first, last};
  ASSERT_TRUE(d.downSamplingAndFilter());
  const std::vector<int16_t>& e = d.pDetDownSampled[0];
  EXPECT_GT(e[2000], 0);
  EXPECT_EQ(e[1500], 0);
  EXPECT_EQ(e[3000], 0);
  EXPECT_EQ(e[10], e[1000]);
  EXPECT_EQ(e[4999], e[4000]);
}

TEST(BeatPSignal, AVentricularBeatAndTheBeatBeforeItAreBridged) {
  CData d = rWaveRecord({500, 1000, 1500, 2000, 2500, 3000});
  for (uint32_t j = 0; j < d.lenInPoint; ++j)
    d.leadData[6][j] = d.leadData[7][j] = d.leadData[1][j] = static_cast<int16_t>(d.leadData[1][j] + (j * 37) % 50);
  d.beatInfo[0].rhythmClass = 4;
  d.beatInfo[3].rhythmClass = 2;
  d.beatInfo[5].rhythmClass = 4;
  d.pDetLeadCount = 3;
  d.pDetLeads = {1, 6, 7};
  ASSERT_TRUE(d.getPreprocessData());
  ASSERT_EQ(d.pDetData.size(), 3u);
  const std::vector<int16_t>& y = d.pDetData[0];
  // The normal beat 2 is bridged from its onset - 10 ms to the ventricular onset, and the
  // ventricular beat from its onset - 10 ms to its T end: straight lines.
  auto straight = [&](uint32_t a, uint32_t b) {
    for (uint32_t k = a + 1; k < b; ++k) {
      const double expected = y[a] + (static_cast<double>(k) - a) * (y[b] - y[a]) / (b - a);
      if (std::abs(y[k] - expected) > 1.0) return false;
    }
    return true;
  };
  EXPECT_TRUE(straight(1495, 1995));
  EXPECT_TRUE(straight(1995, 2160));
  EXPECT_TRUE(straight(0, 660));     // the first beat from point 0 to its T end
  EXPECT_TRUE(straight(2995, 4999)); // the last beat to the record end
  EXPECT_FALSE(straight(2160, 2495));
}

}  // namespace
