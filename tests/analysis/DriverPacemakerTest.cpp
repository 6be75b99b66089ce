// The paced-record stages on hand-made objects: where addPacemakerToDMData puts the markers into
// the averaged beats, and how pacemakerClassify reads the kind of pacing from them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/analysis/DriverRecords.h"
#include "tests/common/CaseNames.h"

namespace {

using drivertest::kMarker;
using drivertest::markerPositions;

// 500 per second (30 ms = 15 points), global QRS onset 150, 12 averaged beats of 400 points.
CEcgData averagedRecord() {
  CEcgData d;
  d.init(12, 500, 10, 50, true, true, true);
  d.qrsOnset = 150;
  for (tagDMLEADINFO& lead : d.leads) lead.samples.assign(400, 0);
  return d;
}

// A beat at `qrsOnset` with spikes in the pacemaker channel at the given offsets from it.
void addBeat(CEcgData& d, uint32_t qrsOnset, std::vector<int> spikeOffsets, int32_t rhythmClass = 0) {
  tagBEATINFO beat;
  beat.qrsOnset = qrsOnset;
  beat.rhythmClass = rhythmClass;
  d.beatInfo.push_back(beat);
  for (int offset : spikeOffsets) d.paceData[static_cast<size_t>(static_cast<int>(qrsOnset) + offset)] = kMarker;
}

void expectMarkersInEveryLead(const CEcgData& d, const std::vector<uint32_t>& expected) {
  for (uint32_t lead = 0; lead < d.leads.size(); ++lead)
    EXPECT_EQ(markerPositions(d.leads[lead].samples), expected) << "lead " << lead;
}

TEST(AddPacemakerToAveragedBeat, SpikeBeforeEachNormalBeatLandsAtOnePoint) {
  CEcgData d = averagedRecord();
  // A spike 2 points before the onset is found at step k = 16 of the scan: G + w - k = 149.
  for (uint32_t onset : {1000u, 2000u, 3000u}) addBeat(d, onset, {-2});
  d.addPacemakerToDMData();
  expectMarkersInEveryLead(d, {149});
}

TEST(AddPacemakerToAveragedBeat, TakesTheUpperMiddleOfTheSpikePositions) {
  CEcgData d = averagedRecord();
  int offset = -1;
  for (uint32_t onset : {1000u, 2000u, 3000u, 4000u}) addBeat(d, onset, {offset--});
  d.addPacemakerToDMData();
  // Positions 150, 149, 148, 147: the element at index 2 of the ordered list.
  expectMarkersInEveryLead(d, {149});
}

TEST(AddPacemakerToAveragedBeat, AtrialAndVentricularSpikesGiveTwoMarkers) {
  CEcgData d = averagedRecord();
  for (uint32_t onset : {1000u, 2000u, 3000u}) addBeat(d, onset, {-80, -2});
  d.addPacemakerToDMData();
  expectMarkersInEveryLead(d, {71, 149});
}

TEST(AddPacemakerToAveragedBeat, NeedsSpikesBeforeThreeNormalBeats) {
  CEcgData d = averagedRecord();
  addBeat(d, 1000, {-2});
  addBeat(d, 2000, {-2});
  addBeat(d, 3000, {-2}, /*rhythmClass=*/2);
  addBeat(d, 4000, {});
  d.addPacemakerToDMData();
  expectMarkersInEveryLead(d, {});
}

TEST(AddPacemakerToAveragedBeat, ScansBackAsFarAsTheAveragedBeatReaches) {
  // G + w = 165 steps from onset + 14 back: onset - 150 is the last point examined (position 1).
  CEcgData reached = averagedRecord();
  for (uint32_t onset : {1000u, 2000u, 3000u}) addBeat(reached, onset, {-150});
  reached.addPacemakerToDMData();
  expectMarkersInEveryLead(reached, {1});

  CEcgData beyond = averagedRecord();
  for (uint32_t onset : {1000u, 2000u, 3000u}) addBeat(beyond, onset, {-151});
  beyond.addPacemakerToDMData();
  expectMarkersInEveryLead(beyond, {});
}

TEST(AddPacemakerToAveragedBeat, NeverExaminesTheFirstRecordPoint) {
  CEcgData d = averagedRecord();
  for (int i = 0; i < 3; ++i) addBeat(d, 10, {-10});
  d.addPacemakerToDMData();
  expectMarkersInEveryLead(d, {});
}

TEST(AddPacemakerToAveragedBeat, BeatsAtTheRecordEndLookNoFurtherThanTheRecord) {
  CEcgData d = averagedRecord();
  for (int i = 0; i < 3; ++i) addBeat(d, d.lenInPoint - 1, {-1});
  d.addPacemakerToDMData();
  // onset - 1 is found at step k = 15: position 150.
  expectMarkersInEveryLead(d, {150});
}

// Global marks: P 50..100 (middle 75), QRS 150..200 (middle 175); 140 ms is 70 points, so a
// single spike counts as ventricular from point 80.
struct ClassifyCase {
  const char* name;
  std::vector<uint32_t> markers;
  int32_t pStatus;
  _PACE_TYPE expected;
};

class PacemakerClassify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(PacemakerClassify, ReadsTheKindOfPacingFromLeadZero) {
  const ClassifyCase& c = GetParam();
  CEcgData d = averagedRecord();
  d.pOnset = 50;
  d.pOffset = 100;
  d.qrsOnset = 150;
  d.qrsOffset = 200;
  d.pStatus = c.pStatus;
  for (uint32_t m : c.markers) d.leads[0].samples[m] = kMarker;
  _PACE_TYPE type = PACE_ATRIAL;
  d.pacemakerClassify(type);
  EXPECT_EQ(type, c.expected);
}

TESTKIT_PRINT_CASES_BY_NAME(ClassifyCase)
INSTANTIATE_TEST_SUITE_P(
    Markers, PacemakerClassify,
    ::testing::Values(ClassifyCase{"AtPMiddleWithConstantP", {75}, 1, PACE_ATRIAL},
                      ClassifyCase{"AtPMiddleInFibrillation", {75}, 2, PACE_UNCLASSIFIED},
                      ClassifyCase{"At140msBeforeQrsInFibrillation", {80}, 2, PACE_VENTRICULAR},
                      ClassifyCase{"OnePointEarlierInFibrillation", {79}, 2, PACE_UNCLASSIFIED},
                      ClassifyCase{"JustAfterPMiddle", {76}, 1, PACE_UNCLASSIFIED},
                      ClassifyCase{"BeforeTheQrs", {148}, 1, PACE_VENTRICULAR},
                      ClassifyCase{"AfterTheQrs", {260}, 0, PACE_VENTRICULAR},
                      ClassifyCase{"SecondAtQrsMiddle", {60, 175}, 1, PACE_AV_SEQUENTIAL},
                      ClassifyCase{"SecondOnePointPastQrsMiddle", {60, 176}, 1, PACE_UNCLASSIFIED},
                      ClassifyCase{"FirstAtPMiddle", {75, 175}, 0, PACE_AV_SEQUENTIAL},
                      ClassifyCase{"FirstPastPMiddle", {76, 175}, 0, PACE_UNCLASSIFIED},
                      ClassifyCase{"SecondAtPMiddle", {60, 75}, 1, PACE_UNCLASSIFIED},
                      ClassifyCase{"NoMarker", {}, 1, PACE_UNCLASSIFIED},
                      ClassifyCase{"ThreeMarkers", {60, 120, 150}, 1, PACE_UNCLASSIFIED}),
    testkit::CaseNames());

TEST(PacemakerClassifyEdges, EmptyAveragedBeatIsUnclassified) {
  CEcgData d = averagedRecord();
  d.leads[0].samples.clear();
  _PACE_TYPE type = PACE_ATRIAL;
  d.pacemakerClassify(type);
  EXPECT_EQ(type, PACE_UNCLASSIFIED);

  CEcgData none;
  none.pacemakerClassify(type);
  EXPECT_EQ(type, PACE_UNCLASSIFIED);
}

TEST(PacemakerClassifyEdges, QrsOnsetCloserThan140msToTheBeatStartCountsEarlierSpikesAsVentricular) {
  CEcgData d = averagedRecord();
  d.qrsOnset = 40;
  d.qrsOffset = 90;
  d.pStatus = 2;
  d.leads[0].samples[10] = kMarker;
  _PACE_TYPE type = PACE_ATRIAL;
  d.pacemakerClassify(type);
  EXPECT_EQ(type, PACE_VENTRICULAR);
}

}  // namespace
