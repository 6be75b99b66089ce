// Re-measurement of averaged beats: with the caller's own marks (no relocation), with relocation
// on the first analysis' fiducial points, and for a paced record.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/analysis/DriverRecords.h"

namespace {

using drivertest::AnalysisSettings;
using drivertest::kMarker;
using drivertest::recordOf;

// Diagnosis is off, so the result carries measurements and empty code lists. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
CEcgData analysedSinus() {
  testecg::EcgSpec signalSpec;
  signalSpec.heartRateBpm = 72;
  CEcgData d = recordOf(signalSpec, /*diag=*/false);
  EXPECT_EQ(d.analysis_all(), 1);
  return d;
}

// A new object holding what the workstation writes before a re-measurement: the averaged beats,
// the average RR, the P status, the heart rate and the five global marks.
CEcgData reanalysisObjectOf(const CEcgData& analysed) {
  // init has to come first: it zeroes the measurement block, and would wipe the marks and averages
  // copied below. No beats and no record signal are carried over, so only a run without relocation
  // can work on this object.
  CEcgData d;
  d.init(12, analysed.sampleRate, analysed.recordSeconds, 50, true, true, true);
  for (uint32_t lead = 0; lead < 12; ++lead) d.setDMData(lead, analysed.leads[lead].samples);
  d.avrRRInterval = analysed.avrRRInterval;
  d.pStatus = analysed.pStatus;
  d.heartRate = analysed.heartRate;
  d.pOnset = analysed.pOnset;
  d.pOffset = analysed.pOffset;
  d.qrsOnset = analysed.qrsOnset;
  d.qrsOffset = analysed.qrsOffset;
  d.tOffset = analysed.tOffset;
  return d;
}

// With relocation off the five marks are input, not output. Each lead has to take them over
// unchanged, and the intervals computed from them have to equal those of the first analysis.
TEST(Reanalysis, WithoutRelocationEveryLeadIsMeasuredOnTheGlobalMarks) {
  AnalysisSettings settings(0);
  const CEcgData analysed = analysedSinus();
  CEcgData d = reanalysisObjectOf(analysed);
  ASSERT_EQ(d.analysis_after_location(false), 1);
  // The order has to follow the wavePos indices, since the loop compares entry by entry.
  const uint32_t expected[WAVEPOS_COUNT] = {analysed.pOnset, analysed.pOffset, analysed.qrsOnset, analysed.qrsOffset,
                                            analysed.tOffset};
  for (const tagDMLEADINFO& lead : d.leads)
    for (uint32_t i = 0; i < WAVEPOS_COUNT; ++i) EXPECT_EQ(lead.wavePos[i], expected[i]);
  // The marks themselves are the caller's: the global intervals are those of the first analysis.
  EXPECT_EQ(d.pOnset, analysed.pOnset);
  EXPECT_EQ(d.qrsOnset, analysed.qrsOnset);
  EXPECT_EQ(d.prInterval, analysed.prInterval);
  EXPECT_EQ(d.qrsDuration, analysed.qrsDuration);
  EXPECT_EQ(d.qtInterval, analysed.qtInterval);
  // A non-zero R shows that the lead was really measured and did not just receive its marks.
  EXPECT_NE(d.leads[1].qrs.r.amplitude, 0);
  ASSERT_FALSE(d.diagResult.empty());
  EXPECT_EQ(d.diagResult.front(), 9110);
  EXPECT_FALSE(d.minnesotaCode.empty());
}

TEST(Reanalysis, WithoutABeatListCodesNoPrematureBeats) {
  AnalysisSettings settings(0);
  const CEcgData analysed = analysedSinus();
  CEcgData d = reanalysisObjectOf(analysed);
  ASSERT_TRUE(d.beatInfo.empty());
  ASSERT_EQ(d.analysis_after_location(false), 1);
  // An empty code list would pass the counts below without proving anything, so it is excluded
  // first.
  ASSERT_FALSE(d.minnesotaCode.empty());
  for (int32_t code : {811, 812, 813, 8911, 8912})
    EXPECT_EQ(std::count(d.minnesotaCode.begin(), d.minnesotaCode.end(), code), 0) << code;
}

// Relocation needs the beat list, so this test analyses the same object twice instead of building
// a new one. The fiducial points and averaged beats have to come through unchanged, and the marks
// found again from them have to be equal.
TEST(Reanalysis, WithRelocationKeepsTheFiducialPointsAndFindsTheSameMarks) {
  AnalysisSettings settings(0);
  CEcgData d = analysedSinus();
  // Taken before the second run, because that run writes into d itself.
  const CEcgData first = d;
  // analysedSinus leaves diagnosis off; without this the final check on the statements would find
  // an empty list.
  d.diagEnabled = true;
  ASSERT_EQ(d.analysis_after_location(true), 1);
  ASSERT_EQ(d.beatInfo.size(), first.beatInfo.size());
  for (size_t b = 0; b < d.beatInfo.size(); ++b) EXPECT_EQ(d.beatInfo[b].fidMark, first.beatInfo[b].fidMark);
  for (size_t lead = 0; lead < d.leads.size(); ++lead) EXPECT_EQ(d.leads[lead].samples, first.leads[lead].samples);
  EXPECT_EQ(d.qrsOnset, first.qrsOnset);
  EXPECT_EQ(d.qrsOffset, first.qrsOffset);
  EXPECT_EQ(d.tOffset, first.tOffset);
  EXPECT_EQ(d.diagResult, (std::vector<int32_t>{9110, 1100}));
}

TEST(Reanalysis, WithRelocationButNoBeatsFails) {
  AnalysisSettings settings(0);
  CEcgData d;
  ASSERT_TRUE(d.init(12, 500, 10, 50, true, true, true));
  // A code put in beforehand shows that a refused run leaves the earlier result in place.
  d.diagResult = {9110};
  EXPECT_EQ(d.analysis_after_location(true), 0);
  EXPECT_EQ(d.diagResult, std::vector<int32_t>{9110});
}

TEST(Reanalysis, PacedBeatGetsThePacedCodesAndKeepsItsMarkerInLeadZero) {
  AnalysisSettings settings(0);
  const CEcgData analysed = analysedSinus();
  CEcgData d = reanalysisObjectOf(analysed);
  // The marker goes into lead 0 only, where pacemakerClassify looks for it. It overwrites one
  // sample of the averaged beat, 2 points before the QRS onset.
  std::vector<int16_t> beat = analysed.leads[0].samples;
  const uint32_t spike = analysed.qrsOnset - 2;
  beat[spike] = kMarker;
  d.setDMData(0, beat);
  // The flag has to be set already at this point, before the analysis starts.
  ASSERT_TRUE(d.hasPacemaker);
  ASSERT_EQ(d.analysis_after_location(false), 1);
  // A single spike just before the QRS onset is ventricular pacing.
  EXPECT_EQ(d.diagResult, (std::vector<int32_t>{9120, 16007}));
  EXPECT_EQ(d.minnesotaCode, std::vector<int32_t>{68});
  // The marker survives in lead 0 and is not spread to the others, unlike in the whole record
  // analysis, where every lead carries it.
  EXPECT_EQ(d.leads[0].samples, beat);
  EXPECT_EQ(drivertest::markerPositions(d.leads[5].samples), std::vector<uint32_t>{});
}

// Mode 1 drops only the Minnesota code: the statements are the same two that mode 0 gives for this
// beat.
TEST(Reanalysis, PacedBeatInReducedModeGetsNoMinnesotaCode) {
  AnalysisSettings settings(1);
  const CEcgData analysed = analysedSinus();
  CEcgData d = reanalysisObjectOf(analysed);
  std::vector<int16_t> beat = analysed.leads[0].samples;
  beat[analysed.qrsOnset - 2] = kMarker;
  d.setDMData(0, beat);
  ASSERT_EQ(d.analysis_after_location(false), 1);
  EXPECT_EQ(d.diagResult, (std::vector<int32_t>{9120, 16007}));
  EXPECT_TRUE(d.minnesotaCode.empty());
}

}  // namespace
