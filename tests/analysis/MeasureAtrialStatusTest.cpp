// P/atrial and AV-conduction status from hand-made beat lists and P-wave positions.
#include <gtest/gtest.h>

#include <vector>

#include "tests/analysis/MeasureTestRecords.h"

namespace {

using measuretest::beatAt;
using measuretest::emptyRecord;

TEST(MeasureAtrialFibrillation, RrSpreadAboveSevenPercentOfTheMeanIsFibrillation) {
  struct Case {
    uint32_t deviation, average;
    bool fibrillation;
  };
  for (const Case& c : {Case{30, 400, true}, Case{28, 400, false}, Case{0, 400, false}, Case{5, 0, false}}) {
    CEcgData d = emptyRecord();
    d.rrDeviation = c.deviation;
    d.avrRRInterval = c.average;
    d.pStatus = 9;
    EXPECT_EQ(d.detectAtriaFibrillation(), c.fibrillation) << c.deviation << "/" << c.average;
    EXPECT_EQ(d.pStatus, c.fibrillation ? 2 : 9);
  }
}

TEST(MeasureAtrialFlutter, NeverSetsAStatus) {
  CEcgData d = emptyRecord();
  d.pStatus = 9;
  EXPECT_FALSE(d.detectAtriaFlutter());
  EXPECT_EQ(d.pStatus, 9);
}

CEcgData withPrIntervals(const std::vector<uint32_t>& prs, int32_t otherClassPr = -1) {
  CEcgData d = emptyRecord();
  uint32_t onset = 400;
  for (uint32_t pr : prs) {
    tagBEATINFO beat = beatAt(onset, onset + 45);
    beat.pOnset = onset - pr;
    d.beatInfo.push_back(beat);
    onset += 450;
  }
  if (otherClassPr >= 0) {
    tagBEATINFO ectopic = beatAt(onset, onset + 70, 2);
    ectopic.pOnset = onset - static_cast<uint32_t>(otherClassPr);
    d.beatInfo.push_back(ectopic);
  }
  return d;
}

TEST(MeasureConstantPr, ScoresDeviationsFromTheMedianWithACap) {
  struct Case {
    std::vector<uint32_t> prs;
    bool constant;
  };
  const Case cases[] = {
      // m = 84, S = 38, k = 1: 7 / 30 + 1 / 5 = 0.43.
      {{80, 82, 84, 86, 200}, true},
      // m = 100, S = 100, k = 2: 20 / 30 + 2 / 5 = 1.07.
      {{60, 100, 140, 90, 130}, false},
      // A median of 25 points (50 ms) is not above the lower limit; 26 is.
      {{25, 25, 25}, false},
      {{26, 26, 26}, true},
      // 175 points (350 ms) is not below the upper limit.
      {{175, 175, 175}, false},
      {{174, 174, 174}, true},
  };
  for (const Case& c : cases) {
    CEcgData d = withPrIntervals(c.prs);
    EXPECT_EQ(d.detectConstantP(), c.constant) << testing::PrintToString(c.prs);
    EXPECT_EQ(d.pStatus, c.constant ? 1 : 0);
  }
}

TEST(MeasureConstantPr, OnlyNormalBeatsCountAndNoneMeansNoDecision) {
  // The ectopic beat's PR of 400 points would break the constancy if it counted.
  CEcgData d = withPrIntervals({80, 80, 80}, 400);
  EXPECT_TRUE(d.detectConstantP());

  CEcgData none = emptyRecord();
  none.beatInfo.push_back(beatAt(400, 450, 2));
  EXPECT_FALSE(none.detectConstantP());
}

TEST(MeasureConstantPr, BeatWithoutPOnsetGivesItsWholeOnsetAndIsRejected) {
  CEcgData d = emptyRecord();
  for (uint32_t onset : {400u, 850u, 1300u}) d.beatInfo.push_back(beatAt(onset, onset + 45));
  EXPECT_FALSE(d.detectConstantP());
}

// Beats on every `every`-th P wave of a regular P rhythm (PP points), PR points after it.
CEcgData conductedEvery(uint32_t pp, uint32_t every, uint32_t pr, uint32_t seconds = 10) {
  CEcgData d = emptyRecord(seconds);
  const uint32_t length = 500 * seconds;
  uint32_t index = 0;
  for (uint32_t p = 100; p + pr + 200 < length; p += pp, ++index) {
    d.pWavePos.push_back(p);
    if (index % every == 0) {
      tagBEATINFO beat = beatAt(p + pr, p + pr + 45);
      beat.pOnset = p;
      d.beatInfo.push_back(beat);
    }
  }
  d.pTemplateBeats = static_cast<uint32_t>(d.beatInfo.size());
  return d;
}

TEST(MeasureAvConduction, TwoToOneConductionWithConstantPrIsState4ElseThirdDegree) {
  CEcgData constantPr = conductedEvery(250, 2, 100);
  constantPr.rrConstant = true;
  constantPr.prConstant = true;
  EXPECT_TRUE(constantPr.detectAVBlock());
  EXPECT_EQ(constantPr.pStatus, 4);

  CEcgData uncoupled = conductedEvery(250, 2, 100);
  uncoupled.rrConstant = true;
  uncoupled.prConstant = false;
  EXPECT_TRUE(uncoupled.detectAVBlock());
  EXPECT_EQ(uncoupled.pStatus, 7);
}

TEST(MeasureAvConduction, FewBeatsFastVentriclesOrFewPWavesDecideNothing) {
  CEcgData two = conductedEvery(250, 2, 100);
  two.beatInfo.resize(2);
  two.rrConstant = two.prConstant = true;
  EXPECT_FALSE(two.detectAVBlock());

  // RR 187 points at 500 per second: 160 per minute.
  CEcgData fast = conductedEvery(187, 1, 60);
  fast.rrConstant = true;
  EXPECT_FALSE(fast.detectAVBlock());
  EXPECT_EQ(fast.pStatus, 0);

  CEcgData fewP = conductedEvery(250, 2, 100);
  fewP.rrConstant = fewP.prConstant = true;
  fewP.pTemplateBeats = 2 * static_cast<uint32_t>(fewP.pWavePos.size()) + 2;
  EXPECT_FALSE(fewP.detectAVBlock());

  CEcgData noP = conductedEvery(250, 2, 100);
  noP.rrConstant = noP.prConstant = true;
  noP.pWavePos.resize(1);
  EXPECT_FALSE(noP.detectAVBlock());
}

TEST(MeasureAvConduction, CoincidingBeatsGiveNoRateAndNoDecision) {
  CEcgData d = conductedEvery(250, 2, 100);
  d.rrConstant = d.prConstant = true;
  for (tagBEATINFO& beat : d.beatInfo) beat.qrsOnset = 1000;
  EXPECT_FALSE(d.detectAVBlock());
  EXPECT_EQ(d.pStatus, 0);
}

TEST(MeasureAvConduction, OneToOneConductionIsNoAvState) {
  CEcgData d = conductedEvery(400, 1, 80);
  d.rrConstant = d.prConstant = true;
  EXPECT_FALSE(d.detectAVBlock());
  EXPECT_EQ(d.pStatus, 0);
}

// Regular P waves every 400 points; P waves with index % cycle == cycle - 1 are blocked; PR
// grows by `prStep` over a cycle (0: constant PR, a Mobitz II pattern; else Wenckebach).
CEcgData blockedEveryCycle(uint32_t cycle, uint32_t prStep, uint32_t seconds, uint32_t blockedCount) {
  CEcgData d = emptyRecord(seconds);
  const uint32_t length = 500 * seconds;
  uint32_t blocked = 0;
  uint32_t index = 0;
  for (uint32_t p = 300; p + 400 < length; p += 400, ++index) {
    d.pWavePos.push_back(p);
    const uint32_t inCycle = index % cycle;
    if (inCycle == cycle - 1 && blocked < blockedCount) {
      ++blocked;
      continue;
    }
    const uint32_t pr = 60 + prStep * (inCycle == cycle - 1 ? 0 : inCycle);
    tagBEATINFO beat = beatAt(p + pr, p + pr + 45);
    beat.pOnset = p;
    d.beatInfo.push_back(beat);
  }
  d.pTemplateBeats = static_cast<uint32_t>(d.beatInfo.size());
  return d;
}

TEST(MeasureAvConduction, PausesAfterBlockedPWithConstantPrNeedOneEventPerTenSeconds) {
  struct Case {
    uint32_t seconds, blocked;
    bool state6;
  };
  for (const Case& c : {Case{10, 1, true}, Case{30, 3, true}, Case{30, 2, false}, Case{9, 2, false}}) {
    CEcgData d = blockedEveryCycle(5, 0, c.seconds, c.blocked);
    d.prConstant = true;
    d.rrConstant = false;
    EXPECT_EQ(d.detectAVBlock(), c.state6) << c.seconds << " s, " << c.blocked << " blocked";
    EXPECT_EQ(d.pStatus, c.state6 ? 6 : 0);
  }
}

TEST(MeasureAvConduction, LengtheningPrBeforeAPauseIsState5) {
  CEcgData d = blockedEveryCycle(4, 30, 10, 10);
  d.prConstant = false;
  d.rrConstant = false;
  EXPECT_TRUE(d.detectAVBlock());
  EXPECT_EQ(d.pStatus, 5);

  // The same pauses with constant PR are not a lengthening PR.
  CEcgData constant = blockedEveryCycle(4, 0, 10, 10);
  constant.prConstant = false;
  constant.rrConstant = false;
  EXPECT_FALSE(constant.detectAVBlock());
}

}  // namespace
