// Global wave marks, lead marks, intervals, heart rate, QTc and frontal axes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/AnalysisGlobals.h"
#include "tests/analysis/MeasureTestRecords.h"

namespace {

using measuretest::addBump;
using measuretest::beatAt;
using measuretest::emptyRecord;

// A record whose averaged beats are `length` zeros, global QRS onset q0, and normal beats with
// the given distances from QRS onset back to P onset (P offset 40 points later).
CEcgData withPrDistances(uint32_t q0, const std::vector<uint32_t>& toPOnset, uint32_t length = 600) {
  CEcgData d = emptyRecord();
  for (tagDMLEADINFO& record : d.leads) record.samples.assign(length, 0);
  d.qrsOnset = q0;
  uint32_t onset = 500;
  for (uint32_t distance : toPOnset) {
    tagBEATINFO beat = beatAt(onset, onset + 45);
    beat.pOnset = onset - distance;
    beat.pOffset = beat.pOnset + 40;
    beat.tOffset = onset + 190;
    d.beatInfo.push_back(beat);
    onset += 500;
  }
  return d;
}

TEST(MeasureGlobalMarks, WithoutPWavesTheMarksAreFixedDistancesBeforeTheQrs) {
  struct Case {
    uint32_t q0, pOnset, pOffset;
  };
  for (const Case& c : {Case{150, 75, 125}, Case{60, 20, 40}, Case{76, 1, 51}, Case{75, 25, 50}}) {
    CEcgData d = withPrDistances(c.q0, {80, 80, 80});
    d.pStatus = 0;
    d.locateDmAvrWavePos();
    EXPECT_EQ(d.pOnset, c.pOnset) << c.q0;
    EXPECT_EQ(d.pOffset, c.pOffset) << c.q0;
  }
}

TEST(MeasureGlobalMarks, PrMedianPrefersTheLeadingRunOfShortDistances) {
  struct Case {
    std::vector<uint32_t> distances;
    uint32_t median;
  };
  const Case cases[] = {
      {{60, 62, 64, 140, 150}, 64},  // the median is below 200 ms: kept
      {{110, 112, 150, 60, 62}, 62},  // 110 >= 100 points, the run 60, 62 holds 2 >= 5 / 3 values
      {{110, 112, 150, 160, 62}, 62},  // a run of 1 >= 5 / 3 = 1: taken
      {{62, 110, 112, 150, 160, 170, 180}, 150},  // a run of 1 < 7 / 3 = 2: not taken
      {{110, 112, 150, 160, 170}, 150},  // nothing below 200 ms
  };
  for (const Case& c : cases) {
    CEcgData d = withPrDistances(300, c.distances);
    d.pStatus = 1;
    d.locateDmAvrWavePos();
    EXPECT_EQ(d.pOnset, 300 - c.median) << testing::PrintToString(c.distances);
  }
}

TEST(MeasureGlobalMarks, QrsAndTEndAreOnsetPlusTheMedianBeatSpans) {
  CEcgData d = withPrDistances(200, {80, 80, 80});
  d.beatInfo[0].qrsOffset = d.beatInfo[0].qrsOnset + 60;
  d.beatInfo[1].tOffset = d.beatInfo[1].qrsOnset + 210;
  d.pStatus = 1;
  d.locateDmAvrWavePos();
  EXPECT_EQ(d.qrsOffset, 245u);
  EXPECT_EQ(d.tOffset, 390u);
  EXPECT_EQ(d.pOnset, 120u);
  EXPECT_EQ(d.pOffset, 160u);
}

TEST(MeasureGlobalMarks, PDistanceBeyondTheOnsetClampsToZeroAndMarksStayInsideTheBeat) {
  CEcgData d = withPrDistances(50, {80, 80, 80}, 200);
  d.pStatus = 1;
  d.locateDmAvrWavePos();
  EXPECT_EQ(d.pOnset, 0u);
  EXPECT_EQ(d.pOffset, 10u);
  // T end 190 points after the onset would lie past the 200-point beat.
  EXPECT_EQ(d.tOffset, 199u);
}

TEST(MeasureLeadMarks, GlobalMarksComeFromTheLeadsAndClampThem) {
  CEcgData d = emptyRecord();
  const uint32_t marks[12][5] = {
      {10, 40, 60, 110, 300}, {12, 42, 62, 108, 310}, {14, 44, 58, 112, 290}, {16, 46, 61, 109, 305},
      {18, 48, 63, 107, 295}, {20, 50, 64, 106, 280}, {22, 52, 65, 105, 320}, {24, 54, 66, 104, 330},
      {26, 56, 67, 103, 315}, {28, 58, 68, 102, 285}, {30, 38, 69, 101, 300}, {32, 36, 70, 100, 299}};
  for (int lead = 0; lead < 12; ++lead)
    for (int k = 0; k < 5; ++k) d.leads[lead].wavePos[k] = marks[lead][k];
  d.pStatus = 1;
  d.adjustDmAvrWavePos();
  EXPECT_EQ(d.pOnset, 14u);   // third smallest
  EXPECT_EQ(d.pOffset, 48u);  // index 6 of 36, 38, 40, 42, 44, 46, 48 ...
  EXPECT_EQ(d.qrsOnset, 58u);
  EXPECT_EQ(d.qrsOffset, 112u);
  EXPECT_EQ(d.tOffset, 300u);  // index 6 of the sorted T ends
  EXPECT_EQ(d.leads[0].wavePos[WAVEPOS_P_ONSET], 14u);
  EXPECT_EQ(d.leads[11].wavePos[WAVEPOS_P_OFFSET], 36u);
  EXPECT_EQ(d.leads[8].wavePos[WAVEPOS_P_OFFSET], 48u);
  EXPECT_EQ(d.leads[7].wavePos[WAVEPOS_T_OFFSET], 300u);

  d.pStatus = 0;
  d.adjustDmAvrWavePos();
  EXPECT_EQ(d.pOnset, 58u);
  EXPECT_EQ(d.pOffset, 58u);
}

TEST(MeasureLeadMarks, LeadSearchesFallBackToTheGlobalMarksAndKeepTheOrder) {
  CEcgData d = emptyRecord();
  for (tagDMLEADINFO& record : d.leads) record.samples.assign(500, 0);
  // Lead 1 has a QRS: a bump from 150 to 190.
  addBump(d.leads[1].samples, 150, 40, 1000);
  d.pStatus = 0;
  d.pOnset = 60, d.pOffset = 110, d.qrsOnset = 140, d.qrsOffset = 200, d.tOffset = 400;
  d.locateDmLeadWavePos();
  // A flat lead: nothing fluctuates, so the QRS marks stay; the T end search moves back across
  // the flat signal down to the QRS offset.
  const uint32_t* flat = d.leads[0].wavePos;
  EXPECT_EQ(flat[WAVEPOS_P_ONSET], 60u);
  EXPECT_EQ(flat[WAVEPOS_P_OFFSET], 110u);
  EXPECT_EQ(flat[WAVEPOS_QRS_ONSET], 140u);
  EXPECT_LE(flat[WAVEPOS_QRS_OFFSET], flat[WAVEPOS_T_OFFSET]);
  const uint32_t* qrs = d.leads[1].wavePos;
  EXPECT_GT(qrs[WAVEPOS_QRS_ONSET], 145u);
  EXPECT_LT(qrs[WAVEPOS_QRS_ONSET], 160u);
  EXPECT_GT(qrs[WAVEPOS_QRS_OFFSET], 180u);
  EXPECT_LT(qrs[WAVEPOS_QRS_OFFSET], 195u);
  for (const tagDMLEADINFO& record : d.leads)
    for (int k = 0; k + 1 < 5; ++k) EXPECT_LE(record.wavePos[k], record.wavePos[k + 1]);
}

CEcgData withMarks(uint32_t pOnset, uint32_t qrsOnset, uint32_t qrsOffset, uint32_t tOffset, int32_t pStatus) {
  CEcgData d = emptyRecord();
  d.pOnset = pOnset, d.pOffset = pOnset + 50, d.qrsOnset = qrsOnset, d.qrsOffset = qrsOffset, d.tOffset = tOffset;
  d.pStatus = pStatus;
  return d;
}

TEST(MeasureGlobalIntervals, PrQrsAndQtFollowTheMarksAndTheStatus) {
  CEcgData sinus = withMarks(100, 180, 225, 370, 1);
  sinus.avrRRInterval = 400;
  sinus.calcComplexPara();
  EXPECT_EQ(sinus.prInterval, 80u);
  EXPECT_EQ(sinus.qrsDuration, 45u);
  EXPECT_EQ(sinus.qtInterval, 190u);

  CEcgData noP = withMarks(100, 180, 225, 370, 0);
  noP.calcComplexPara();
  EXPECT_EQ(noP.prInterval, 0u);
  EXPECT_EQ(noP.pOnset, 180u);
  EXPECT_EQ(noP.pOffset, 180u);

  CEcgData fibrillation = withMarks(100, 180, 225, 370, 2);
  fibrillation.calcComplexPara();
  EXPECT_EQ(fibrillation.prInterval, 0u);
  EXPECT_EQ(fibrillation.pOnset, 100u);
}

TEST(MeasureGlobalIntervals, HeartRateAndQtcByBazettOrFridericia) {
  struct Case {
    uint8_t formula;
    uint32_t rr, qt, rate, qtc;
  };
  const Case cases[] = {
      {1, 400, 180, 75, 201},   // RR 0.8 s: 180 / 0.894427
      {0, 400, 180, 75, 193},   // 180 / 0.928318
      {1, 500, 200, 60, 200},   // RR 1 s
      {1, 0, 200, 1, 25},       // no average RR: rate 1, RR 60 s, 200 / 7.746
      {1, 30001, 200, 0, 0},    // an average RR above a minute: rate 0, no QTc
      {1, 333, 180, 90, 220},   // 60000 / 666 = 90.09: RR 0.6667 s
  };
  const AnalyParamEx saved = brennix::analysisParams();
  for (const Case& c : cases) {
    AnalyParamEx params = saved;
    params.qtcFormula = c.formula;
    SetAnalysisParamEx(&params);
    CEcgData d = withMarks(100, 180, 225, 180 + c.qt, 1);
    d.avrRRInterval = c.rr;
    d.calcComplexPara();
    EXPECT_EQ(d.heartRate, c.rate) << c.rr;
    EXPECT_EQ(d.qtcInterval, c.qtc) << c.rr << " formula " << int{c.formula};
  }
  SetAnalysisParamEx(&saved);
}

TEST(MeasureAxis, AngleFromNetLeadIAndAvfAmplitudes) {
  CData d;
  struct Case {
    int a, b, degrees;
  };
  for (const Case& c : {Case{800, 0, 0}, Case{0, -500, -90}, Case{-300, 300, 131}, Case{0, 400, 90},
                        Case{300, 300, 49}, Case{300, -300, -49}, Case{-300, -300, 229}, Case{-5, 0, 0}}) {
    EXPECT_EQ(d.getAngleModify(c.a, c.b), c.degrees) << c.a << ", " << c.b;
  }
}

TEST(MeasureAxis, AngleOfAVectorInEveryQuadrant) {
  CData d;
  struct Case {
    double x, y;
    int degrees;
  };
  // The fixed pi of 3.14159265358979 is a little short: 135 degrees in the left half-plane
  // truncates to 134.
  for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 90}, Case{0, -1, -90}, Case{-1, 0, -180}, Case{-1, 1, 134},
                        Case{-1, -1, -134}, Case{1, 1, 45}, Case{0, 0, 0}, Case{1e-17, 0, 0}}) {
    EXPECT_EQ(d.getAngleFromPos(c.x, c.y), c.degrees) << c.x << ", " << c.y;
  }
}

TEST(MeasureAxis, QrsAxisFromTheWaveAmplitudesOfLeadsIAndAvf) {
  CEcgData d = withMarks(100, 180, 225, 370, 1);
  d.axisEnabled = true;
  d.leads[0].qrs.r.amplitude = 200;
  d.leads[0].qrs.s.amplitude = -500;  // net -300
  d.leads[5].qrs.r.amplitude = 300;
  EXPECT_EQ(d.calcAxis(1), 131);
}

// Averaged beats of leads I and III for a dipole at `degrees` in the frontal plane: a P bump
// over 100..150 and a T bump over 300..400, magnitudes 100 and 300.
CEcgData dipoleRecord(double pDegrees, double tDegrees, int32_t pStatus) {
  CEcgData d = withMarks(100, 200, 250, 400, pStatus);
  for (tagDMLEADINFO& record : d.leads) record.samples.assign(500, 0);
  auto project = [](double degrees, double angleOfLead) { return std::cos((degrees - angleOfLead) * std::numbers::pi / 180.0); };
  const double leadIP = project(pDegrees, 0), leadIIIP = project(pDegrees, 120);
  const double leadIT = project(tDegrees, 0), leadIIIT = project(tDegrees, 120);
  addBump(d.leads[0].samples, 100, 50, 1000 * leadIP);
  addBump(d.leads[2].samples, 100, 50, 1000 * leadIIIP);
  addBump(d.leads[0].samples, 300, 100, 3000 * leadIT);
  addBump(d.leads[2].samples, 300, 100, 3000 * leadIIIT);
  d.pOnset = 100, d.pOffset = 150;
  return d;
}

TEST(MeasureAxis, PAndTAxesOfAKnownDipole) {
  for (double degrees : {60.0, -30.0, 120.0, 0.0, 170.0}) {
    CEcgData d = dipoleRecord(degrees, degrees - 20, 1);
    EXPECT_NEAR(d.calcAxis(0), degrees, 1.0);
    EXPECT_NEAR(d.calcAxis(2), degrees - 20, 1.0);
  }
}

TEST(MeasureAxis, DisabledAxesAreZeroAndPAxisNeedsPWaves) {
  CEcgData off = dipoleRecord(60, 40, 1);
  off.axisEnabled = false;
  off.leads[0].qrs.r.amplitude = 900;
  off.calcComplexPara();
  EXPECT_EQ(off.pAxis, 0);
  EXPECT_EQ(off.qrsAxis, 0);
  EXPECT_EQ(off.tAxis, 0);

  CEcgData fibrillation = dipoleRecord(60, 40, 2);
  fibrillation.axisEnabled = true;
  fibrillation.leads[0].qrs.r.amplitude = 900;
  fibrillation.leads[5].qrs.r.amplitude = 900;
  fibrillation.calcComplexPara();
  EXPECT_EQ(fibrillation.pAxis, 0);
  EXPECT_EQ(fibrillation.calcAxis(0), 0);
  EXPECT_EQ(fibrillation.qrsAxis, 49);  // atan(2 / sqrt(3))
  EXPECT_NEAR(fibrillation.tAxis, 40, 1);
}

TEST(MeasureAxis, TooFewLeadRecordsGiveNoAxis) {
  CEcgData d = dipoleRecord(60, 40, 1);
  d.leads.resize(5);
  for (int kind : {0, 1, 2}) EXPECT_EQ(d.calcAxis(kind), 0);
}

}  // namespace
