// The whole record analysis: what it produces for unpaced and paced records in each analysis
// mode, and what it leaves behind when a record cannot be analysed.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/interpretation/StatementCodes.h"
#include "tests/analysis/DataModelCompare.h"
#include "tests/analysis/DriverRecords.h"
#include "tests/common/CaseNames.h"

namespace {

using drivertest::AnalysisSettings;
using drivertest::contains;
using drivertest::kMarker;
using drivertest::pacedSpec;
using drivertest::recordOf;
using drivertest::sinusSpec;
using brennix::interpretation::StatementList;

// Linear search of the statement table. A code that is not listed marks the test as failed and
// then counts as Miscellaneous, which hasFullOnlyStatement ignores, so the recorded failure is
// what reveals it.
StatementList listOf(int32_t code) {
  for (const auto& entry : brennix::interpretation::kStatementCodes)
    if (entry.code == code) return entry.list;
  ADD_FAILURE() << "unknown statement code " << code;
  return StatementList::Miscellaneous;
}

// The exact reference result for clean sinus rhythm at 75 bpm: one judgement, one rhythm
// statement, one Minnesota code and a P status of 1. The refusal tests below start from the same
// signal, so what they change is the cause of the failure.
TEST(RecordAnalysis, UnpacedRecordGetsJudgementStatementsAndMinnesotaCodes) {
  AnalysisSettings settings(0);
  CEcgData d = recordOf(sinusSpec());
  ASSERT_EQ(d.analysis_all(), 1);
  EXPECT_FALSE(d.hasPacemaker);
  EXPECT_EQ(d.diagResult, (std::vector<int32_t>{9110, 1100}));
  EXPECT_EQ(d.minnesotaCode, (std::vector<int32_t>{10}));
  EXPECT_EQ(d.pStatus, 1);
  EXPECT_NEAR(d.heartRate, 75, 2);
  ASSERT_EQ(d.leads.size(), 12u);
  for (const tagDMLEADINFO& lead : d.leads) EXPECT_FALSE(lead.samples.empty());
}

// Diagnosis off suppresses both code lists but no measurement. This holds for unpaced records
// only; PacedRecord below shows that paced ones get their codes all the same.
TEST(RecordAnalysis, WithoutDiagnosisOnlyTheMeasurementsAreFilled) {
  AnalysisSettings settings(0);
  CEcgData d = recordOf(sinusSpec(), /*diag=*/false);
  ASSERT_EQ(d.analysis_all(), 1);
  EXPECT_TRUE(d.diagResult.empty());
  EXPECT_TRUE(d.minnesotaCode.empty());
  EXPECT_NEAR(d.heartRate, 75, 2);
  EXPECT_GT(d.prInterval, 0u);
  EXPECT_GT(d.qrsDuration, 0u);
  EXPECT_GT(d.qtInterval, 0u);
  EXPECT_GT(d.qtcInterval, 0u);
  // The marks have to keep their order within the beat: QRS onset, QRS offset, T offset.
  EXPECT_GT(d.qrsOffset, d.qrsOnset);
  EXPECT_GT(d.tOffset, d.qrsOffset);
  EXPECT_NE(d.leads[1].qrs.r.amplitude, 0);
}

// Statements the reduced rule set never runs: hypertrophy, infarction, ST-T, atrial enlargement.
bool hasFullOnlyStatement(const std::vector<int32_t>& codes) {
  // Every code of the list is looked up, the judgement at the front included, so that one has to
  // be in the statement table too.
  return std::any_of(codes.begin(), codes.end(), [](int32_t code) {
    const StatementList list = listOf(code);
    return list == StatementList::Hypertrophy || list == StatementList::Infarction || list == StatementList::STT ||
           list == StatementList::AtrialEnlargement;
  });
}

// The same signal is analysed in mode 0 and in mode 2. The first run proves that a full-only
// statement is there to lose; without it the check on the reduced run could pass for a record that
// never had one.
TEST(RecordAnalysis, ReducedModeGivesTheReducedStatementsAndNoMinnesotaCodes) {
  // A left axis record whose full interpretation includes a hypertrophy statement.
  testecg::EcgSpec signalSpec = sinusSpec();
  signalSpec.qrsAxisDeg = -50;
  {
    // The inner block ends the mode 0 settings, and restores the earlier ones, before mode 2 is
    // set.
    AnalysisSettings settings(0);
    CEcgData full = recordOf(signalSpec);
    ASSERT_EQ(full.analysis_all(), 1);
    ASSERT_TRUE(hasFullOnlyStatement(full.diagResult));
    EXPECT_FALSE(full.minnesotaCode.empty());
  }
  AnalysisSettings settings(2);
  CEcgData reduced = recordOf(signalSpec);
  ASSERT_EQ(reduced.analysis_all(), 1);
  EXPECT_FALSE(hasFullOnlyStatement(reduced.diagResult));
  // The axis statement belongs to both rule sets, so the reduced run still reports the -50 degree
  // axis.
  EXPECT_TRUE(contains(reduced.diagResult, 7200));
  EXPECT_TRUE(reduced.minnesotaCode.empty());
}

// Expected codes for one mode and kind of pacing. The statements do not depend on the mode;
// Minnesota code 68 comes in modes 0 and 3 and is absent in 1, 2 and 4.
struct PacedCase {
  int mode;
  bool atrialPacing;
  std::vector<int32_t> statements;
  std::vector<int32_t> minnesota;
};

// The pacing is part of the name because mode 0 occurs twice, and gtest needs distinct names
// within a suite.
std::string CaseName(const PacedCase& c) {
  return "Mode" + std::to_string(c.mode) + (c.atrialPacing ? "AtrialPacing" : "VentricularPacing");
}

class PacedRecord : public ::testing::TestWithParam<PacedCase> {};

TEST_P(PacedRecord, GetsOnlyThePacedCodesWhateverDiagnosisSays) {
  const PacedCase& c = GetParam();
  AnalysisSettings settings(c.mode);
  // For a paced record the diagnosis switch makes no difference: both passes expect the same
  // codes.
  for (bool diag : {true, false}) {
    CEcgData d = recordOf(pacedSpec(c.atrialPacing), diag);
    ASSERT_EQ(d.analysis_all(), 1);
    EXPECT_TRUE(d.hasPacemaker);
    EXPECT_EQ(d.diagResult, c.statements) << "diagnosis " << diag;
    EXPECT_EQ(d.minnesotaCode, c.minnesota) << "diagnosis " << diag;
  }
}

TESTKIT_PRINT_CASES_BY_NAME(PacedCase)
INSTANTIATE_TEST_SUITE_P(
    ModesAndPacing, PacedRecord,
    ::testing::Values(PacedCase{0, false, {9120, 16007}, {68}}, PacedCase{3, false, {9120, 16007}, {68}},
                      PacedCase{1, false, {9120, 16007}, {}}, PacedCase{2, false, {9120, 16007}, {}},
                      PacedCase{4, false, {9120, 16007}, {}}, PacedCase{0, true, {9120, 16008}, {68}}),
    testkit::CaseNames());

TEST(RecordAnalysis, PacedRecordCarriesTheMarkersAtOnePointOfEveryAveragedBeat) {
  AnalysisSettings settings(0);
  CEcgData d = recordOf(pacedSpec(/*atrial=*/true));
  ASSERT_EQ(d.analysis_all(), 1);
  // Positions come in ascending order, so markers[0] is the atrial spike and markers[1] the
  // ventricular one.
  const std::vector<uint32_t> markers = drivertest::markerPositions(d.leads[0].samples);
  ASSERT_EQ(markers.size(), 2u);
  // The later marker may lie at most 30 ms after the QRS onset. At 500 per second that is 15
  // points, and the added 1 makes the strict comparison include the fifteenth.
  EXPECT_LT(markers[1], d.qrsOnset + d.timeToPoints(30) + 1);
  for (const tagDMLEADINFO& lead : d.leads) EXPECT_EQ(drivertest::markerPositions(lead.samples), markers);
}

// Keeps only the first `keep` pacemaker markers of lead I; the others become the sample before.
void keepMarkers(CEcgData& d, int keep) {
  std::vector<int16_t>& lead = d.leadData[0];
  // The counter goes down only at a marker, because && skips it for other samples. With keep 3 the
  // markers see 3, 2 and 1 and stay; the fourth sees 0 and is replaced. The loop starts at 1 since
  // it copies from the sample before.
  for (size_t i = 1; i < lead.size(); ++i)
    if (lead[i] == kMarker && keep-- <= 0) lead[i] = lead[i - 1];
}

// Both records come from the same paced signal and differ only in the number of markers left, so
// the limit lies between three and four.
TEST(RecordAnalysis, ARecordIsPacedFromTheFourthSpike) {
  AnalysisSettings settings(0);
  CEcgData three = recordOf(pacedSpec());
  keepMarkers(three, 3);
  ASSERT_EQ(three.analysis_all(), 1);
  EXPECT_FALSE(three.hasPacemaker);
  EXPECT_NE(three.diagResult.front(), 9120);
  EXPECT_NE(three.minnesotaCode, std::vector<int32_t>{68});

  CEcgData four = recordOf(pacedSpec());
  keepMarkers(four, 4);
  ASSERT_EQ(four.analysis_all(), 1);
  EXPECT_TRUE(four.hasPacemaker);
  ASSERT_EQ(four.diagResult.size(), 2u);
  EXPECT_EQ(four.diagResult[0], 9120);
  // The kind of pacing read from so few spikes is left open: any code from 16006 to 16009 will do.
  EXPECT_GE(four.diagResult[1], 16006);
  EXPECT_LE(four.diagResult[1], 16009);
  EXPECT_EQ(four.minnesotaCode, std::vector<int32_t>{68});
}

// 55 bpm lies between the two limits. With a limit of 50 it is normal sinus rhythm (1100), with 60
// it is bradycardia (1130), though the signal is the same.
TEST(RecordAnalysis, BradycardiaFollowsTheWorkstationLimit) {
  {
    AnalysisSettings settings(0, 50);
    CEcgData d = recordOf(sinusSpec(55));
    ASSERT_EQ(d.analysis_all(), 1);
    EXPECT_TRUE(contains(d.diagResult, 1100));
  }
  AnalysisSettings settings(0, 60);
  CEcgData d = recordOf(sinusSpec(55));
  ASSERT_EQ(d.analysis_all(), 1);
  EXPECT_TRUE(contains(d.diagResult, 1130));
}

// Codes of an earlier analysis stay in place when the analysis fails, and so does the measurement
// block that init zeroed.
void expectNothingProduced(CEcgData& d) {
  // Recognisable codes are put in first, so that a failing run that clears or rewrites them is
  // noticed. The caller's object is changed in place, which lets the caller check more of it
  // afterwards.
  d.diagResult = {9110, 1100};
  d.minnesotaCode = {10};
  CEcgData fresh = d;
  EXPECT_EQ(d.analysis_all(), 0);
  EXPECT_EQ(d.getDMBI(), fresh.getDMBI());
  EXPECT_EQ(d.diagResult, (std::vector<int32_t>{9110, 1100}));
  EXPECT_EQ(d.minnesotaCode, (std::vector<int32_t>{10}));
}

// No samples are written after init, so there is no beat to detect and the run has to fail with an
// empty beat list.
TEST(RecordAnalysis, FlatRecordFailsAndKeepsTheZerosOfInit) {
  AnalysisSettings settings(0);
  CEcgData d;
  ASSERT_TRUE(d.init(12, 500, 10, 50, true, true, true));
  expectNothingProduced(d);
  EXPECT_TRUE(d.beatInfo.empty());
}

class ShortRecord : public ::testing::TestWithParam<double> {};

// At 75 bpm a beat takes 800 ms, so even the 3 s record holds no more than four beats.
TEST_P(ShortRecord, WithTooFewBeatsFails) {
  AnalysisSettings settings(0);
  testecg::EcgSpec signalSpec = sinusSpec();
  signalSpec.seconds = GetParam();
  CEcgData d = recordOf(signalSpec);
  expectNothingProduced(d);
}

INSTANTIATE_TEST_SUITE_P(Seconds, ShortRecord, ::testing::Values(1.0, 2.0, 3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           // gtest allows no dot in a test name, and std::to_string(1.0) would
                           // give 1.000000. The cast yields 1Seconds; two lengths with the same
                           // whole part would collide.
                           return std::to_string(static_cast<int>(info.param)) + "Seconds";
                         });

// Rates that init accepts but whose millisecond windows the analysis cannot serve: the record is
// refused before any stage changes it, by both entry points.
class UnservedRate : public ::testing::TestWithParam<uint32_t> {};

TEST_P(UnservedRate, IsRefusedWithoutChangingTheRecord) {
  AnalysisSettings settings(0);
  const uint32_t rate = GetParam();
  testecg::EcgSpec signalSpec = sinusSpec();
  // The signal is made at 1000 per second and thinned out below, so the generator never has to
  // work at the tested rates.
  signalSpec.sampleRate = 1000;
  const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
  CEcgData d;
  ASSERT_TRUE(d.init(12, rate, 10, 50, true, true, true));
  // Point p at the low rate is sample p * 1000 / rate of the signal: at 200 per second point 3
  // takes sample 15. Each rate in the list divides 1000, so the step is a whole number.
  for (int lead = 0; lead < 12; ++lead)
    for (uint32_t p = 0; p < d.lenInPoint; ++p) d.leadData[lead][p] = ecg.leads[lead][p * 1000 / rate];
  d.diagResult = {9110};
  // Copied after the code is set, so the comparison covers that as well as the signal and the
  // measurements.
  const CEcgData before = d;
  EXPECT_EQ(d.analysis_all(), 0);
  EXPECT_TRUE(datamodel_test::sameMembers(d, before));
  EXPECT_EQ(d.analysis_after_location(false), 0);
  EXPECT_EQ(d.analysis_after_location(true), 0);
  EXPECT_TRUE(datamodel_test::sameMembers(d, before));
}

INSTANTIATE_TEST_SUITE_P(Rates, UnservedRate, ::testing::Values(200u, 125u, 100u, 40u, 8u, 1u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return std::to_string(info.param) + "Hz"; });

// The eight leads hold the signal that is analysed without trouble in a 12-lead object, so the
// lead count alone causes the refusal.
TEST(RecordAnalysis, RecordWithFewerThanTwelveLeadsIsRefused) {
  AnalysisSettings settings(0);
  const testecg::SyntheticEcg ecg = testecg::generate(sinusSpec());
  CEcgData d;
  ASSERT_TRUE(d.init(8, 500, 10, 50, true, true, true));
  for (int lead = 0; lead < 8; ++lead) d.leadData[lead] = ecg.leads[lead];
  expectNothingProduced(d);
}

// One short lead is enough for a refusal, even though the other eleven have their full length.
TEST(RecordAnalysis, LeadsShorterThanTheRecordAreRefused) {
  AnalysisSettings settings(0);
  CEcgData d = recordOf(sinusSpec());
  d.leadData[7].resize(100);
  expectNothingProduced(d);
}

}  // namespace
