// The measure block a record file keeps for one analysed lead, worked out by
// hand from a lead whose measurements are set one by one.
#include "app/analysisrun/MeasureBlock.h"

#include <gtest/gtest.h>

namespace {

CEcgData OneMeasuredLead() {
  CEcgData data;
  data.msPerPoint = 2;
  data.qrsOnset = 100;  // the record's QRS: 100..150
  data.qrsOffset = 150;
  data.leads.resize(2);
  tagDMLEADINFO& lead = data.leads[1];
  lead.wavePos[WAVEPOS_P_ONSET] = 20;
  lead.wavePos[WAVEPOS_QRS_ONSET] = 102;
  lead.wavePos[WAVEPOS_QRS_OFFSET] = 146;
  lead.wavePos[WAVEPOS_T_OFFSET] = 300;
  lead.pPos = {30, 120};
  lead.pNeg = {10, -40};
  lead.qrs.q = {5, -100};
  lead.qrs.r = {20, 1500};
  lead.qrs.s = {12, -600};
  lead.qrs.rPrime = {3, 200};
  lead.qrs.sPrime = {2, -50};
  lead.jAmplitude = 15;
  lead.tPosAmplitude = 350;
  lead.tNegAmplitude = -20;
  lead.stSlope = 7;
  lead.pMorphology = 1;
  lead.tMorphology = 2;
  lead.st20 = 21;
  lead.st60 = 61;
  lead.st80 = 81;
  lead.stRR16 = 16;
  lead.stRR8 = 8;
  return data;
}

TEST(MeasureBlock, HoldsTheLeadsDurationsInMillisecondsAndItsAmplitudes) {
  const LeadMeasureBlock block = MeasureBlockOf(OneMeasuredLead(), 1, true);
  const int16_t expected[kLeadMeasureWordCount] = {
      80,   // P: (30 + 10) points of 2 ms
      164,  // PR: P onset 20 to QRS onset 102
      88,   // QRS: 102 to 146
      396,  // QT: 102 to 300
      10, 40, 24, 6, 4,               // Q, R, S, R', S' durations
      -100, 1500, -600, 200, -50,     // and amplitudes
      15, 120, -40, 350, -20, 7, 1, 2,
      4,    // the lead's QRS starts 2 points after the record's
      8,    // and ends 4 points before it
      29999, 29999,
      21, 61, 81, 16, 8};
  for (int i = 0; i < kLeadMeasureWordCount; ++i) EXPECT_EQ(block.word[i], expected[i]) << "word " << i;
}

TEST(MeasureBlock, WithoutAPWaveItsValuesAreZero) {
  const LeadMeasureBlock block = MeasureBlockOf(OneMeasuredLead(), 1, false);
  for (int i : {kMeasurePDuration, kMeasurePr, kMeasurePPositive, kMeasurePNegative})
    EXPECT_EQ(block.word[i], 0) << "word " << i;
  EXPECT_EQ(block.word[kMeasureQrs], 88);
}

}  // namespace
