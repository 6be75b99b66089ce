#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "tests/common/SyntheticEcg.h"

namespace testecg {
namespace {

double netArea(const std::vector<int16_t>& lead, int from, int to) {
  double sum = 0;
  for (int i = from; i <= to; ++i) sum += lead[i];
  return sum;
}

// The frontal axis from the net QRS areas of I and aVF (aVF spans sqrt(3)/2 of a unit dipole).
double axisFromNetAreas(const SyntheticEcg& ecg, const Beat& beat) {
  const double one = netArea(ecg.leads[I], beat.qrsOnset, beat.qrsOffset);
  const double avf = netArea(ecg.leads[aVF], beat.qrsOnset, beat.qrsOffset);
  return std::atan2(2.0 * avf / std::sqrt(3.0), one) * 180.0 / std::numbers::pi;
}

EcgSpec noisySpec(int sampleRate) {
  EcgSpec signalSpec;
  signalSpec.sampleRate = sampleRate;
  signalSpec.noiseUvRms = 20;
  signalSpec.baselineWanderUv = 150;
  signalSpec.mainsUv = 40;
  signalSpec.mainsHz = 60;
  signalSpec.seed = 7;
  return signalSpec;
}

TEST(SyntheticEcg, LimbLeadsKeepEinthovenAndGoldbergerRelations) {
  for (int rate : {250, 500, 1000}) {
    const SyntheticEcg ecg = generate(noisySpec(rate));
    ASSERT_EQ(ecg.samples(), rate * 10);
    for (int i = 0; i < ecg.samples(); ++i) {
      const int one = ecg.leads[I][i], two = ecg.leads[II][i];
      ASSERT_EQ(ecg.leads[III][i], two - one) << "rate " << rate << " sample " << i;
      ASSERT_LE(std::abs(ecg.leads[aVR][i] + (one + two) / 2.0), 0.5 + 1e-9);
      ASSERT_LE(std::abs(ecg.leads[aVL][i] - (one - two / 2.0)), 0.5 + 1e-9);
      ASSERT_LE(std::abs(ecg.leads[aVF][i] - (two - one / 2.0)), 0.5 + 1e-9);
    }
  }
}

TEST(SyntheticEcg, InterleavedHoldsTwelveValuesPerInstantInLeadOrder) {
  const SyntheticEcg ecg = generate(noisySpec(500));
  const auto interleaved = ecg.interleaved();
  ASSERT_EQ(interleaved.size(), static_cast<size_t>(ecg.samples()) * kLeadCount);
  for (int i : {0, 1234, ecg.samples() - 1})
    for (int lead = 0; lead < kLeadCount; ++lead) EXPECT_EQ(interleaved[i * kLeadCount + lead], ecg.leads[lead][i]);
}

TEST(SyntheticEcg, SameSeedGivesSameRecordAndOtherSeedAnother) {
  EcgSpec signalSpec = noisySpec(500);
  signalSpec.rhythm = Rhythm::AtrialFibrillation;
  const SyntheticEcg first = generate(signalSpec), second = generate(signalSpec);
  EXPECT_EQ(first.leads, second.leads);
  EXPECT_EQ(first.rrSamples, second.rrSamples);
  signalSpec.seed = 8;
  EXPECT_NE(generate(signalSpec).leads, first.leads);
}

TEST(SyntheticEcg, BeatTruthFollowsTheRequestedRate) {
  struct Case { int sampleRate; double bpm; double seconds; };
  for (const Case c : {Case{250, 45, 20}, Case{500, 60, 10}, Case{500, 75, 10}, Case{1000, 120, 10}}) {
    EcgSpec signalSpec;
    signalSpec.sampleRate = c.sampleRate;
    signalSpec.heartRateBpm = c.bpm;
    signalSpec.seconds = c.seconds;
    signalSpec.qtMs = std::min(380.0, 60000.0 / c.bpm - 200.0);
    const SyntheticEcg ecg = generate(signalSpec);
    SCOPED_TRACE(c.bpm);
    const int expectedRr = static_cast<int>(std::lround(60.0 * c.sampleRate / c.bpm));
    ASSERT_GE(ecg.beats.size(), static_cast<size_t>(c.seconds * c.bpm / 60.0) - 1);
    ASSERT_EQ(ecg.rrSamples.size(), ecg.beats.size() - 1);
    for (int rr : ecg.rrSamples) EXPECT_NEAR(rr, expectedRr, 1);
    EXPECT_NEAR(ecg.meanRateBpm, c.bpm, 0.5);
    for (const Beat& beat : ecg.beats) {
      EXPECT_EQ(beat.kind, BeatKind::Normal);
      EXPECT_LT(beat.pOnset, beat.pOffset);
      EXPECT_LE(beat.pOffset, beat.qrsOnset);
      EXPECT_LT(beat.qrsOnset, beat.rPeak);
      EXPECT_LT(beat.rPeak, beat.qrsOffset);
      EXPECT_LT(beat.qrsOffset, beat.tEnd);
      EXPECT_LT(beat.tEnd, ecg.samples());
      EXPECT_NEAR(beat.qrsOffset - beat.qrsOnset, signalSpec.qrsMs * c.sampleRate / 1000.0, 1);
      EXPECT_NEAR(beat.qrsOnset - beat.pOnset, signalSpec.prMs * c.sampleRate / 1000.0, 1);
      EXPECT_NEAR(beat.tEnd - beat.qrsOnset, signalSpec.qtMs * c.sampleRate / 1000.0, 1);
    }
  }
}

TEST(SyntheticEcg, WavesHaveRealisticAmplitudesAndRUpstroke) {
  const SyntheticEcg ecg = generate(EcgSpec{});  // axis 60: lead II carries the full dipole
  for (const Beat& beat : ecg.beats) {
    int peak = 0, peakAt = beat.qrsOnset;
    for (int i = beat.qrsOnset; i <= beat.qrsOffset; ++i)
      if (ecg.leads[II][i] > peak) peak = ecg.leads[II][i], peakAt = i;
    EXPECT_GE(peak, 1000);
    EXPECT_LE(peak, 2000);
    EXPECT_NEAR(peakAt, beat.rPeak, 1);
    const double upstrokeMs = (beat.rPeak - beat.qrsOnset) * 1000.0 / ecg.sampleRate;
    EXPECT_GE(upstrokeMs, 20);
    EXPECT_LE(upstrokeMs, 45);
    int pPeak = 0, tPeak = 0;
    for (int i = beat.pOnset; i <= beat.pOffset; ++i) pPeak = std::max<int>(pPeak, ecg.leads[II][i]);
    for (int i = beat.qrsOffset; i <= beat.tEnd; ++i) tPeak = std::max<int>(tPeak, ecg.leads[II][i]);
    EXPECT_GE(pPeak, 100);
    EXPECT_LE(pPeak, 200);
    EXPECT_GE(tPeak, 200);
    EXPECT_LE(tPeak, 500);
  }
}

TEST(SyntheticEcg, PrecordialRWavesGrowFromV1ToV5) {
  const SyntheticEcg ecg = generate(EcgSpec{});
  const Beat& beat = ecg.beats.at(2);
  auto tallest = [&](int lead) {
    int r = 0;
    for (int i = beat.qrsOnset; i <= beat.qrsOffset; ++i) r = std::max<int>(r, ecg.leads[lead][i]);
    return r;
  };
  auto deepest = [&](int lead) {
    int s = 0;
    for (int i = beat.qrsOnset; i <= beat.qrsOffset; ++i) s = std::min<int>(s, ecg.leads[lead][i]);
    return -s;
  };
  for (int lead = V1; lead < V5; ++lead) EXPECT_LT(tallest(lead), tallest(lead + 1)) << leadName(lead);
  EXPECT_GT(deepest(V1), tallest(V1));  // rS in V1
  EXPECT_GT(tallest(V6), deepest(V6));  // qR in V6
}

TEST(SyntheticEcg, FrontalAxisFromNetQrsAreasIsTheRequestedOne) {
  for (double axis : {-75.0, -30.0, 0.0, 45.0, 60.0, 90.0, 120.0, 170.0}) {
    EcgSpec signalSpec;
    signalSpec.qrsAxisDeg = axis;
    signalSpec.noiseUvRms = 10;
    const SyntheticEcg ecg = generate(signalSpec);
    ASSERT_FALSE(ecg.beats.empty());
    for (const Beat& beat : ecg.beats) EXPECT_NEAR(axisFromNetAreas(ecg, beat), axis, 2.0) << "axis " << axis;
  }
}

TEST(SyntheticEcg, VentricularPrematureBeatIsEarlyWideWithoutPAndFullyCompensated) {
  EcgSpec signalSpec;
  signalSpec.ventricularPrematureBeats = {3};
  const SyntheticEcg ecg = generate(signalSpec);
  ASSERT_GT(ecg.beats.size(), 5u);
  const int rr = 500;
  const Beat& vpb = ecg.beats[3];
  EXPECT_EQ(vpb.kind, BeatKind::VentricularPremature);
  EXPECT_EQ(vpb.pOnset, kNone);
  EXPECT_GE(vpb.qrsOffset - vpb.qrsOnset, 70);  // >= 140 ms
  EXPECT_EQ(ecg.beats[3].qrsOnset - ecg.beats[2].qrsOnset, 300);
  EXPECT_EQ(ecg.beats[4].qrsOnset - ecg.beats[2].qrsOnset, 2 * rr);
  EXPECT_EQ(ecg.beats[4].kind, BeatKind::Normal);
}

TEST(SyntheticEcg, SupraventricularPrematureBeatIsEarlyNarrowWithPAndResetsTheSinus) {
  EcgSpec signalSpec;
  signalSpec.supraventricularPrematureBeats = {2};
  const SyntheticEcg ecg = generate(signalSpec);
  const Beat& early = ecg.beats.at(2);
  EXPECT_EQ(early.kind, BeatKind::SupraventricularPremature);
  EXPECT_NE(early.pOnset, kNone);
  EXPECT_EQ(early.qrsOffset - early.qrsOnset, 45);
  EXPECT_EQ(early.qrsOnset - ecg.beats[1].qrsOnset, 300);
  EXPECT_EQ(ecg.beats.at(3).qrsOnset - early.qrsOnset, 500);
}

TEST(SyntheticEcg, AtrialFibrillationIsIrregularWithoutPWaves) {
  EcgSpec signalSpec;
  signalSpec.rhythm = Rhythm::AtrialFibrillation;
  signalSpec.heartRateBpm = 90;
  signalSpec.qtMs = 320;
  const SyntheticEcg ecg = generate(signalSpec);
  ASSERT_GT(ecg.rrSamples.size(), 8u);
  const auto [low, high] = std::minmax_element(ecg.rrSamples.begin(), ecg.rrSamples.end());
  EXPECT_GT(*high - *low, 0.15 * 333);
  for (const Beat& beat : ecg.beats) EXPECT_EQ(beat.pOnset, kNone);
  // The fibrillatory baseline moves between beats.
  const Beat& beat = ecg.beats[1];
  int low1 = 0, high1 = 0;
  for (int i = beat.tEnd + 5; i < ecg.beats[2].qrsOnset - 5; ++i) {
    low1 = std::min<int>(low1, ecg.leads[V1][i]);
    high1 = std::max<int>(high1, ecg.leads[V1][i]);
  }
  EXPECT_GT(high1 - low1, 40);
}

TEST(SyntheticEcg, AvBlocksLengthenPrOrDropQrs) {
  EcgSpec first;
  first.avBlock = AvBlock::FirstDegree;
  for (const Beat& beat : generate(first).beats) EXPECT_GE(beat.qrsOnset - beat.pOnset, 140);

  EcgSpec second;
  second.avBlock = AvBlock::SecondDegree;
  second.conductionRatio = 3;
  const SyntheticEcg ecg = generate(second);
  ASSERT_GE(ecg.blockedP.size(), 2u);
  // Two conducted beats, then a P without QRS: the RR pattern is RR, 2 RR, RR, 2 RR...
  EXPECT_EQ(ecg.rrSamples.at(0), 500);
  EXPECT_EQ(ecg.rrSamples.at(1), 1000);
  for (const BlockedP& p : ecg.blockedP)
    for (const Beat& beat : ecg.beats) EXPECT_TRUE(p.pOffset < beat.qrsOnset - 40 || p.pOnset > beat.tEnd);
}

TEST(SyntheticEcg, PacedBeatsCarrySpikeMarkersInLeadIOnly) {
  EcgSpec signalSpec;
  signalSpec.rhythm = Rhythm::Paced;
  signalSpec.atrialPacing = true;
  const SyntheticEcg ecg = generate(signalSpec);
  int markers = 0;
  for (int i = 0; i < ecg.samples(); ++i) {
    markers += ecg.leads[I][i] == kPaceMarker;
    for (int lead = II; lead < kLeadCount; ++lead) ASSERT_NE(ecg.leads[lead][i], kPaceMarker);
  }
  EXPECT_EQ(markers, static_cast<int>(2 * ecg.beats.size()));
  for (const Beat& beat : ecg.beats) {
    EXPECT_EQ(beat.kind, BeatKind::Paced);
    ASSERT_NE(beat.ventricularSpike, kNone);
    EXPECT_EQ(ecg.leads[I][beat.ventricularSpike], kPaceMarker);
    EXPECT_LT(beat.ventricularSpike, beat.qrsOnset);
    EXPECT_EQ(ecg.leads[I][beat.atrialSpike], kPaceMarker);
    EXPECT_LT(beat.atrialSpike, beat.pOnset + 1);
    EXPECT_GE(beat.qrsOffset - beat.qrsOnset, 70);
  }
}

TEST(SyntheticEcg, ExtremeSettingsStillGiveOrderedWholeBeats) {
  EcgSpec fibrillation;
  fibrillation.rhythm = Rhythm::AtrialFibrillation;
  fibrillation.afIrregularity = 2.0;
  EcgSpec coupled;
  coupled.prematurity = 0.0;
  coupled.ventricularPrematureBeats = {1, 2, 3};
  EcgSpec fast;
  fast.heartRateBpm = 400;
  EcgSpec empty;
  empty.seconds = 0;
  for (const EcgSpec& signalSpec : {fibrillation, coupled, fast, empty}) {
    const SyntheticEcg ecg = generate(signalSpec);
    for (size_t b = 1; b < ecg.beats.size(); ++b) EXPECT_GT(ecg.beats[b].qrsOnset, ecg.beats[b - 1].qrsOnset);
    for (const Beat& beat : ecg.beats) EXPECT_LT(beat.tEnd, ecg.samples());
  }
}

TEST(SyntheticEcg, FlatLeadsAreZeroAndOthersAreNot) {
  EcgSpec signalSpec;
  signalSpec.flatLeadMask = (1u << V3) | (1u << aVL);
  const SyntheticEcg ecg = generate(signalSpec);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    const bool flat = signalSpec.flatLeadMask & (1u << lead);
    const bool allZero = std::all_of(ecg.leads[lead].begin(), ecg.leads[lead].end(), [](int16_t v) { return v == 0; });
    EXPECT_EQ(allZero, flat) << leadName(lead);
  }
}

TEST(SyntheticEcg, MainsHumHasTheRequestedFrequency) {
  for (int hz : {50, 60}) {
    EcgSpec signalSpec;
    signalSpec.qrsAmplitudeUv = signalSpec.pAmplitudeUv = signalSpec.tAmplitudeUv = 0;
    signalSpec.mainsHz = hz;
    signalSpec.mainsUv = 100;
    const SyntheticEcg ecg = generate(signalSpec);
    // Correlate lead V2 with the two quadratures of the expected frequency and a wrong one.
    auto power = [&](double f) {
      double c = 0, s = 0;
      for (int i = 0; i < ecg.samples(); ++i) {
        c += ecg.leads[V2][i] * std::cos(2 * std::numbers::pi * f * i / ecg.sampleRate);
        s += ecg.leads[V2][i] * std::sin(2 * std::numbers::pi * f * i / ecg.sampleRate);
      }
      return std::hypot(c, s) * 2 / ecg.samples();
    };
    EXPECT_NEAR(power(hz), 100, 3);
    EXPECT_LT(power(hz == 50 ? 60 : 50), 3);
  }
}

}  // namespace
}  // namespace testecg
