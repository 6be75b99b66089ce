// Per-lead waves of an averaged beat: P parts, QRS waves and label, area, ST levels, T
// amplitudes and prominence, delta wave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/analysis/MeasureTestRecords.h"

namespace {

using measuretest::addBump;
using measuretest::addTriangle;
using measuretest::emptyRecord;

// A record whose lead-0 averaged beat is `length` zeros; the global QRS marks are q0 and q1.
CEcgData flatBeat(uint32_t q0, uint32_t q1, uint32_t length = 400) {
  CEcgData d = emptyRecord();
  for (tagDMLEADINFO& record : d.leads) record.samples.assign(length, 0);
  d.qrsOnset = q0;
  d.qrsOffset = q1;
  return d;
}

struct Deflection {
  uint32_t width;
  int amplitude;
};

// Triangles one after another from the global QRS onset; the QRS offset is where they end.
CEcgData qrsOf(const std::vector<Deflection>& deflections) {
  uint32_t end = 100;
  for (const Deflection& d : deflections) end += d.width;
  CEcgData d = flatBeat(100, end);
  uint32_t from = 100;
  for (const Deflection& part : deflections) {
    addTriangle(d.leads[0].samples, from, part.width, part.amplitude);
    from += part.width;
  }
  d.analysisDmBeatQRS(0);
  return d;
}

TEST(MeasureQrsWaves, LabelsNameTheWavesWithCapitalsFrom500) {
  struct Case {
    std::vector<Deflection> deflections;
    std::string label;
  };
  const Case cases[] = {
      {{{40, -600}}, "QS"},
      {{{40, -400}}, "qs"},
      {{{40, 500}}, "R"},
      {{{20, 300}, {20, -700}}, "rS"},
      {{{20, -100}, {30, 1200}, {20, -300}, {20, 200}}, "qRsr'"},
      {{{20, -600}, {30, 1200}, {20, -700}, {20, 600}, {20, -550}}, "QRSR'S'"},
      {{{20, 1200}, {20, -700}, {20, 600}, {20, -100}}, "RSR's'"},
  };
  for (const Case& c : cases) {
    CEcgData d = qrsOf(c.deflections);
    EXPECT_STREQ(d.leads[0].qrs.label, c.label.c_str());
  }
}

TEST(MeasureQrsWaves, QsComplexFillsQAndSWithTheWholeDeflection) {
  const tagQRSINFO qrs = qrsOf({{40, -600}}).leads[0].qrs;
  EXPECT_EQ(qrs.q, (tagWAVEPART{40, -600}));
  EXPECT_EQ(qrs.s, (tagWAVEPART{40, -600}));
  EXPECT_EQ(qrs.r, tagWAVEPART{});
  EXPECT_EQ(qrs.rPeakTime, 0);
}

TEST(MeasureQrsWaves, WaveDurationsRunFromOneDeflectionEndToTheNext) {
  const tagQRSINFO qrs = qrsOf({{20, -100}, {30, 1200}, {20, -300}, {20, 200}}).leads[0].qrs;
  EXPECT_EQ(qrs.q, (tagWAVEPART{20, -100}));
  EXPECT_EQ(qrs.r, (tagWAVEPART{30, 1200}));
  EXPECT_EQ(qrs.s, (tagWAVEPART{20, -300}));
  EXPECT_EQ(qrs.rPrime, (tagWAVEPART{20, 200}));
  EXPECT_EQ(qrs.sPrime, tagWAVEPART{});
  EXPECT_EQ(qrs.rPeakTime, 36);  // R peak at 135, 100 + 35 + 1
  // Net sum 16000 amplitude points: 8000 in amplitude x 4 ms at 2 ms per point.
  EXPECT_EQ(qrs.area, 8000);
  EXPECT_FLOAT_EQ(qrs.areaRatio, 16000.0f / (90.0f * 1200.0f));
}

TEST(MeasureQrsWaves, RsComplexStartsInTheRSlot) {
  const tagQRSINFO qrs = qrsOf({{20, 300}, {20, -700}}).leads[0].qrs;
  EXPECT_EQ(qrs.q, tagWAVEPART{});
  EXPECT_EQ(qrs.r, (tagWAVEPART{20, 300}));
  EXPECT_EQ(qrs.s, (tagWAVEPART{20, -700}));
}

TEST(MeasureQrsWaves, SmallTailBackToTheEndLevelJoinsThePreviousWave) {
  // R, then a small trough cut at its way back: the trough's tail to the end level is below the
  // area limit, so the whole QRS is one R.
  CEcgData d = flatBeat(100, 145);
  addTriangle(d.leads[0].samples, 100, 30, 1000);
  addTriangle(d.leads[0].samples, 130, 20, -40);
  d.analysisDmBeatQRS(0);
  EXPECT_STREQ(d.leads[0].qrs.label, "R");
  EXPECT_EQ(d.leads[0].qrs.r, (tagWAVEPART{45, 1000}));
}

TEST(MeasureQrsWaves, TooManyDeflectionsAreSearchedAgainWithALargerArea) {
  // Six equal alternating deflections starting negative never fit the five slots; once the area
  // limit passes their size nothing is found and the raw extreme sample makes one wave.
  CEcgData d = qrsOf({{20, -100}, {20, 100}, {20, -100}, {20, 100}, {20, -100}, {20, 100}});
  EXPECT_STREQ(d.leads[0].qrs.label, "qs");
  EXPECT_EQ(d.leads[0].qrs.q, (tagWAVEPART{120, -100}));
}

TEST(MeasureQrsWaves, FlatQrsGivesOneWaveOfTheRawExtreme) {
  CEcgData d = flatBeat(100, 140);
  for (int16_t& v : d.leads[0].samples) v = 15;
  d.leads[0].samples[120] = 25;
  d.analysisDmBeatQRS(0);
  EXPECT_STREQ(d.leads[0].qrs.label, "r");
  EXPECT_EQ(d.leads[0].qrs.r, (tagWAVEPART{40, 25}));
}

TEST(MeasureQrsWaves, MarksOutsideTheBeatLeaveAnEmptyRecord) {
  CEcgData d = flatBeat(100, 500);
  std::strcpy(d.leads[0].qrs.label, "QRS");
  d.analysisDmBeatQRS(0);
  EXPECT_TRUE(d.leads[0].qrs == tagQRSINFO{});
}

TEST(MeasureQrsWaves, ShorterLabelReplacesALongerOneWhole) {
  CEcgData d = qrsOf({{20, -100}, {30, 1200}, {20, -300}, {20, 200}});
  ASSERT_STREQ(d.leads[0].qrs.label, "qRsr'");
  d.saveQRSInfo({tagWAVEINFO{140, 1, 900}}, d.leads[0].qrs, 100);
  EXPECT_EQ(std::string(d.leads[0].qrs.label, sizeof d.leads[0].qrs.label), std::string("R\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(d.leads[0].qrs.r, (tagWAVEPART{40, 900}));
  EXPECT_EQ(d.leads[0].qrs.q, tagWAVEPART{});
}

TEST(MeasureQrsWaves, AreaUnitIsFourMillisecondsAndNeverDividesByZero) {
  struct Case {
    uint32_t rate;
    int32_t area;
  };
  // A 10-point step of 100: sum 1000 amplitude points.
  for (const Case& c : {Case{1000, 250}, Case{500, 500}, Case{250, 1000}, Case{200, 1000}}) {
    CEcgData d;
    d.init(12, c.rate, 10, 50, true, true, false);
    std::vector<int16_t> samples(40, 0);
    for (uint32_t i = 11; i <= 20; ++i) samples[i] = 100;
    tagQRSINFO qrs;
    d.calcQRSArea(qrs, 10, 30, samples);
    EXPECT_EQ(qrs.area, c.area) << c.rate;
  }
}

TEST(MeasureQrsWaves, TotalAmplitudeIsTallestRMinusDeepestQOrS) {
  CEcgData d = qrsOf({{20, -100}, {30, 1200}, {20, -300}, {20, 200}});
  EXPECT_EQ(d.totalQRSAmp(0), 1500);
  EXPECT_EQ(d.totalQRSAmp(12), 0);
}

// Lead 0 with its own P marks at 100 and 150 (D = 50) and P waves present.
CEcgData pWave(int32_t pStatus = 1) {
  CEcgData d = flatBeat(200, 250);
  d.pStatus = pStatus;
  d.leads[0].wavePos[WAVEPOS_P_ONSET] = 100;
  d.leads[0].wavePos[WAVEPOS_P_OFFSET] = 150;
  return d;
}

TEST(MeasurePWave, SingleBumpIsThePositivePartOverTheWholeDuration) {
  CEcgData d = pWave();
  addBump(d.leads[0].samples, 100, 50, 40);
  d.analysisDmBeatP(0);
  EXPECT_EQ(d.leads[0].pPos, (tagWAVEPART{50, 40}));
  EXPECT_EQ(d.leads[0].pNeg, tagWAVEPART{});
}

TEST(MeasurePWave, NeitherPartSignificantGivesTheLargerMagnitudeTheWholeDuration) {
  CEcgData d = pWave();
  addBump(d.leads[0].samples, 100, 25, 25);
  addBump(d.leads[0].samples, 125, 25, -20);
  d.analysisDmBeatP(0);
  EXPECT_EQ(d.leads[0].pPos, (tagWAVEPART{50, 25}));
  EXPECT_EQ(d.leads[0].pNeg, tagWAVEPART{});

  CEcgData negative = pWave();
  addBump(negative.leads[0].samples, 100, 25, 20);
  addBump(negative.leads[0].samples, 125, 25, -20);
  negative.analysisDmBeatP(0);
  EXPECT_EQ(negative.leads[0].pNeg, (tagWAVEPART{50, -20}));
}

TEST(MeasurePWave, BiphasicPSplitsAtTheCrossing) {
  CEcgData upFirst = pWave();
  addBump(upFirst.leads[0].samples, 100, 25, 100);
  addBump(upFirst.leads[0].samples, 125, 25, -80);
  upFirst.analysisDmBeatP(0);
  EXPECT_EQ(upFirst.leads[0].pPos, (tagWAVEPART{25, 100}));
  EXPECT_EQ(upFirst.leads[0].pNeg, (tagWAVEPART{25, -80}));

  CEcgData downFirst = pWave();
  addBump(downFirst.leads[0].samples, 100, 20, -80);
  addBump(downFirst.leads[0].samples, 120, 30, 100);
  downFirst.analysisDmBeatP(0);
  EXPECT_EQ(downFirst.leads[0].pNeg, (tagWAVEPART{20, -80}));
  EXPECT_EQ(downFirst.leads[0].pPos, (tagWAVEPART{30, 100}));
}

TEST(MeasurePWave, BaselineBetweenTheMarksIsRemoved) {
  CEcgData d = pWave();
  for (uint32_t i = 0; i <= 50; ++i) d.leads[0].samples[100 + i] = static_cast<int16_t>(4 * i);
  for (uint32_t i = 151; i < 400; ++i) d.leads[0].samples[i] = 200;
  addBump(d.leads[0].samples, 100, 50, 60);
  d.analysisDmBeatP(0);
  EXPECT_EQ(d.leads[0].pPos, (tagWAVEPART{50, 60}));
}

TEST(MeasurePWave, NoPStatusOrNoSpanLeavesBothPartsEmpty) {
  CEcgData fibrillation = pWave(2);
  addBump(fibrillation.leads[0].samples, 100, 50, 100);
  fibrillation.leads[0].pPos = {9, 9};
  fibrillation.analysisDmBeatP(0);
  EXPECT_EQ(fibrillation.leads[0].pPos, tagWAVEPART{});

  CEcgData empty = pWave();
  empty.leads[0].wavePos[WAVEPOS_P_OFFSET] = 100;
  empty.analysisDmBeatP(0);
  EXPECT_EQ(empty.leads[0].pPos, tagWAVEPART{});
  EXPECT_EQ(empty.leads[0].pNeg, tagWAVEPART{});
}

// Lead 0 with QRS onset 100, J point 150 and T end 400 of its own.
CEcgData stBeat(uint32_t length = 600) {
  CEcgData d = flatBeat(100, 150, length);
  d.leads[0].wavePos[WAVEPOS_QRS_ONSET] = 100;
  d.leads[0].wavePos[WAVEPOS_QRS_OFFSET] = 150;
  d.leads[0].wavePos[WAVEPOS_T_OFFSET] = 400;
  d.avrRRInterval = 400;
  return d;
}

TEST(MeasureStLevels, PointsAtFixedDelaysAndAtFractionsOfTheAverageRr) {
  CEcgData d = stBeat();
  std::vector<int16_t>& s = d.leads[0].samples;
  s[100] = -10;  // the reference level is the lead's QRS onset sample
  for (uint32_t k = 0; 150 + k < s.size(); ++k) s[150 + k] = static_cast<int16_t>(k);
  d.analysisDmBeatTST(0);
  const tagDMLEADINFO& r = d.leads[0];
  EXPECT_EQ(r.jAmplitude, 10);
  EXPECT_EQ(r.st20, 20);
  EXPECT_EQ(r.st40, 30);
  EXPECT_EQ(r.stMid, 30);
  EXPECT_EQ(r.st60, 40);
  EXPECT_EQ(r.st80, 50);
  EXPECT_EQ(r.stEnd, 50);
  EXPECT_EQ(r.stRR16, 35);  // J + 25
  EXPECT_EQ(r.stRR8, 60);   // J + 50
}

TEST(MeasureStLevels, PointsPastTheBeatEndReadItsLastSample) {
  CEcgData d = stBeat();
  std::vector<int16_t>& s = d.leads[0].samples;
  for (uint32_t k = 0; 150 + k < s.size(); ++k) s[150 + k] = static_cast<int16_t>(k);
  d.avrRRInterval = 8000;  // J + 500 and J + 1000 lie past the 600-point beat
  d.analysisDmBeatTST(0);
  EXPECT_EQ(d.leads[0].stRR16, 449);
  EXPECT_EQ(d.leads[0].stRR8, 449);
}

TEST(MeasureTWave, WideLobesGiveTheirAmplitudesAndSmallOnesOnlyTheLarger) {
  struct Case {
    double up, down;
    int16_t positive, negative;
  };
  const Case cases[] = {
      {300, 0, 300, 0},
      {0, -300, 0, -300},
      {50, -40, 50, 0},   // neither valid: the larger magnitude
      {40, -50, 0, -50},
  };
  for (const Case& c : cases) {
    CEcgData d = stBeat();
    if (c.up != 0) addBump(d.leads[0].samples, 220, 80, c.up);
    if (c.down != 0) addBump(d.leads[0].samples, 300, 80, c.down);
    d.analysisDmBeatTST(0);
    EXPECT_EQ(d.leads[0].tPosAmplitude, c.positive) << c.up << " " << c.down;
    EXPECT_EQ(d.leads[0].tNegAmplitude, c.negative) << c.up << " " << c.down;
  }
}

TEST(MeasureTWave, BiphasicTWithWideLobesHasBothAmplitudes) {
  CEcgData d = stBeat();
  addBump(d.leads[0].samples, 200, 80, -200);
  addBump(d.leads[0].samples, 290, 80, 250);
  d.analysisDmBeatTST(0);
  EXPECT_EQ(d.leads[0].tPosAmplitude, 250);
  EXPECT_EQ(d.leads[0].tNegAmplitude, -200);
}

TEST(MeasureTWave, ProminentWhenThePeakStandsAboveOneAndAHalfJPlus50) {
  struct Case {
    int16_t j;
    double peak;
    bool prominent;
  };
  for (const Case& c : {Case{0, 80, true}, Case{0, 50, false}, Case{40, 150, false}, Case{40, 151, true}}) {
    CEcgData d = stBeat();
    std::vector<int16_t>& s = d.leads[0].samples;
    for (uint32_t i = 150; i < s.size(); ++i) s[i] = c.j;
    addBump(s, 240, 120, c.peak - c.j);
    d.analysisDmBeatTST(0);
    EXPECT_EQ(d.leads[0].tProminent, c.prominent) << c.j << " " << c.peak;
  }
}

// A record with a short PR and a wide QRS: lead 0 starts slowly (2 per point for 30 points),
// lead 1 steeply; both are tall R waves without Q.
CEcgData preExcited(int32_t pStatus, uint32_t pr, uint32_t qrs) {
  CEcgData d = flatBeat(100, 160);
  d.pStatus = pStatus;
  d.prInterval = pr;
  d.qrsDuration = qrs;
  for (uint32_t i = 0; i <= 60; ++i) {
    d.leads[0].samples[100 + i] = static_cast<int16_t>(i <= 30 ? 2 * i : std::min<uint32_t>(1000, 60 + 60 * (i - 30)));
    d.leads[1].samples[100 + i] = static_cast<int16_t>(std::min<uint32_t>(1000, 60 * i));
  }
  for (int lead : {0, 1}) d.leads[lead].qrs.r = {60, 1000};
  return d;
}

TEST(MeasureDeltaWave, SlowUpstrokeWithShortPrAndWideQrs) {
  CEcgData d = preExcited(1, 50, 60);
  EXPECT_TRUE(d.detectDeltaWave());
  EXPECT_TRUE(d.leads[0].deltaWave);
  EXPECT_FALSE(d.leads[1].deltaWave);
}

TEST(MeasureDeltaWave, NeedsPWavesAShortPrAndAWideQrs) {
  struct Case {
    int32_t pStatus;
    uint32_t pr, qrs;
  };
  for (const Case& c : {Case{2, 50, 60}, Case{0, 50, 60}, Case{1, 80, 60}, Case{1, 50, 55}}) {
    CEcgData d = preExcited(c.pStatus, c.pr, c.qrs);
    d.leads[0].deltaWave = true;
    EXPECT_TRUE(d.detectDeltaWave());
    for (const tagDMLEADINFO& record : d.leads) EXPECT_FALSE(record.deltaWave);
  }
}

TEST(MeasureDeltaWave, LeadsWhoseShapeHidesTheUpstrokeAreNotTested) {
  CEcgData withQ = preExcited(1, 50, 60);
  withQ.leads[0].qrs.q = {5, -100};  // net positive with a Q
  withQ.detectDeltaWave();
  EXPECT_FALSE(withQ.leads[0].deltaWave);

  CEcgData deepS = preExcited(1, 50, 60);
  deepS.leads[0].qrs.q = {5, -100};
  deepS.leads[0].qrs.s = {20, -1500};  // net negative, but the S is deeper than the Q
  deepS.detectDeltaWave();
  EXPECT_FALSE(deepS.leads[0].deltaWave);

  CEcgData deepQ = preExcited(1, 50, 60);
  deepQ.leads[0].qrs.q = {5, -1500};  // net negative starting with the deepest wave
  deepQ.detectDeltaWave();
  EXPECT_TRUE(deepQ.leads[0].deltaWave);
}

}  // namespace
