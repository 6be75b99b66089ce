#include "tests/common/SyntheticEcg.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace testecg {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFirstPOnsetSeconds = 0.2;
constexpr double kFirstDegreeMinPrMs = 280.0;
constexpr double kPacedAxisDeg = -70.0;
constexpr double kVentricularAxisTurnDeg = 160.0;
constexpr double kPhysiologicalMax = 32766.0;  // 32767 is the pacemaker marker

// Precordial weights of the narrow QRS parts (q, R, S), of P and of T, V1..V6.
constexpr double kPrecordialQ[6] = {0.0, 0.0, 0.0, 0.05, 0.1, 0.12};
constexpr double kPrecordialR[6] = {0.2, 0.35, 0.6, 1.1, 1.2, 1.0};
constexpr double kPrecordialS[6] = {1.0, 1.2, 0.8, 0.5, 0.25, 0.1};
constexpr double kPrecordialP[6] = {0.4, 0.6, 0.6, 0.6, 0.6, 0.6};
constexpr double kPrecordialT[6] = {-0.2, 0.6, 1.0, 1.0, 0.8, 0.6};
// Wide complexes (ventricular origin): one broad deflection per lead, T opposite.
constexpr double kPrecordialWide[6] = {-1.0, -0.8, -0.3, 0.5, 0.9, 1.0};
// Fibrillatory waves are largest in V1.
constexpr double kPrecordialFibrillation[6] = {1.5, 1.0, 0.7, 0.5, 0.4, 0.3};

// mt19937 output is fixed by the standard; the conversions below keep the numbers the same on
// every standard library (the library's distributions are not specified bit for bit).
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  double uniform() { return (engine_() + 0.5) / 4294967296.0; }  // (0, 1)
  double symmetric() { return 2.0 * uniform() - 1.0; }           // (-1, 1)
  double gaussian() {
    const double u1 = uniform(), u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
  }

 private:
  std::mt19937 engine_;
};

double gauss(double x, double centre, double sigma) {
  const double z = (x - centre) / sigma;
  return std::exp(-0.5 * z * z);
}

// Raised cosine on [0, duration]: exactly zero outside, so wave bounds are exact.
double hann(double t, double duration) {
  if (t <= 0.0 || t >= duration) return 0.0;
  return 0.5 * (1.0 - std::cos(2.0 * kPi * t / duration));
}

// T wave: slow rise over 60 % of its duration, faster fall, zero outside.
double tShape(double t, double duration) {
  if (t <= 0.0 || t >= duration) return 0.0;
  const double apex = 0.6 * duration;
  if (t < apex) return 0.5 * (1.0 - std::cos(kPi * t / apex));
  return 0.5 * (1.0 + std::cos(kPi * (t - apex) / (duration - apex)));
}

// Narrow QRS as three deflections on x in [0, 1] of the QRS duration.
struct NarrowQrs {
  double q, r, s;
};
NarrowQrs narrowParts(double x) {
  return {-gauss(x, 0.15, 0.06), gauss(x, 0.45, 0.11), -gauss(x, 0.75, 0.08)};
}
constexpr double kRPeakFraction = 0.45;
// Frontal QRS: small q and s beside the R.
constexpr double kFrontalQ = 0.1, kFrontalS = 0.2;

double wideShape(double x) { return gauss(x, 0.4, 0.13) + 0.6 * gauss(x, 0.68, 0.1); }
constexpr double kWidePeakFraction = 0.4;

// The two frontal projections (on unit vectors at 0 and +60 degrees) plus the precordial leads,
// accumulated in µV before artefacts.
struct Accumulator {
  explicit Accumulator(int n) : limbI(n), limbII(n) {
    for (auto& lead : precordial) lead.assign(n, 0.0);
  }
  void addFrontal(int i, double value, double axisDeg) {
    const double a = axisDeg * kPi / 180.0;
    limbI[i] += value * std::cos(a);
    limbII[i] += value * std::cos(a - kPi / 3.0);
  }
  std::vector<double> limbI, limbII;
  std::array<std::vector<double>, 6> precordial;
};

struct Timing {
  int fs;
  int n;
  double pSamples, prSamples, qrsSamples, wideSamples, qtSamples;
};

void drawP(Accumulator& acc, const Timing& tm, const EcgSpec& signalSpec, int onset) {
  const int length = static_cast<int>(std::lround(tm.pSamples));
  for (int i = std::max(0, onset); i <= std::min(tm.n - 1, onset + length); ++i) {
    const double v = signalSpec.pAmplitudeUv * hann(i - onset, length);
    acc.addFrontal(i, v, signalSpec.pAxisDeg);
    for (int k = 0; k < 6; ++k) acc.precordial[k][i] += kPrecordialP[k] * v;
  }
}

void drawT(Accumulator& acc, const Timing& tm, double amplitude, double axisDeg, const double* precordial,
           int start, int end) {
  const int duration = end - start;
  for (int i = std::max(0, start); i <= std::min(tm.n - 1, end); ++i) {
    const double v = amplitude * tShape(i - start, duration);
    acc.addFrontal(i, v, axisDeg);
    for (int k = 0; k < 6; ++k) acc.precordial[k][i] += precordial[k] * v;
  }
}

// Draws the ventricular part of a beat whose QRS starts at `qrsOnset` and fills its truth.
void drawVentricles(Accumulator& acc, const Timing& tm, const EcgSpec& signalSpec, Beat& beat) {
  const bool wide = beat.kind == BeatKind::VentricularPremature || beat.kind == BeatKind::Paced;
  const double duration = wide ? tm.wideSamples : tm.qrsSamples;
  const int onset = beat.qrsOnset;
  beat.qrsOffset = onset + static_cast<int>(std::lround(duration));
  beat.rPeak = onset + static_cast<int>(std::lround((wide ? kWidePeakFraction : kRPeakFraction) * duration));
  beat.tEnd = onset + static_cast<int>(std::lround(tm.qtSamples));

  // The Gaussian tails reach a little beyond the bounds; draw them so the signal stays smooth.
  const int margin = static_cast<int>(std::lround(0.3 * duration));
  for (int i = std::max(0, onset - margin); i <= std::min(tm.n - 1, beat.qrsOffset + margin); ++i) {
    const double x = (i - onset) / duration;
    if (wide) {
      const double axis = beat.kind == BeatKind::Paced ? kPacedAxisDeg : signalSpec.qrsAxisDeg + kVentricularAxisTurnDeg;
      const double v = 1.3 * signalSpec.qrsAmplitudeUv * wideShape(x);
      acc.addFrontal(i, v, axis);
      for (int k = 0; k < 6; ++k) acc.precordial[k][i] += kPrecordialWide[k] * v;
    } else {
      const NarrowQrs parts = narrowParts(x);
      acc.addFrontal(i, signalSpec.qrsAmplitudeUv * (kFrontalQ * parts.q + parts.r + kFrontalS * parts.s), signalSpec.qrsAxisDeg);
      for (int k = 0; k < 6; ++k)
        acc.precordial[k][i] += 0.9 * signalSpec.qrsAmplitudeUv *
                                (kPrecordialQ[k] * parts.q + kPrecordialR[k] * parts.r + kPrecordialS[k] * parts.s);
    }
  }

  // T occupies the last 45 % of the QT (at least from the QRS end on).
  const int tStart = std::max(beat.qrsOffset + 1, beat.tEnd - static_cast<int>(std::lround(0.45 * tm.qtSamples)));
  if (wide) {
    const double axis =
        (beat.kind == BeatKind::Paced ? kPacedAxisDeg : signalSpec.qrsAxisDeg + kVentricularAxisTurnDeg) + 180.0;
    double opposite[6];
    for (int k = 0; k < 6; ++k) opposite[k] = -0.5 * kPrecordialWide[k];
    drawT(acc, tm, 1.2 * signalSpec.tAmplitudeUv, axis, opposite, tStart, beat.tEnd);
  } else {
    drawT(acc, tm, signalSpec.tAmplitudeUv, signalSpec.tAxisDeg, kPrecordialT, tStart, beat.tEnd);
  }
}

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Places the beats in time and draws them; returns the beats and the blocked P waves.
void placeBeats(Accumulator& acc, const Timing& tm, const EcgSpec& signalSpec, Random& random, SyntheticEcg& ecg) {
  const double rr = 60.0 * tm.fs / signalSpec.heartRateBpm;
  const bool fibrillation = signalSpec.rhythm == Rhythm::AtrialFibrillation;
  const bool paced = signalSpec.rhythm == Rhythm::Paced;
  const int pr = static_cast<int>(std::lround(tm.prSamples));
  const int spikeLead = std::max(1, static_cast<int>(std::lround(0.002 * tm.fs)));
  const int tLength = static_cast<int>(std::lround(tm.qtSamples));

  double nextSinus = kFirstPOnsetSeconds * tm.fs + pr;  // QRS onset of the next scheduled beat
  int previousQrs = -1;
  int pWaveIndex = 0;
  for (int index = 0;; ++index) {
    Beat beat;
    bool withP = !fibrillation;
    const bool premature = previousQrs >= 0;
    if (premature && contains(signalSpec.ventricularPrematureBeats, index)) {
      beat.kind = BeatKind::VentricularPremature;
      beat.qrsOnset = previousQrs + static_cast<int>(std::lround(signalSpec.prematurity * rr));
      withP = false;
      nextSinus += rr;  // the hidden sinus beat is skipped: full compensatory pause
    } else if (premature && contains(signalSpec.supraventricularPrematureBeats, index)) {
      beat.kind = BeatKind::SupraventricularPremature;
      beat.qrsOnset = previousQrs + static_cast<int>(std::lround(signalSpec.prematurity * rr));
      withP = true;
      nextSinus = beat.qrsOnset + rr;  // the sinus node is reset
    } else {
      beat.kind = paced ? BeatKind::Paced : BeatKind::Normal;
      if (fibrillation && premature) {
        beat.qrsOnset = previousQrs + static_cast<int>(std::lround(rr * (1.0 + signalSpec.afIrregularity * random.symmetric())));
      } else {
        // Second-degree block: every conductionRatio-th sinus P stays without QRS.
        while (signalSpec.avBlock == AvBlock::SecondDegree && !fibrillation && signalSpec.conductionRatio > 1 &&
               pWaveIndex % signalSpec.conductionRatio == signalSpec.conductionRatio - 1) {
          const int pOnset = static_cast<int>(std::lround(nextSinus)) - pr;
          if (pOnset + static_cast<int>(std::lround(tm.pSamples)) >= tm.n) return;
          drawP(acc, tm, signalSpec, pOnset);
          ecg.blockedP.push_back({pOnset, pOnset + static_cast<int>(std::lround(tm.pSamples))});
          ++pWaveIndex;
          nextSinus += rr;
        }
        beat.qrsOnset = static_cast<int>(std::lround(nextSinus));
      }
      nextSinus = beat.qrsOnset + rr;
      if (withP) ++pWaveIndex;
    }

    beat.qrsOnset = std::max(beat.qrsOnset, previousQrs + 1);  // odd settings must still move on
    if (beat.qrsOnset + tLength >= tm.n) return;                // only whole beats
    if (withP) {
      beat.pOnset = beat.qrsOnset - pr;
      beat.pOffset = beat.pOnset + static_cast<int>(std::lround(tm.pSamples));
      if (paced && signalSpec.atrialPacing) beat.atrialSpike = std::max(0, beat.pOnset - 1);
      drawP(acc, tm, signalSpec, beat.pOnset);
    }
    if (beat.kind == BeatKind::Paced) beat.ventricularSpike = std::max(0, beat.qrsOnset - spikeLead);
    drawVentricles(acc, tm, signalSpec, beat);
    previousQrs = beat.qrsOnset;
    ecg.beats.push_back(beat);
  }
}

void addFibrillation(Accumulator& acc, const Timing& tm, Random& random) {
  // Three incommensurate oscillations near 6 Hz with a slowly varying envelope.
  double frequency[3], phase[3];
  for (int k = 0; k < 3; ++k) {
    frequency[k] = 5.0 + 2.0 * random.uniform();
    phase[k] = 2.0 * kPi * random.uniform();
  }
  const double envelopePhase = 2.0 * kPi * random.uniform();
  for (int i = 0; i < tm.n; ++i) {
    const double t = static_cast<double>(i) / tm.fs;
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += std::sin(2.0 * kPi * frequency[k] * t + phase[k]);
    v *= 25.0 * (1.0 + 0.4 * std::sin(2.0 * kPi * 0.3 * t + envelopePhase));
    acc.addFrontal(i, v, 70.0);
    for (int k = 0; k < 6; ++k) acc.precordial[k][i] += kPrecordialFibrillation[k] * v;
  }
}

// Independent noise and wander per recorded channel (I, II, V1..V6), a common mains phase.
void addArtefacts(std::vector<double>& channel, const Timing& tm, const EcgSpec& signalSpec, Random& random) {
  const double wanderPhase = 2.0 * kPi * random.uniform();
  const double mainsPhase = 0.3 * random.symmetric();
  for (int i = 0; i < tm.n; ++i) {
    const double t = static_cast<double>(i) / tm.fs;
    double v = 0.0;
    if (signalSpec.noiseUvRms > 0) v += signalSpec.noiseUvRms * random.gaussian();
    if (signalSpec.baselineWanderUv > 0)
      v += signalSpec.baselineWanderUv * std::sin(2.0 * kPi * signalSpec.baselineWanderHz * t + wanderPhase);
    if (signalSpec.mainsUv > 0) v += signalSpec.mainsUv * std::sin(2.0 * kPi * signalSpec.mainsHz * t + mainsPhase);
    channel[i] += v;
  }
}

int16_t toSample(double value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, kPhysiologicalMax)));
}

}  // namespace

std::string_view leadName(int lead) {
  static constexpr std::string_view kNames[kLeadCount] = {"I", "II", "III", "aVR", "aVL", "aVF",
                                                          "V1", "V2", "V3", "V4", "V5", "V6"};
  return lead >= 0 && lead < kLeadCount ? kNames[lead] : std::string_view{};
}

std::vector<int16_t> SyntheticEcg::interleaved() const {
  const int n = samples();
  std::vector<int16_t> out(static_cast<size_t>(n) * kLeadCount);
  for (int i = 0; i < n; ++i)
    for (int lead = 0; lead < kLeadCount; ++lead) out[static_cast<size_t>(i) * kLeadCount + lead] = leads[lead][i];
  return out;
}

SyntheticEcg generate(const EcgSpec& signalSpec) {
  SyntheticEcg ecg;
  ecg.sampleRate = signalSpec.sampleRate;
  const int fs = signalSpec.sampleRate;
  const int n = fs > 0 && signalSpec.seconds > 0 ? static_cast<int>(std::lround(signalSpec.seconds * fs)) : 0;
  if (n == 0 || signalSpec.heartRateBpm <= 0) return ecg;

  const double prMs = signalSpec.avBlock == AvBlock::FirstDegree ? std::max(signalSpec.prMs, kFirstDegreeMinPrMs) : signalSpec.prMs;
  const Timing timing{fs, n, signalSpec.pMs * fs / 1000.0, prMs * fs / 1000.0, signalSpec.qrsMs * fs / 1000.0,
                      signalSpec.wideQrsMs * fs / 1000.0, signalSpec.qtMs * fs / 1000.0};
  Random random(signalSpec.seed);
  Accumulator acc(n);
  placeBeats(acc, timing, signalSpec, random, ecg);
  if (signalSpec.rhythm == Rhythm::AtrialFibrillation) addFibrillation(acc, timing, random);

  addArtefacts(acc.limbI, timing, signalSpec, random);
  addArtefacts(acc.limbII, timing, signalSpec, random);
  for (auto& lead : acc.precordial) addArtefacts(lead, timing, signalSpec, random);

  for (auto& lead : ecg.leads) lead.resize(n);
  for (int i = 0; i < n; ++i) {
    const int one = toSample(acc.limbI[i]);
    const int two = toSample(acc.limbII[i]);
    ecg.leads[I][i] = static_cast<int16_t>(one);
    ecg.leads[II][i] = static_cast<int16_t>(two);
    ecg.leads[III][i] = toSample(two - one);
    ecg.leads[aVR][i] = toSample(-(one + two) / 2.0);
    ecg.leads[aVL][i] = toSample(one - two / 2.0);
    ecg.leads[aVF][i] = toSample(two - one / 2.0);
    for (int k = 0; k < 6; ++k) ecg.leads[V1 + k][i] = toSample(acc.precordial[k][i]);
  }
  for (int lead = 0; lead < kLeadCount; ++lead)
    if (signalSpec.flatLeadMask & (1u << lead)) std::fill(ecg.leads[lead].begin(), ecg.leads[lead].end(), 0);

  if (!(signalSpec.flatLeadMask & 1u)) {
    for (const Beat& beat : ecg.beats) {
      if (beat.atrialSpike != kNone) ecg.leads[I][beat.atrialSpike] = kPaceMarker;
      if (beat.ventricularSpike != kNone) ecg.leads[I][beat.ventricularSpike] = kPaceMarker;
    }
  }

  for (size_t b = 1; b < ecg.beats.size(); ++b) ecg.rrSamples.push_back(ecg.beats[b].rPeak - ecg.beats[b - 1].rPeak);
  if (!ecg.rrSamples.empty()) {
    double sum = 0;
    for (int rr : ecg.rrSamples) sum += rr;
    ecg.meanRateBpm = 60.0 * fs * ecg.rrSamples.size() / sum;
  }
  return ecg;
}

}  // namespace testecg
