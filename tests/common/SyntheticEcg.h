#pragma once
// Synthetic resting 12-lead ECG with known truth, for tests and benchmarks.
//
// Model: the heart is one electrical dipole per wave (P, QRS, T) whose direction in the frontal
// plane is fixed and whose magnitude follows a smooth shape in time. The limb leads are the
// projections of that dipole on the Einthoven/Goldberger directions, computed once for I and II;
// III, aVR, aVL and aVF are derived from them, so III = II - I, aVR = -(I+II)/2, aVL = I - II/2 and
// aVF = II - I/2 hold to within 1 µV of rounding (except where a lead is flat or a pacemaker
// spike is marked). The QRS is a sum of three Gaussian deflections (small q, R, small s) placed so
// that the R upstroke takes about a third of the QRS; the net area therefore points along the
// requested axis. P and T are single smooth bumps along the P and T axes. The precordial leads
// use a fixed R/S progression (rS in V1 to qR in V6, transition near V3/V4) scaled by the QRS
// amplitude.
//
// Rhythm: beats follow the heart rate. Premature beats come at `prematurity` x RR after the
// previous beat; a ventricular one is wide, bizarre (discordant T), without P, and followed by a
// full compensatory pause (the next sinus beat lands where it would have come). A supraventricular
// one is early, narrow and has its own P, and resets the sinus timing. Atrial fibrillation gives
// irregular RR (uniform within +-`afIrregularity` of the mean), no P and a fibrillatory baseline.
// First-degree AV block lengthens PR to at least 280 ms; second-degree block leaves every
// `conductionRatio`-th P wave without a QRS (Mobitz II, constant PR). Paced rhythm puts a
// ventricular pacing spike one sample before each wide QRS; the P waves stay (atrial-sensed
// pacing), each led by an atrial spike with `atrialPacing`. Every spike is the single value 32767
// in lead I (the acquisition's pacemaker marker); the other leads stay physiological there, and
// physiological values never reach 32767.
//
// Artefacts: white noise (RMS µV), baseline wander (sine), mains hum (50/60 Hz sine), added to I,
// II and V1..V6 independently; III, aVR, aVL and aVF are derived afterwards, so the relations
// still hold. Flat leads are all zero (a flat lead I carries no pacemaker markers).
// Everything is deterministic for a given seed.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testecg {

constexpr int kLeadCount = 12;
enum Lead : int { I = 0, II, III, aVR, aVL, aVF, V1, V2, V3, V4, V5, V6 };
// "I", "II", "III", "aVR", "aVL", "aVF", "V1".."V6".
std::string_view leadName(int lead);

// Pacemaker spike marker in lead I.
constexpr int16_t kPaceMarker = 32767;
// Position not present (no P wave, no pacing spike).
constexpr int kNone = -1;

enum class Rhythm { Sinus, AtrialFibrillation, Paced };
enum class AvBlock { None, FirstDegree, SecondDegree };
enum class BeatKind { Normal, VentricularPremature, SupraventricularPremature, Paced };

struct EcgSpec {
  int sampleRate = 500;  // 250, 500 or 1000
  double seconds = 10.0;
  double heartRateBpm = 60.0;

  Rhythm rhythm = Rhythm::Sinus;
  // 0-based indices of beats (QRS complexes) to be made premature. Both lists may be used with
  // any rhythm; an index past the last beat is ignored.
  std::vector<int> ventricularPrematureBeats;
  std::vector<int> supraventricularPrematureBeats;
  double prematurity = 0.6;      // coupling interval as a fraction of the RR interval
  AvBlock avBlock = AvBlock::None;
  int conductionRatio = 3;       // second-degree block: every Nth P is not conducted (3 -> 3:2)
  bool atrialPacing = false;     // paced rhythm: an atrial spike before each P as well
  double afIrregularity = 0.25;  // atrial fibrillation: RR spread as a fraction of the mean RR

  // Durations in ms (PR from P onset to QRS onset, QT from QRS onset to T end). QT is used as given
  // at every rate: keep PR + QT below the RR interval for separate waves.
  double pMs = 100.0;
  double prMs = 160.0;
  double qrsMs = 90.0;
  double qtMs = 380.0;
  double wideQrsMs = 150.0;  // ventricular premature and paced complexes

  // Frontal-plane axes in degrees (0 = lead I, +90 = aVF), amplitudes in µV of the dipole peak.
  // Lead I and II are the projections on unit vectors at 0 and +60 degrees, so I = D cos(axis) and
  // aVF = (sqrt(3)/2) D sin(axis): the axis is atan2(2 aVF / sqrt(3), I) of the net QRS areas.
  // Ventricular premature complexes point 160 degrees away from qrsAxisDeg, paced ones to -70;
  // both have their T opposite their QRS.
  double qrsAxisDeg = 60.0;
  double pAxisDeg = 55.0;
  double tAxisDeg = 45.0;
  double qrsAmplitudeUv = 1500.0;
  double pAmplitudeUv = 150.0;
  double tAmplitudeUv = 350.0;

  // Artefacts.
  double noiseUvRms = 0.0;
  double baselineWanderUv = 0.0;
  double baselineWanderHz = 0.3;
  int mainsHz = 50;  // 50 or 60
  double mainsUv = 0.0;
  uint16_t flatLeadMask = 0;  // bit n set: lead n is all zero
  uint32_t seed = 1;
};

// Truth of one QRS complex, in sample indices of the record.
struct Beat {
  BeatKind kind = BeatKind::Normal;
  int pOnset = kNone;   // kNone when the beat has no P wave
  int pOffset = kNone;
  int qrsOnset = 0;
  int rPeak = 0;        // the largest deflection of the spatial QRS (peak of the R dipole)
  int qrsOffset = 0;
  int tEnd = 0;
  int ventricularSpike = kNone;  // paced beats
  int atrialSpike = kNone;       // paced beats with atrial pacing
};

// A P wave that conducts no QRS (second-degree AV block).
struct BlockedP {
  int pOnset = 0;
  int pOffset = 0;
};

struct SyntheticEcg {
  int sampleRate = 500;
  std::array<std::vector<int16_t>, kLeadCount> leads;  // µV, each of samples() length
  std::vector<Beat> beats;          // every QRS complex of the record (only whole beats are placed)
  std::vector<BlockedP> blockedP;   // non-conducted P waves inside the record
  std::vector<int> rrSamples;       // between consecutive beats' R peaks (beats.size() - 1)
  double meanRateBpm = 0.0;         // 60 * sampleRate / mean RR

  int samples() const { return leads[0].empty() ? 0 : static_cast<int>(leads[0].size()); }
  // 12 values per instant, leads in the order above.
  std::vector<int16_t> interleaved() const;
};

SyntheticEcg generate(const EcgSpec& signalSpec);

}  // namespace testecg
