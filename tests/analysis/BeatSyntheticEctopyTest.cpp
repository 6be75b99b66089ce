// Premature beats, atrial fibrillation and AV block on synthetic records.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/analysis/BeatSyntheticSupport.h"

namespace {

using beattest::analyse;
using beattest::regularSpec;

// Rhythm class of every detected beat that matches a truth beat of the given kind.
std::vector<int> classesOf(const beattest::SyntheticRun& run, testecg::BeatKind kind) {
  // The result keeps the order of detection. A beat without a truth match has index -1, so that
  // test has to come before the lookup in the truth beats.
  std::vector<int> out;
  for (size_t i = 0; i < run.data.beatInfo.size(); ++i)
    if (run.truthOf[i] >= 0 && run.ecg.beats[run.truthOf[i]].kind == kind)
      out.push_back(run.data.beatInfo[i].rhythmClass);
  return out;
}

TEST(BeatSyntheticEctopy, VentricularPrematureBeatsAreClassTwoTheRestNormal) {
  testecg::EcgSpec signalSpec = regularSpec(70);
  signalSpec.ventricularPrematureBeats = {3, 7};
  // Unlike the other runs this one is not const, because isSVBlockDetect stores prConstant and
  // rrConstant in the record when it is called below.
  beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  // Comparing the whole list checks the number of matched premature beats as well as their class:
  // a missed one would shorten it.
  EXPECT_EQ(classesOf(run, testecg::BeatKind::VentricularPremature), (std::vector<int>{2, 2}));
  const auto& beats = run.data.beatInfo;
  // Only inner beats are compared, because the first and last carry class 4 even when their truth
  // kind is normal.
  for (size_t i = 1; i + 1 < beats.size(); ++i)
    if (run.ecg.beats[run.truthOf[i]].kind == testecg::BeatKind::Normal) {
      EXPECT_EQ(beats[i].rhythmClass, 0) << i;
    }
  EXPECT_FALSE(run.data.isSVBlockDetect());  // a ventricular beat keeps the slow P detector off
  EXPECT_TRUE(run.data.pWavePos.empty());
}

TEST(BeatSyntheticEctopy, SupraventricularPrematureBeatIsClassOne) {
  testecg::EcgSpec signalSpec = regularSpec(70);
  signalSpec.supraventricularPrematureBeats = {5};
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  EXPECT_EQ(classesOf(run, testecg::BeatKind::SupraventricularPremature), (std::vector<int>{1}));
  int normals = 0;
  for (size_t i = 1; i + 1 < run.data.beatInfo.size(); ++i) normals += run.data.beatInfo[i].rhythmClass == 0;
  // Two edge beats and one premature beat are not class 0. With 12 detected beats, 10 are visited
  // by the loop and 9 of them must be normal.
  EXPECT_EQ(normals, static_cast<int>(run.data.beatInfo.size()) - 3);
}

TEST(BeatSyntheticEctopy, AtrialFibrillationIsDetectedWithoutPrematureMarks) {
  testecg::EcgSpec signalSpec = regularSpec(90);
  signalSpec.rhythm = testecg::Rhythm::AtrialFibrillation;
  signalSpec.seed = 7;
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  EXPECT_EQ(beattest::falseDetections(run), 0);
  // The RR spread withdraws every supraventricular mark; nothing is ventricular.
  for (const tagBEATINFO& b : run.data.beatInfo) {
    EXPECT_NE(b.rhythmClass, 1);
    EXPECT_NE(b.rhythmClass, 2);
  }
  // The cast forces a division in double, as a whole-number division would cut the ratio to 0. At
  // 90 per minute the mean RR is about 333 points, so the deviation must exceed roughly 23 points.
  EXPECT_GT(static_cast<double>(run.data.rrDeviation) / run.data.avrRRInterval, 0.07);
}

TEST(BeatSyntheticAvBlock, FirstDegreeBlockGivesLongPrAndEveryPWave) {
  testecg::EcgSpec signalSpec = regularSpec(60);
  signalSpec.avBlock = testecg::AvBlock::FirstDegree;
  // These values replace the 160 ms and 380 ms that regularSpec chooses at this rate. With an RR
  // of 1000 ms the P wave starts 700 ms after the previous QRS onset, well clear of a T wave that
  // ends near 360 ms.
  signalSpec.prMs = 300;
  signalSpec.qtMs = 360;
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.missed, 0);
  const auto& beats = run.data.beatInfo;
  for (size_t i = 1; i + 1 < beats.size(); ++i) {
    const testecg::Beat& truth = run.ecg.beats[run.truthOf[i]];
    EXPECT_NEAR(static_cast<int>(beats[i].pOnset), truth.pOnset, 20) << i;
    // 260 ms is 130 points at 500 per second, 20 fewer than the true PR of 150. The subtraction is
    // unsigned; the cast turns a P onset placed after the QRS into a negative number, which fails.
    EXPECT_GE(static_cast<int>(beats[i].qrsOnset - beats[i].pOnset), 260 / 2) << i;
  }
  // Constant PR and RR at 60 bpm: the slow P detector runs and finds the P waves.
  EXPECT_TRUE(run.data.prConstant);
  EXPECT_TRUE(run.data.rrConstant);
  size_t pInside = 0;
  for (const testecg::Beat& b : run.ecg.beats) pInside += b.pOnset >= 100;
  // One wave more or less than the truth is accepted, since a P wave near a record end may be lost
  // or gained. Adding 1 on the left avoids subtracting from an unsigned count that could be zero.
  EXPECT_GE(run.data.pWavePos.size() + 1, pInside);
  EXPECT_LE(run.data.pWavePos.size(), pInside + 1);
  for (uint32_t p : run.data.pWavePos) {
    const bool nearTruth = std::any_of(run.ecg.beats.begin(), run.ecg.beats.end(), [&](const testecg::Beat& b) {
      // The casts keep the comparison signed: for a P onset below 25 the lower limit is negative
      // and would become a huge number next to an unsigned p. The margin of 25 points is 50 ms.
      return b.pOnset != testecg::kNone && static_cast<int>(p) >= b.pOnset - 25 && static_cast<int>(p) <= b.pOffset + 25;
    });
    EXPECT_TRUE(nearTruth) << p;
  }
}

TEST(BeatSyntheticAvBlock, NonConductedPWavesMakeNoBeat) {
  testecg::EcgSpec signalSpec = regularSpec(75);
  signalSpec.avBlock = testecg::AvBlock::SecondDegree;
  signalSpec.conductionRatio = 3;
  const beattest::SyntheticRun run = analyse(signalSpec);
  ASSERT_TRUE(run.ok);
  // Without a blocked P wave in the record the checks below would prove nothing about
  // non-conducted ones.
  ASSERT_FALSE(run.ecg.blockedP.empty());
  EXPECT_EQ(run.missed, 0);
  // A blocked P wave taken for a QRS would have no truth beat within the 150 ms matching window
  // and would show up here.
  EXPECT_EQ(beattest::falseDetections(run), 0);
  for (const tagBEATINFO& b : run.data.beatInfo) EXPECT_NE(b.rhythmClass, 2);
}

}  // namespace
