// Record intervals, heart rate, QTc and the frontal P, QRS and T axes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgData.h"
#include "analysis/measure/MeasureMath.h"

using brennix::measure::sampleAt;

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSqrt3 = 1.7320508075688772;

enum AxisKind { kAxisP = 0, kAxisQrs = 1, kAxisT = 2 };
enum AxisLead { kLeadI = 0, kLeadIII = 2, kLeadAVF = 5 };

int32_t netAmplitude(const tagQRSINFO& qrs) {
  return int32_t{qrs.q.amplitude} + qrs.r.amplitude + qrs.s.amplitude + qrs.rPrime.amplitude +
         qrs.sPrime.amplitude;
}

// Integer part of a non-negative quotient, held in the 32-bit field (pinned, never wrapped).
uint32_t truncToField(double value) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

}  // namespace

// Angle of the point (x, y) in whole degrees, truncated toward zero, from -180 to 180. asin covers
// only the right half plane, so points with negative x are mirrored: (-1, 1) is 180 - 45, about
// 135. The negative x axis itself falls in the last branch, near -180.
int CData::getAngleFromPos(double x, double y) {
  const double d = std::sqrt(x * x + y * y);
  if (d <= kEpsilon) return 0;
  double radians;
  if (x >= 0)
    radians = std::asin(y / d);
  else if (y > 0)
    radians = kPi - std::asin(y / d);
  else
    radians = std::asin(-y / d) - kPi;
  return static_cast<int>(radians * 180.0 / kPi);
}

// Axis from the net amplitudes a (lead I) and b (lead aVF), where 2/sqrt(3) scales aVF to match
// lead I. A negative a is resolved by going from 180, so the range is -90 to 270: 100 and 100 give
// 49, -100 and -100 give 229.
int CData::getAngleModify(int a, int b) {
  if (b == 0) return 0;
  if (a == 0) return b < 0 ? -90 : 90;
  const double c = std::atan(std::fabs(2.0 * b / (kSqrt3 * a))) * 180.0 / kPi;
  if (a > 0) return b > 0 ? static_cast<int>(c) : static_cast<int>(-c);
  return b > 0 ? 180 - static_cast<int>(c) : 180 - static_cast<int>(-c);
}

int CEcgData::calcAxis(int kind) {
  // Leads I, III and aVF are records 0, 2 and 5.
  if (leads.size() <= kLeadAVF) return 0;
  if (kind == kAxisP && pStatus != 1) return 0;
  if (kind == kAxisQrs) return getAngleModify(netAmplitude(leads[kLeadI].qrs), netAmplitude(leads[kLeadAVF].qrs));

  const std::vector<int16_t>& one = leads[kLeadI].samples;
  const std::vector<int16_t>& three = leads[kLeadIII].samples;
  const bool isP = kind == kAxisP;
  const uint32_t from = isP ? pOnset : qrsOffset;
  const uint32_t to = isP ? pOffset : tOffset;
  // The P area is measured from the line joining the P onset and offset, the T area from the flat
  // level at the QRS onset, so its slopes stay 0.
  const uint32_t basePoint = isP ? pOnset : qrsOnset;
  const int32_t baseI = sampleAt(one, basePoint), baseIII = sampleAt(three, basePoint);
  double slopeI = 0, slopeIII = 0;
  if (isP && pOffset > pOnset) {
    slopeI = static_cast<double>(sampleAt(one, pOffset) - baseI) / (pOffset - pOnset);
    slopeIII = static_cast<double>(sampleAt(three, pOffset) - baseIII) / (pOffset - pOnset);
  }
  // Must come before the size() - 1 below, which would wrap to a huge value for an empty beat.
  if (one.empty() || three.empty()) return 0;
  // Marks supplied by a caller may lie past the beat; only its own points are summed.
  const uint64_t last = std::min<uint64_t>({to, one.size() - 1, three.size() - 1});
  int64_t sumI = 0, sumIII = 0;
  // If the start lies past the last point, both sums stay 0 and the angle is 0.
  for (uint64_t i = from; i <= last; ++i) {
    const double step = static_cast<double>(i - basePoint);
    sumI += static_cast<int64_t>(sampleAt(one, i) - baseI - step * slopeI);
    sumIII += static_cast<int64_t>(sampleAt(three, i) - baseIII - step * slopeIII);
  }
  return getAngleFromPos(static_cast<double>(sumI),
                         static_cast<double>(2 * sumIII + sumI) / std::sqrt(3.0));
}

// Needs pStatus, the wave marks and avrRRInterval to be final. The P marks are settled first
// because the axes read them.
void CEcgData::calcComplexPara() {
  if (pStatus == 1) {
    prInterval = qrsOnset - pOnset;
  } else {
    // Without a P wave its marks collapse onto the QRS onset; other statuses keep their marks, but
    // the PR interval is still 0.
    if (pStatus == 0) pOnset = pOffset = qrsOnset;
    prInterval = 0;
  }
  qrsDuration = qrsOffset - qrsOnset;
  qtInterval = tOffset - qrsOnset;

  heartRate = RRIntervalToHeartRate(avrRRInterval);

  // A rate of 0 (an average RR above a minute) has no QTc.
  qtcInterval = 0;
  if (heartRate != 0) {
    // RR in seconds, taken from the heart rate. QT is divided by its square root (Bazett) or cube
    // root (Fridericia): at rate 75 RR is 0.8, and a QT of 400 becomes 447 or 430.
    const double rr = 60.0 / heartRate;
    double g;
    if (brennix::analysisParams().qtcFormula != 0)
      g = std::sqrt(rr);
    else
      g = std::fabs(rr) < kEpsilon ? 0.0 : std::cbrt(rr);
    if (g > 0) qtcInterval = truncToField(qtInterval / g);
  }

  if (axisEnabled) {
    pAxis = pStatus == 1 ? calcAxis(kAxisP) : 0;
    qrsAxis = calcAxis(kAxisQrs);
    tAxis = calcAxis(kAxisT);
  } else {
    pAxis = qrsAxis = tAxis = 0;
  }
}
