// The whole beat analysis: records it refuses, records without beats, and what it leaves behind.
#include <gtest/gtest.h>

#include "tests/analysis/BeatSyntheticSupport.h"
#include "tests/analysis/BeatTestRecord.h"

namespace {

// Runs detectBeats as a whole and checks its return value together with what it leaves in the
// record. Refused input, a record without beats and a successful run all have to end with the
// large intermediate vectors empty, while the results stay available after success.
TEST(BeatSequence, AFlatRecordFailsAndLeavesNoWorkVectors) {
  CData d = beattest::zeroRecord();
  EXPECT_FALSE(d.detectBeats());
  EXPECT_TRUE(d.beatInfo.empty());
  EXPECT_TRUE(d.diffData.empty());
  EXPECT_TRUE(d.spaceSpeed.empty());
}

TEST(BeatSequence, RecordsOutsideTheAnalysisRangeAreRefused) {
  CData eightLeads;
  ASSERT_TRUE(eightLeads.init(8, 500, 10));
  EXPECT_FALSE(eightLeads.detectBeats());
  CData slow;
  ASSERT_TRUE(slow.init(12, 200, 10));  // 5 ms per point: several windows would vanish
  EXPECT_FALSE(slow.detectBeats());
  // One lead shorter than lenInPoint is enough to refuse the whole record, even though the other
  // eleven are complete.
  CData shortLead = beattest::zeroRecord();
  shortLead.leadData[7].resize(100);
  EXPECT_FALSE(shortLead.detectBeats());
  EXPECT_TRUE(shortLead.diffData.empty());
  CData empty;
  EXPECT_FALSE(empty.detectBeats());
}

TEST(BeatSequence, ASuccessfulRunEmptiesItsWorkVectorsAndKeepsItsResults) {
  testecg::EcgSpec signalSpec = beattest::regularSpec(75);
  const beattest::SyntheticRun run = beattest::analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_TRUE(run.data.diffData.empty());
  EXPECT_TRUE(run.data.spaceSpeed.empty());
  // Entry i of detectPositions and entry i of beatInfo describe the same beat. The truthOf list in
  // SyntheticRun is built from the positions but used to index beatInfo, so it depends on this.
  EXPECT_EQ(run.data.detectPositions.size(), run.data.beatInfo.size());
  EXPECT_EQ(run.data.leadNoisy.size(), 12u);
  EXPECT_FALSE(run.data.templates.empty());
  for (const tagBEATINFO& b : run.data.beatInfo) {
    EXPECT_LT(b.qrsOnset, b.qrsOffset);
    EXPECT_LT(b.qrsOffset, b.tOffset);
    EXPECT_EQ(b.leadNoise.size(), 12u);
    // Noise is kept for twelve leads but amplitude for eight, so one lead index does not fit both
    // vectors.
    EXPECT_EQ(b.leadAmplitude.size(), 8u);
  }
}

}  // namespace
