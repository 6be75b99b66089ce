// The whole analysis end to end: every real LUDB record, and synthetic records whose rhythm,
// conduction and axis are known, with the workstation's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/interpretation/StatementCodes.h"
#include "tests/analysis/DriverRecords.h"
#include "tests/common/CaseNames.h"
#include "tests/common/LudbRecord.h"

namespace {

using drivertest::AnalysisSettings;
using drivertest::contains;
using drivertest::recordOf;
using drivertest::sinusSpec;

// One of these four codes is expected at the front of diagResult. The tests on real and varied
// records accept whichever of them comes, because it depends on the findings.
bool isJudgement(int32_t code) { return code == 9110 || code == 9120 || code == 9130 || code == 9140; }

// Real records have no exact expected codes here, so the checks are ranges and rules of form. A
// failed ASSERT ends the test at that record, while a failed EXPECT lets the loop go on; the trace
// names the record in both cases.
TEST(EndToEnd, EveryRealRecordIsAnalysedWithPlausibleResults) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  AnalysisSettings settings(0);
  const std::vector<int> numbers = ludb::listRecords();
  ASSERT_FALSE(numbers.empty());
  for (int number : numbers) {
    SCOPED_TRACE("record " + std::to_string(number));
    const std::optional<ludb::Record> record = ludb::loadRecord(number);
    ASSERT_TRUE(record);
    CEcgData d;
    ASSERT_TRUE(d.init(12, 500, 10, static_cast<uint32_t>(std::atoi(record->age.c_str())), record->sex == "M",
                       true, true));
    // The whole lead vector is replaced, so a record has to bring the 5000 points (500 per second
    // for 10 s) that init was told about. The driver refuses leads shorter than the record.
    for (int lead = 0; lead < 12; ++lead) d.leadData[lead] = record->leads[lead];
    ASSERT_EQ(d.analysis_all(), 1);

    // One judgement and at least one statement. Stopping here also keeps front() below from
    // reading an empty list.
    ASSERT_GE(d.diagResult.size(), 2u);
    EXPECT_TRUE(isJudgement(d.diagResult.front()));
    // The judgement may stand only at index 0; each later entry has to be a listed statement code.
    for (size_t i = 1; i < d.diagResult.size(); ++i) {
      EXPECT_TRUE(brennix::interpretation::isKnownStatementCode(d.diagResult[i])) << d.diagResult[i];
      EXPECT_FALSE(isJudgement(d.diagResult[i]));
    }
    EXPECT_FALSE(d.minnesotaCode.empty());
    EXPECT_FALSE(contains(d.minnesotaCode, 68));  // no pacemaker markers in these files

    const std::optional<double> marked = ludb::markedRateBpm(*record);
    ASSERT_TRUE(marked);
    // The tolerance is 20 % of the marked rate but at least 5 bpm: 12 bpm at a marked 60, and the
    // floor takes over below 25.
    EXPECT_NEAR(d.heartRate, *marked, std::max(5.0, 0.2 * *marked));
    // Durations are kept in points. At 500 per second a point is 2 ms, so 60 to 200 ms means 30 to
    // 100 points.
    const uint32_t qrsMs = d.qrsDuration * d.msPerPoint;
    EXPECT_GE(qrsMs, 60u);
    EXPECT_LE(qrsMs, 200u);
    EXPECT_GT(d.qtInterval, d.qrsDuration);
    EXPECT_GE(d.qrsAxis, -90);
    EXPECT_LE(d.qrsAxis, 270);
    for (const tagDMLEADINFO& lead : d.leads) EXPECT_FALSE(lead.samples.empty());
  }
}

struct SyntheticCase {
  const char* name;
  testecg::EcgSpec signalSpec;
  int32_t expectedStatement;
};

// Each case starts from plain sinus rhythm and changes only what its finding needs. The expected
// code has to be among the statements, but others may stand beside it.
std::vector<SyntheticCase> syntheticCases() {
  std::vector<SyntheticCase> cases;
  cases.push_back({"Sinus250", sinusSpec(75, 250), 1100});
  cases.push_back({"Sinus500", sinusSpec(75, 500), 1100});
  cases.push_back({"Sinus1000", sinusSpec(75, 1000), 1100});
  cases.push_back({"Bradycardia", sinusSpec(45), 1130});
  // At 120 bpm a beat lasts 500 ms. PR 140 and QT 300 put the end of T 440 ms after the P onset,
  // so the beat ends before the next P begins.
  testecg::EcgSpec tachy = sinusSpec(120);
  tachy.prMs = 140;
  tachy.qtMs = 300;
  cases.push_back({"Tachycardia", tachy, 1120});
  testecg::EcgSpec premature = sinusSpec(75);
  premature.ventricularPrematureBeats = {4};
  cases.push_back({"VentricularPremature", premature, 1570});
  testecg::EcgSpec avBlock = sinusSpec(75);
  avBlock.avBlock = testecg::AvBlock::FirstDegree;
  cases.push_back({"FirstDegreeAvBlock", avBlock, 2231});
  testecg::EcgSpec leftAxis = sinusSpec(75);
  leftAxis.qrsAxisDeg = -50;
  cases.push_back({"LeftAxisDeviation", leftAxis, 7200});
  // Noise, wander and hum together must not change the rhythm statement: the expected code is that
  // of the undisturbed record.
  testecg::EcgSpec noisy = sinusSpec(75);
  noisy.noiseUvRms = 30;
  noisy.baselineWanderUv = 300;
  noisy.mainsUv = 50;
  cases.push_back({"NoiseWanderAndHum", noisy, 1100});
  testecg::EcgSpec longRecord = sinusSpec(80);
  longRecord.seconds = 60;
  cases.push_back({"Minute", longRecord, 1100});
  return cases;
}

class SyntheticEndToEnd : public ::testing::TestWithParam<SyntheticCase> {};

TEST_P(SyntheticEndToEnd, FindsTheRecordsKnownFinding) {
  const SyntheticCase& c = GetParam();
  AnalysisSettings settings(0);
  const testecg::SyntheticEcg ecg = testecg::generate(c.signalSpec);
  CEcgData d = recordOf(ecg);
  ASSERT_EQ(d.analysis_all(), 1);
  EXPECT_FALSE(d.hasPacemaker);
  ASSERT_FALSE(d.diagResult.empty());
  EXPECT_TRUE(isJudgement(d.diagResult.front()));
  EXPECT_TRUE(contains(d.diagResult, c.expectedStatement)) << ::testing::PrintToString(d.diagResult);
  EXPECT_FALSE(d.minnesotaCode.empty());
  // The generator's own mean rate is the reference, so the premature beat is allowed for. The
  // tolerance is 10 % but at least 3 bpm, which makes 7.5 at 75 bpm.
  EXPECT_NEAR(d.heartRate, ecg.meanRateBpm, std::max(3.0, 0.1 * ecg.meanRateBpm));
  EXPECT_NEAR(d.qrsDuration * d.msPerPoint, c.signalSpec.qrsMs, 25);
}

TESTKIT_PRINT_CASES_BY_NAME(SyntheticCase)
INSTANTIATE_TEST_SUITE_P(Records, SyntheticEndToEnd, ::testing::ValuesIn(syntheticCases()),
                         testkit::CaseNames());

TEST(EndToEnd, PacedRecordsAtEveryRateGetThePacedCodes) {
  AnalysisSettings settings(0);
  for (int rate : {250, 500, 1000}) {
    for (bool atrial : {false, true}) {
      testecg::EcgSpec s = drivertest::pacedSpec(atrial);
      s.sampleRate = rate;
      CEcgData d = recordOf(s);
      ASSERT_EQ(d.analysis_all(), 1) << rate;
      ASSERT_EQ(d.diagResult.size(), 2u) << rate;
      EXPECT_EQ(d.diagResult[0], 9120);
      // The atrial flag adds a spike before each P and keeps the ventricular one, so 16008 stands
      // for a record with both and 16007 for ventricular spikes alone.
      EXPECT_EQ(d.diagResult[1], atrial ? 16008 : 16007) << rate;
      EXPECT_EQ(d.minnesotaCode, std::vector<int32_t>{68});
    }
  }
}

}  // namespace
