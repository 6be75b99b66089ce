// Noise, baseline wander, mains hum, flat leads and paced beats on synthetic records.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/analysis/BeatSyntheticSupport.h"
#include "tests/common/CaseNames.h"

namespace {

using beattest::analyse;
using beattest::regularSpec;

// Generates records with known beats, disturbs them with noise, wander, hum, flat leads or pacing,
// and compares the analysis with the truth. Each test changes a regular specification, hands it to
// analyse, which removes pacing spikes before it detects beats, and then reads the missed and
// false counts and the record's own members. The parameterised test covers each disturbance alone
// and three of them together, with amplitudes in microvolts.
struct ArtefactCase {
  const char* name;
  double noiseUv;
  double wanderUv;
  double mainsUv;
};

class BeatSyntheticArtefact : public testing::TestWithParam<ArtefactCase> {};

TEST_P(BeatSyntheticArtefact, EveryBeatFoundAndBaselineRemoved) {
  const ArtefactCase c = GetParam();
  testecg::EcgSpec signalSpec = regularSpec(80);
  signalSpec.noiseUvRms = c.noiseUv;
  signalSpec.baselineWanderUv = c.wanderUv;
  signalSpec.mainsUv = c.mainsUv;
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  // Missed beats are counted only from 200 ms after the start to 300 ms before the end, whereas
  // false detections count over the whole record.
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  const auto& beats = run.data.beatInfo;
  // The first and last beats carry rhythm class 4 and are left out. Writing i + 1 < size rather
  // than i < size - 1 avoids unsigned wrap-around when no beat was found.
  for (size_t i = 1; i + 1 < beats.size(); ++i) {
    EXPECT_EQ(beats[i].rhythmClass, 0) << i;
    // After the spline baseline removal every lead is zero at every QRS onset.
    for (int lead = 0; lead < 12; ++lead) EXPECT_EQ(run.data.leadData[lead][beats[i].qrsOnset], 0);
  }
}

TESTKIT_PRINT_CASES_BY_NAME(ArtefactCase)
INSTANTIATE_TEST_SUITE_P(Artefacts, BeatSyntheticArtefact,
                         testing::Values(ArtefactCase{"noise", 25, 0, 0}, ArtefactCase{"wander", 0, 400, 0},
                                         ArtefactCase{"mains", 0, 0, 60},
                                         ArtefactCase{"all", 20, 300, 30}),
                         testkit::CaseNames());

// A lead whose QRS is nearly flat divides its noise by that small amplitude and reads noisy even
// when clean, so the axis here keeps every lead's QRS above 100 µV.
TEST(BeatSyntheticArtefacts, WhiteNoiseMarksLeadsNoisyACleanRecordHasNone) {
  testecg::EcgSpec signalSpec = regularSpec(70);
  signalSpec.qrsAxisDeg = 45;
  const beattest::SyntheticRun clean = analyse(signalSpec);
  ASSERT_TRUE(clean.ok);
  EXPECT_EQ(std::count(clean.data.leadNoisy.begin(), clean.data.leadNoisy.end(), true), 0);
  // Only the noise changes between the two runs, so the jump from 0 to 12 noisy leads comes from
  // it alone.
  signalSpec.noiseUvRms = 150;
  const beattest::SyntheticRun noisy = analyse(signalSpec);
  ASSERT_TRUE(noisy.ok);
  EXPECT_EQ(noisy.missed, 0);
  EXPECT_EQ(std::count(noisy.data.leadNoisy.begin(), noisy.data.leadNoisy.end(), true), 12);
}

TEST(BeatSyntheticArtefacts, FlatLeadsLeaveTheOtherDetectionLeadsToVote) {
  testecg::EcgSpec signalSpec = regularSpec(70);
  signalSpec.flatLeadMask = (1u << testecg::V1) | (1u << testecg::V2) | (1u << testecg::V3);
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  // A threshold of -1 marks a lead left out of the vote. The index counts detection leads, not the
  // twelve record leads.
  EXPECT_EQ(run.data.detectThresholds[2], -1);  // V1 takes no part
}

TEST(BeatSyntheticPaced, SpikesAreRemovedAndPacedBeatsDetected) {
  testecg::EcgSpec signalSpec = regularSpec(70);
  signalSpec.rhythm = testecg::Rhythm::Paced;
  signalSpec.atrialPacing = true;
  const beattest::SyntheticRun run = analyse(signalSpec);
  // The pacing results are checked before run.ok because detectPacemaker has already filled them
  // when detectBeats starts, so they count even if beat detection fails.
  EXPECT_TRUE(run.data.hasPacemaker);
  const std::vector<int16_t>& leadI = run.data.leadData[0];
  // The end samples are skipped since a marker there has only one neighbour and stays in the lead.
  EXPECT_EQ(std::count(leadI.begin() + 1, leadI.end() - 1, testecg::kPaceMarker), 0);
  int spikes = 0;
  for (const testecg::Beat& b : run.ecg.beats) {
    if (b.ventricularSpike != testecg::kNone) {
      EXPECT_EQ(run.data.paceData[b.ventricularSpike], testecg::kPaceMarker);
    }
    // Each comparison adds 0 or 1, so a beat paced in both chambers counts as two spikes.
    spikes += (b.ventricularSpike != testecg::kNone) + (b.atrialSpike != testecg::kNone);
  }
  // Equal totals show that no marker was lost and none was invented; the loop above confirms only
  // the ventricular positions.
  EXPECT_EQ(std::count(run.data.paceData.begin(), run.data.paceData.end(), testecg::kPaceMarker), spikes);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  for (size_t i = 1; i + 1 < run.data.beatInfo.size(); ++i) EXPECT_EQ(run.data.beatInfo[i].morphClass, 0);
}

}  // namespace
