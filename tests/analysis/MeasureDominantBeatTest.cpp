// Fiducial points, the median averaged beat and caller-supplied averaged beats.
#include <gtest/gtest.h>

#include <vector>

#include "tests/analysis/MeasureTestRecords.h"

namespace {

using measuretest::beatAt;
using measuretest::emptyRecord;

// Normal beats with the given fiducial-to-onset distances, 1000 points apart, each with the
// P onset `toP` before and the T end `toT` after its fiducial point. Every lead of beat b holds
// the value level[b] around it.
CEcgData beatsWithWidths(const std::vector<uint32_t>& widths, uint32_t toP, uint32_t toT,
                         const std::vector<int16_t>& level) {
  CEcgData d = emptyRecord();
  for (size_t b = 0; b < widths.size(); ++b) {
    const uint32_t fid = 1000 + 1000 * static_cast<uint32_t>(b);
    tagBEATINFO beat = beatAt(fid - widths[b], fid + 40);
    beat.fidMark = fid;
    beat.pOnset = fid - toP;
    beat.tOffset = fid + toT;
    d.beatInfo.push_back(beat);
    for (auto& lead : d.leadData)
      for (uint32_t p = fid - 500; p < fid + 500; ++p) lead[p] = level[b];
  }
  return d;
}

TEST(MeasureDominantBeat, WindowFollowsTheMedianWidthAndThePToTExtent) {
  // m = 22; pre = min(150 + 22, 110 + 100) = 172; post = min(500 - 22, 300 + 50) = 350.
  CEcgData d = beatsWithWidths({20, 30, 22}, 110, 300, {10, 30, 20});
  ASSERT_TRUE(d.generateDMDataModify(true));
  EXPECT_EQ(d.qrsOnset, 172u - 22u);
  for (const tagDMLEADINFO& record : d.leads) {
    ASSERT_EQ(record.samples.size(), 172u + 350u);
    EXPECT_EQ(record.samples.front(), 20);  // median of 10, 30, 20
    EXPECT_EQ(record.samples.back(), 20);
  }
  // The fiducial points were kept.
  EXPECT_EQ(d.beatInfo[0].fidMark, 1000u);
}

TEST(MeasureDominantBeat, PreAndPostAreCappedByTheFixedSpans) {
  // A far P onset and a far T end: pre = 150 + 22, post = 500 - 22.
  CEcgData d = beatsWithWidths({20, 30, 22}, 400, 480, {1, 1, 1});
  ASSERT_TRUE(d.generateDMDataModify(true));
  EXPECT_EQ(d.leads[0].samples.size(), 172u + 478u);
}

TEST(MeasureDominantBeat, EvenCountTakesTheUpperMiddleValueAndOnlyNormalBeatsCount) {
  CEcgData d = beatsWithWidths({20, 20, 20}, 100, 200, {10, 40, 90});
  d.beatInfo[2].rhythmClass = 2;
  ASSERT_TRUE(d.generateDMDataModify(true));
  EXPECT_EQ(d.leads[5].samples[0], 40);
}

TEST(MeasureDominantBeat, BeatNearTheRecordStartOnlyFillsTheOffsetsItReaches) {
  // Beat 0 at fiducial 100 has no samples before offset -100; those points come from beat 1.
  CEcgData d = emptyRecord();
  for (uint32_t fid : {100u, 1500u}) {
    tagBEATINFO beat = beatAt(fid - 20, fid + 40);
    beat.fidMark = fid;
    beat.pOnset = fid - 100;
    beat.tOffset = fid + 200;
    d.beatInfo.push_back(beat);
  }
  for (uint32_t p = 0; p < 700; ++p) d.leadData[0][p] = 7;
  for (uint32_t p = 1000; p < 2000; ++p) d.leadData[0][p] = 9;
  ASSERT_TRUE(d.generateDMDataModify(true));
  const std::vector<int16_t>& beat = d.leads[0].samples;
  const uint32_t pre = 170;  // min(150 + 20, 100 + 100)
  ASSERT_EQ(beat.size(), pre + 250u);
  EXPECT_EQ(beat[pre - 101], 9);  // offset -101: beat 1 alone
  EXPECT_EQ(beat[pre - 100], 9);  // offset -100: both, upper middle of {7, 9}
  EXPECT_EQ(beat[pre + 100], 9);
}

TEST(MeasureDominantBeat, NoNormalBeatWithAPositiveWidthFormsNoBeat) {
  CEcgData zeroWidths = beatsWithWidths({0, 0, 0}, 100, 200, {1, 1, 1});
  EXPECT_FALSE(zeroWidths.generateDMDataModify(true));

  CEcgData noNormal = beatsWithWidths({20, 20, 20}, 100, 200, {1, 1, 1});
  for (tagBEATINFO& beat : noNormal.beatInfo) beat.rhythmClass = 4;
  EXPECT_FALSE(noNormal.generateDMDataModify(true));
}

// Detection copies for findFidMark: lead k's peak of beat b at peaks[k][b], a maximum when
// up[k][b], else a minimum; a zero entry of `up` makes neither (a slope).
CEcgData withDetectionPeaks(const std::vector<std::vector<uint32_t>>& peaks, const std::vector<std::vector<int>>& kind) {
  CEcgData d = emptyRecord();
  d.detectData.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  d.detectCandidates.assign(8, {});
  for (size_t b = 0; b < peaks[0].size(); ++b) d.beatInfo.push_back(beatAt(peaks[0][b] - 10, peaks[0][b] + 30));
  for (size_t k = 0; k < peaks.size(); ++k) {
    for (size_t b = 0; b < peaks[k].size(); ++b) {
      const uint32_t p = peaks[k][b];
      d.detectCandidates[k].push_back(p);
      std::vector<int16_t>& x = d.detectData[k];
      if (kind[k][b] > 0) {
        x[p - 1] = 50, x[p] = 100, x[p + 1] = 50;
      } else if (kind[k][b] < 0) {
        x[p - 1] = -50, x[p] = -100, x[p + 1] = -50;
      } else {
        x[p - 1] = -50, x[p] = 0, x[p + 1] = 50;
      }
    }
  }
  return d;
}

TEST(MeasureFiducialMark, FirstLeadWithPeaksOfOneKindGivesEveryBeatsMark) {
  CEcgData d = withDetectionPeaks({{1000, 2000, 3000}, {1004, 2004, 3004}},
                                  {{1, 1, -1}, {-1, -1, -1}});
  d.beatInfo[1].rhythmClass = 2;  // not normal, but still gets the lead's peak
  d.detectData[1][2004] = 500;    // the ectopic beat's peak kind is not looked at
  d.findFidMark();
  EXPECT_EQ(d.beatInfo[0].fidMark, 1004u);
  EXPECT_EQ(d.beatInfo[1].fidMark, 2004u);
  EXPECT_EQ(d.beatInfo[2].fidMark, 3004u);
}

TEST(MeasureFiducialMark, LeadThatDetectionFoundUnusableIsSkipped) {
  CEcgData d = withDetectionPeaks({{995, 1995, 2995}, {1004, 2004, 3004}}, {{1, 1, 1}, {-1, -1, -1}});
  d.detectThresholds = {-1, 500, 500, 500, 500, 500, 500, 500};
  d.findFidMark();
  EXPECT_EQ(d.beatInfo[0].fidMark, 1004u);
}

TEST(MeasureFiducialMark, WithoutAConsistentLeadTheOnsetIsTheMarkAndNoBeatForms) {
  CEcgData d = withDetectionPeaks({{1000, 2000, 3000}, {1004, 2004, 3004}}, {{1, -1, 1}, {0, 0, 0}});
  ASSERT_FALSE(d.generateDMDataModify(false));
  for (const tagBEATINFO& beat : d.beatInfo) EXPECT_EQ(beat.fidMark, beat.qrsOnset);
}

TEST(MeasureSetDMData, LeadZeroKeepsTheMarkersInThePacemakerChannelOnly) {
  CEcgData d = emptyRecord();
  const std::vector<int16_t> beat = {5, 0x7FFF, 7, 8, 0x7FFF, 0x7FFF};
  d.setDMData(0, beat);
  EXPECT_EQ(d.paceData, beat);
  EXPECT_EQ(d.leads[0].samples, (std::vector<int16_t>{5, 5, 7, 8, 8, 8}));
  EXPECT_TRUE(d.hasPacemaker);

  // Another lead leaves the pacemaker channel alone.
  CEcgData other = emptyRecord();
  other.setDMData(3, {1, 2, 3});
  EXPECT_EQ(other.leads[3].samples, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(other.paceData.size(), other.lenInPoint);
  EXPECT_FALSE(other.hasPacemaker);
}

TEST(MeasureSetDMData, LeadingMarkerTakesTheFirstMeasuredValueAndMissingLeadIsIgnored) {
  CEcgData d = emptyRecord();
  d.setDMData(1, {0x7FFF, 0x7FFF, 12, 13});
  EXPECT_EQ(d.leads[1].samples, (std::vector<int16_t>{12, 12, 12, 13}));
  d.setDMData(1, {0x7FFF});
  EXPECT_EQ(d.leads[1].samples, (std::vector<int16_t>{0}));

  const CEcgData before = d;
  d.setDMData(12, {1, 2});
  EXPECT_TRUE(d.leads == before.leads);
}

TEST(MeasureSetLeadCount, ResizesTheRecordsAndClearsThePacemakerFlag) {
  CEcgData d = emptyRecord();
  d.leads[0].samples = {1, 2};
  d.hasPacemaker = true;
  d.setLeadCount(14);
  ASSERT_EQ(d.leads.size(), 14u);
  EXPECT_EQ(d.leads[0].samples, (std::vector<int16_t>{1, 2}));
  EXPECT_TRUE(d.leads[13] == tagDMLEADINFO{});
  EXPECT_FALSE(d.hasPacemaker);
}

}  // namespace
