// P-wave stages: whether the slow detector runs, the P leads, the hump finder, the P template
// match, the merging of the leads into confirmed P waves and P waves on T waves.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::zeroRecord;

void setBeats(CData& d, const std::vector<uint32_t>& onsets, const std::vector<uint32_t>& pr) {
  d.beatInfo.clear();
  for (size_t i = 0; i < onsets.size(); ++i) {
    tagBEATINFO b;
    b.qrsOnset = onsets[i];
    b.qrsOffset = onsets[i] + 40;
    b.tOffset = onsets[i] + 150;
    b.pOnset = onsets[i] - pr[i];
    b.pOffset = b.pOnset + 40;
    d.beatInfo.push_back(b);
  }
}

TEST(BeatSlowPDetector, FourRRGroupsKeepItOff) {
  // Sorted RR 400, 410, 450, 500: groups opened by 400, 450 and 500 (50 ms = 25 points).
  CData d = zeroRecord();
  d.avrRRInterval = 440;
  d.rrDeviation = 0;
  setBeats(d, {1000, 1400, 1810, 2260, 2760}, {50, 100, 150, 200, 80});  // variable PR
  EXPECT_TRUE(d.isSVBlockDetect());
  EXPECT_FALSE(d.prConstant);
  setBeats(d, {1000, 1400, 1810, 2260, 2760, 3310}, {50, 100, 150, 200, 80, 60});  // and 550
  EXPECT_FALSE(d.isSVBlockDetect());
}

TEST(BeatSlowPDetector, ConstantPrAndRrRunItOnlyUpTo70PerMinute) {
  for (uint32_t rr : {416u, 428u}) {  // 72 and 70 per minute at 500/s
    CData d = zeroRecord();
    std::vector<uint32_t> onsets;
    for (int i = 0; i < 8; ++i) onsets.push_back(400 + rr * i);
    setBeats(d, onsets, std::vector<uint32_t>(8, 80));
    d.avrRRInterval = rr;
    EXPECT_EQ(d.isSVBlockDetect(), rr == 428u) << rr;
    EXPECT_TRUE(d.prConstant);
    EXPECT_TRUE(d.rrConstant);
    setBeats(d, onsets, {50, 120, 60, 110, 40, 130, 70, 100});  // variable PR: any rate
    EXPECT_TRUE(d.isSVBlockDetect());
  }
}

TEST(BeatSlowPDetector, AVentricularBeatOrTooFewBeatsKeepItOff) {
  CData d = zeroRecord();
  setBeats(d, {400, 800}, {80, 80});
  EXPECT_FALSE(d.isSVBlockDetect());
  setBeats(d, {400, 800, 1200, 1600}, {80, 80, 80, 80});
  d.beatInfo[2].rhythmClass = 2;
  EXPECT_FALSE(d.isSVBlockDetect());
}

TEST(BeatPrConstant, SpreadCloseValuesAndDeviation) {
  CData d = zeroRecord();
  setBeats(d, {400, 800}, {80, 80});
  EXPECT_EQ(d.isPRConstant(), 0);
  setBeats(d, {400, 800, 1200, 1600}, {80, 85, 90, 82});
  EXPECT_EQ(d.isPRConstant(), 1);
  setBeats(d, {400, 800, 1200, 1600, 2000}, {80, 80, 81, 150, 40});  // 3 of 5 within 10 % of 80
  EXPECT_EQ(d.isPRConstant(), 1);
  setBeats(d, {400, 800, 1200, 1600, 2000}, {50, 100, 150, 200, 80});
  EXPECT_EQ(d.isPRConstant(), -1);
}

TEST(BeatPLeads, ChoiceAndSmoothingOfNoisyLeads) {
  struct Case {
    std::vector<uint32_t> noisy;
    std::vector<uint32_t> leads;
    std::vector<uint32_t> smoothed;
  };
  const Case cases[] = {
      {{}, {1, 6, 7}, {}},
      {{1}, {0, 6, 7}, {}},
      {{0, 1}, {1, 6, 7}, {1}},
      {{6, 7, 8, 9, 10}, {1, 11, 6}, {}},  // V1 is added after V6: never met, left unsmoothed
      {{7, 8, 9, 10, 11}, {1, 6, 7}, {7}},
  };
  for (const Case& c : cases) {
    CData d = zeroRecord();
    for (uint32_t lead = 0; lead < 12; ++lead) d.leadData[lead][100] = 630;
    d.leadNoisy.assign(12, false);
    for (uint32_t lead : c.noisy) d.leadNoisy[lead] = true;
    ASSERT_TRUE(d.getLeadForPDet());
    EXPECT_EQ(d.pDetLeadCount, 3u);
    EXPECT_EQ(d.pDetLeads, c.leads);
    EXPECT_EQ(d.pDetSmoothed, !c.smoothed.empty() || (c.noisy.size() == 5 && c.noisy[0] == 6));
    for (uint32_t lead = 0; lead < 12; ++lead) {
      const bool smoothed = std::find(c.smoothed.begin(), c.smoothed.end(), lead) != c.smoothed.end();
      EXPECT_EQ(d.leadData[lead][100], smoothed ? 70 : 630) << lead;
      if (smoothed) {
        EXPECT_EQ(d.pDetSavedLeads[lead][100], 630);
      }
    }
  }
  CData eight;
  eight.init(8, 500, 10);
  EXPECT_FALSE(eight.getLeadForPDet());
}

// A smooth bump of the given height centred at `at`, 20 points wide on each side.
void addBump(std::vector<int16_t>& x, int at, double height, int halfWidth = 20) {
  for (int t = -halfWidth; t <= halfWidth; ++t)
    x[at + t] = static_cast<int16_t>(x[at + t] + std::lround(height * 0.5 * (1 + std::cos(M_PI * t / halfWidth))));
}

TEST(BeatPHumps, OneSmoothWaveOrTwoHumpsOfANotchedWave) {
  CData d = zeroRecord();
  std::vector<int16_t> x(400, 0);
  addBump(x, 200, 150);
  std::vector<uint32_t> humps;
  ASSERT_TRUE(d.findPWavePeaks(x, 150, 260, true, humps));
  EXPECT_EQ(humps, (std::vector<uint32_t>{200}));
  std::vector<int16_t> notched(400, 0);
  addBump(notched, 180, 200, 15);
  addBump(notched, 215, 200, 15);  // the dip between them falls far below half of each hump
  ASSERT_TRUE(d.findPWavePeaks(notched, 150, 260, true, humps));
  EXPECT_EQ(humps, (std::vector<uint32_t>{180, 215}));
  std::vector<int16_t> negative(400, 0);
  addBump(negative, 200, -150);
  ASSERT_TRUE(d.findPWavePeaks(negative, 150, 260, false, humps));
  EXPECT_EQ(humps, (std::vector<uint32_t>{200}));
  EXPECT_FALSE(d.findPWavePeaks(x, 260, 150, true, humps));
  EXPECT_FALSE(d.findPWavePeaks(x, 150, 400, true, humps));
}

TEST(BeatPTemplate, CorrelationAndFiducialPoint) {
  CData d = zeroRecord();
  double r = -1;
  d.calcCorrelation({1, 2, 3}, {2, 4, 6}, r);
  EXPECT_DOUBLE_EQ(r, 1.0);
  d.calcCorrelation({1, 2, 3}, {6, 4, 2}, r);
  EXPECT_DOUBLE_EQ(r, 0.0);
  d.calcCorrelation({1, 2, 3}, {2, 4}, r);
  EXPECT_EQ(r, 0.0);
  d.calcCorrelation({1, 1, 1}, {2, 4, 6}, r);
  EXPECT_TRUE(std::isnan(r));  // no spread: never a match
  std::vector<int16_t> x(100, 10);
  x[50] = -40;
  x[60] = 55;
  int fid = 0;
  ASSERT_TRUE(d.getPWaveFidmark(x, 40, 70, fid));
  EXPECT_EQ(fid, 50);  // |-40 - 10| = 50 beats |55 - 10| = 45
  EXPECT_FALSE(d.getPWaveFidmark(x, 70, 40, fid));
  EXPECT_FALSE(d.getPWaveFidmark(x, 40, 100, fid));
}

// Three P leads whose signals hold the template bump at given positions.
CData pLeadsRecord(const std::vector<std::vector<int>>& positions) {
  CData d = zeroRecord();
  d.pDetLeadCount = 3;
  d.pDetLeads = {1, 6, 7};
  d.pDetData.assign(3, std::vector<int16_t>(d.lenInPoint, 0));
  d.pTemplate.assign(3, {});
  std::vector<int16_t> bump(41, 0);
  addBump(bump, 20, 150);
  for (uint32_t c = 0; c < 3; ++c) {
    d.pTemplate[c].assign(bump.begin(), bump.begin() + 40);
    for (int p : positions[c]) {
      addBump(d.pDetData[c], p, 150);
      addBump(d.leadData[d.pDetLeads[c]], p, 150);
    }
  }
  d.pCandidates.assign(3, {});
  for (uint32_t c = 0; c < 3; ++c)
    for (int p : positions[c]) d.pCandidates[c].push_back({100, p + 3});
  d.pTemplateBeats = 100;  // more beats than candidates: every lead goes through gap filling
  return d;
}

TEST(BeatPWavePositions, WavesSeenByOneLeadOnlyDisappear) {
  CData d = pLeadsRecord({{1000, 2000, 3000}, {1010, 2005, 4800}, {}});
  ASSERT_TRUE(d.getPWavePos());
  EXPECT_EQ(d.pWavePos, (std::vector<uint32_t>{1000, 2000}));  // 3000 and the last, 4800, alone
  EXPECT_EQ(d.pCandidates[0].size(), 3u);
  EXPECT_EQ(d.pCandidates[0][1].pos, 2000);  // moved to the matched hump, peak cleared
  EXPECT_EQ(d.pCandidates[0][1].peak, 0);
}

TEST(BeatPWavePositions, GapFillingInsertsAMissedWaveOfARegularSequence) {
  // Lead 0 lists P waves every 400 points but one (at 2200) was not a candidate.
  CData d = pLeadsRecord({{1000, 1400, 1800, 2600, 3000}, {1000, 1400, 1800, 2200, 2600, 3000}, {}});
  addBump(d.pDetData[0], 2200, 150);
  addBump(d.leadData[1], 2200, 150);
  ASSERT_TRUE(d.getPWavePos());
  ASSERT_EQ(d.pCandidates[0].size(), 6u);
  EXPECT_EQ(d.pCandidates[0][3].pos, 2200);
  EXPECT_EQ(d.pWavePos, (std::vector<uint32_t>{1000, 1400, 1800, 2200, 2600, 3000}));
}

TEST(BeatPWavePositions, APOnATWaveGoesOnlyWithVariableRhythm) {
  for (bool rrConstant : {false, true}) {
    CData d = zeroRecord();
    setBeats(d, {500, 1000, 1400, 1900}, {80, 80, 80, 80});  // RR 500 500 400 500: mean 475
    d.rrConstant = rrConstant;
    d.pWavePos = {1050, 1300, 1600};  // 1050 lies on the T of beat 1 (1040 .. 1150)
    d.deletePOnT();
    EXPECT_EQ(d.pWavePos.size(), rrConstant ? 3u : 2u);
    int next = -1;
    bool onT = false;
    EXPECT_TRUE(d.getPWBelongsToQRS(1050, next, onT));
    EXPECT_TRUE(onT);
    EXPECT_EQ(next, 2);
    EXPECT_TRUE(d.getPWBelongsToQRS(1300, next, onT));
    EXPECT_FALSE(onT);
  }
}

}  // namespace
