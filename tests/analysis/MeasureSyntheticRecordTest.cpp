// The beat analysis and every measurement stage on synthetic records with known truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "tests/analysis/MeasureTestRecords.h"

namespace {

using measuretest::analyse;
using measuretest::loadSynthetic;

// Checks the whole measuring path against signals whose heart rate, intervals, axes and amplitudes
// were chosen beforehand. measure() generates a signal from a specification, loads it into a
// record, runs beat analysis and measurement, and hands back the record with the generator's mean
// rate and the success flag. The tests change a few fields of the specification and compare the
// record with them. Durations in the record are counts of sample points, so ms() converts them
// before they meet the generator's milliseconds.
struct Measured {
  bool ok = false;
  double trueRate = 0;
  CEcgData d;
  int ms(uint32_t points) const { return static_cast<int>(points) * d.msPerPoint; }
};

// The record comes back even when the analysis fails, so a caller has to look at ok before using
// the figures.
Measured measure(const testecg::EcgSpec& signalSpec) {
  const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
  Measured m;
  m.trueRate = ecg.meanRateBpm;
  m.d = loadSynthetic(ecg);
  m.ok = analyse(m.d);
  return m;
}

double projection(double axisDegrees, double leadDegrees) {
  return std::cos((axisDegrees - leadDegrees) * std::numbers::pi / 180.0);
}

// Interval figures within 20 ms of the generator's, the rate within a beat per minute.
TEST(MeasureSyntheticRecord, IntervalsAndRateAtEverySampleRate) {
  for (int sampleRate : {250, 500, 1000}) {
    for (double bpm : {60.0, 75.0}) {
      testecg::EcgSpec signalSpec;
      signalSpec.sampleRate = sampleRate;
      signalSpec.heartRateBpm = bpm;
      const Measured m = measure(signalSpec);
      SCOPED_TRACE(testing::Message() << sampleRate << "/s, " << bpm << " bpm");
      ASSERT_TRUE(m.ok);
      EXPECT_EQ(m.d.pStatus, 1);
      EXPECT_NEAR(m.d.heartRate, m.trueRate, 1.0);
      EXPECT_NEAR(m.ms(m.d.prInterval), signalSpec.prMs, 20);
      EXPECT_NEAR(m.ms(m.d.qrsDuration), signalSpec.qrsMs, 20);
      EXPECT_NEAR(m.ms(m.d.qtInterval), signalSpec.qtMs, 20);
      // QTc by Bazett from the integer rate.
      const double rr = 60.0 / m.d.heartRate;
      // Both intervals are in points and the quotient is cut, not rounded: at 75 bpm rr is 0.8, so
      // a QT of 200 points gives 223.6 and is expected as 223.
      EXPECT_EQ(m.d.qtcInterval, static_cast<uint32_t>(m.d.qtInterval / std::sqrt(rr)));
    }
  }
}

TEST(MeasureSyntheticRecord, FrontalAxesOfKnownDipoles) {
  for (double qrsAxis : {-30.0, 0.0, 60.0, 90.0, 120.0}) {
    testecg::EcgSpec signalSpec;
    signalSpec.qrsAxisDeg = qrsAxis;
    signalSpec.pAxisDeg = 55;
    signalSpec.tAxisDeg = 30;
    signalSpec.noiseUvRms = 5;  // a perfectly flat lead I (axis 90) exists only on paper
    const Measured m = measure(signalSpec);
    SCOPED_TRACE(testing::Message() << "QRS axis " << qrsAxis);
    ASSERT_TRUE(m.ok);
    EXPECT_NEAR(m.d.qrsAxis, qrsAxis, 3);
    EXPECT_NEAR(m.d.pAxis, 55, 3);
    EXPECT_NEAR(m.d.tAxis, 30, 5);
  }
}

TEST(MeasureSyntheticRecord, AmplitudesFollowTheDipoleProjections) {
  testecg::EcgSpec signalSpec;  // QRS axis 60, P 55, T 45
  const Measured m = measure(signalSpec);
  ASSERT_TRUE(m.ok);
  const tagDMLEADINFO& two = m.d.leads[testecg::II];
  const tagDMLEADINFO& one = m.d.leads[testecg::I];
  EXPECT_NEAR(two.qrs.r.amplitude, signalSpec.qrsAmplitudeUv, 0.05 * signalSpec.qrsAmplitudeUv);
  EXPECT_NEAR(one.qrs.r.amplitude, signalSpec.qrsAmplitudeUv * projection(60, 0), 0.05 * signalSpec.qrsAmplitudeUv);
  EXPECT_NEAR(two.tPosAmplitude, signalSpec.tAmplitudeUv * projection(45, 60), 0.1 * signalSpec.tAmplitudeUv);
  EXPECT_NEAR(two.pPos.amplitude, signalSpec.pAmplitudeUv * projection(55, 60), 0.2 * signalSpec.pAmplitudeUv);
  EXPECT_STREQ(two.qrs.label, "qRs");
  // aVR looks at the heart from the opposite side: a negative QRS and an inverted T.
  const tagDMLEADINFO& aVR = m.d.leads[testecg::aVR];
  // aVR points to -150 degrees, so a QRS axis of 60 projects there with a factor of about -0.87
  // and the T axis of 45 with about -0.97.
  EXPECT_LT(aVR.qrs.s.amplitude, -1000);
  EXPECT_LT(aVR.tNegAmplitude, -250);
  EXPECT_EQ(aVR.tPosAmplitude, 0);
  // V1 is an rS lead of the precordial progression.
  EXPECT_STREQ(m.d.leads[testecg::V1].qrs.label, "rS");
  for (const tagDMLEADINFO& record : m.d.leads) EXPECT_FALSE(record.deltaWave);
}

TEST(MeasureSyntheticRecord, WideQrsOfBundleBranchWidth) {
  testecg::EcgSpec signalSpec;
  signalSpec.qrsMs = 150;
  const Measured m = measure(signalSpec);
  ASSERT_TRUE(m.ok);
  EXPECT_GE(m.ms(m.d.qrsDuration), 120);
  EXPECT_NEAR(m.ms(m.d.qrsDuration), 150, 20);
  // PR ends where the QRS begins, so this also catches a widened QRS whose onset is marked too
  // early or too late.
  EXPECT_NEAR(m.ms(m.d.prInterval), signalSpec.prMs, 20);
}

TEST(MeasureSyntheticRecord, FirstDegreeAvBlockKeepsConstantPrAndMeasuresItsLength) {
  testecg::EcgSpec signalSpec;
  signalSpec.avBlock = testecg::AvBlock::FirstDegree;  // PR 280 ms
  const Measured m = measure(signalSpec);
  ASSERT_TRUE(m.ok);
  // The status stays 1 because every P is still conducted, only late; the block states in the next
  // test have no PR to report.
  EXPECT_EQ(m.d.pStatus, 1);
  EXPECT_GT(m.ms(m.d.prInterval), 200);
  EXPECT_NEAR(m.ms(m.d.prInterval), 280, 20);
}

TEST(MeasureSyntheticRecord, SecondDegreeBlockGivesItsConductionState) {
  struct Case {
    int ratio;
    int32_t status;
  };
  // 3:2 with constant PR: pauses after a blocked P; 2:1: RR twice the PP.
  for (const Case& c : {Case{3, 6}, Case{2, 4}}) {
    testecg::EcgSpec signalSpec;
    signalSpec.avBlock = testecg::AvBlock::SecondDegree;
    signalSpec.conductionRatio = c.ratio;
    const Measured m = measure(signalSpec);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.d.pStatus, c.status) << c.ratio;
    EXPECT_EQ(m.d.prInterval, 0u);
    EXPECT_EQ(m.d.pAxis, 0);
  }
}

TEST(MeasureSyntheticRecord, AtrialFibrillationHasNoPWavesAndAnIrregularRate) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    testecg::EcgSpec signalSpec;
    signalSpec.rhythm = testecg::Rhythm::AtrialFibrillation;
    signalSpec.heartRateBpm = 80;
    signalSpec.seed = seed;
    const Measured m = measure(signalSpec);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.d.pStatus, 2);
    // The cast matters: an integer quotient of a deviation smaller than the average would be 0 and
    // could never pass 0.07.
    EXPECT_GT(static_cast<double>(m.d.rrDeviation) / m.d.avrRRInterval, 0.07);
    EXPECT_NEAR(m.d.heartRate, m.trueRate, 0.1 * m.trueRate);
    EXPECT_EQ(m.d.prInterval, 0u);
    EXPECT_EQ(m.d.pAxis, 0);
    for (const tagDMLEADINFO& record : m.d.leads) {
      EXPECT_EQ(record.pPos, tagWAVEPART{});
      EXPECT_EQ(record.pNeg, tagWAVEPART{});
    }
  }
}

TEST(MeasureSyntheticRecord, PrematureVentricularBeatsStayOutOfTheDominantBeat) {
  testecg::EcgSpec plain;
  const Measured reference = measure(plain);
  testecg::EcgSpec signalSpec;
  signalSpec.ventricularPrematureBeats = {3, 6};
  const Measured m = measure(signalSpec);
  ASSERT_TRUE(reference.ok);
  ASSERT_TRUE(m.ok);
  // Compared with a run of the same signal without premature beats rather than with the
  // specification, so a bias common to both cancels out and 4 ms can be asked for instead of 20.
  EXPECT_NEAR(m.ms(m.d.qrsDuration), reference.ms(reference.d.qrsDuration), 4);
  EXPECT_NEAR(m.d.qrsAxis, reference.d.qrsAxis, 2);
  EXPECT_STREQ(m.d.leads[testecg::II].qrs.label, reference.d.leads[testecg::II].qrs.label);
}

TEST(MeasureSyntheticRecord, FlatDetectionLeadDoesNotStopTheMeasurement) {
  testecg::EcgSpec signalSpec;
  signalSpec.flatLeadMask = 1u << testecg::I;
  const Measured m = measure(signalSpec);
  ASSERT_TRUE(m.ok);
  EXPECT_NEAR(m.ms(m.d.qrsDuration), signalSpec.qrsMs, 20);
  EXPECT_NEAR(m.d.heartRate, m.trueRate, 1.0);
}

TEST(MeasureSyntheticRecord, FlatRecordIsNotMeasured) {
  testecg::EcgSpec signalSpec;
  signalSpec.flatLeadMask = 0xFFF;
  Measured m = measure(signalSpec);
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.d.heartRate, 0u);
  EXPECT_EQ(m.d.qrsDuration, 0u);
  // After a failure the figures stay 0 and the averaged beats empty, so leftovers cannot be taken
  // for a measurement.
  for (const tagDMLEADINFO& record : m.d.leads) EXPECT_TRUE(record.samples.empty());
}

}  // namespace
