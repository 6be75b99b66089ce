// Pacemaker spike removal, the smoothed derivative, the spline baseline removal and the
// trapezoidal smoother.
#include <cstdlib>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/beats/CubicSpline.h"
#include "analysis/beats/RecordShape.h"

using brennix::beats::kPacemakerMarker;
using brennix::beats::truncToInt64;

void CData::detectPacemaker() {
  paceData.assign(lenInPoint, 0);
  hasPacemaker = false;
  if (!brennix::beats::leadsMatchLength(*this) || lenInPoint < 3) return;
  uint32_t spikes = 0;
  for (uint32_t j = 1; j + 1 < lenInPoint; ++j) {
    if (leadData[0][j] != kPacemakerMarker) continue;
    paceData[j] = kPacemakerMarker;
    ++spikes;
    for (uint32_t lead = 0; lead < totalLeads; ++lead) {
      std::vector<int16_t>& x = leadData[lead];
      x[j] = static_cast<int16_t>((static_cast<int32_t>(x[j - 1]) + x[j + 1]) / 2);
    }
  }
  hasPacemaker = spikes > 3;
}

void CData::calcDiffData() {
  const int64_t b = timeToPoints(6);
  const int64_t len = lenInPoint;
  diffData.assign(totalLeads, std::vector<int16_t>(lenInPoint, 0));
  for (uint32_t lead = 0; lead < totalLeads && lead < leadData.size(); ++lead) {
    const std::vector<int16_t>& x = leadData[lead];
    if (static_cast<int64_t>(x.size()) < len) continue;
    std::vector<int16_t>& out = diffData[lead];
    // Each weighted difference wraps to 16 bits: the detector's thresholds are set for 16-bit differences.
    auto weighted = [&](int64_t j, int64_t step, int32_t weight) {
      return static_cast<int32_t>(
          static_cast<int16_t>(weight * (static_cast<int32_t>(x[j + step]) - x[j - step])));
    };
    for (int64_t j = 4 * b; j < len - 4 * b; ++j) {
      const int32_t sum = weighted(j, 2 * b, 6) + weighted(j, 3 * b, 4) + weighted(j, b, 4) +
                          weighted(j, 4 * b, 1);
      out[j] = static_cast<int16_t>(sum / 16);
    }
  }
}

void CData::cubicSplineFilter() {
  if (beatInfo.size() < 4) return;
  for (uint32_t lead = 0; lead < totalLeads && lead < leadData.size(); ++lead) {
    std::vector<int16_t>& x = leadData[lead];
    CCubicSpline spline;
    for (const tagBEATINFO& beat : beatInfo)
      if (beat.qrsOnset < x.size()) spline.addPoint(x[beat.qrsOnset], beat.qrsOnset);
    const std::vector<SplineKnot>& knots = spline.points();
    if (knots.empty()) continue;
    spline.calcCoefficients();
    const uint32_t first = knots.front().position;
    const uint32_t last = knots.back().position;
    const int32_t firstValue = x[first];
    const int32_t lastValue = x[last];
    for (uint32_t j = 0; j < first; ++j) x[j] = static_cast<int16_t>(x[j] - firstValue);
    // Segment k runs from knot k up to (not including) knot k + 1.
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
      for (uint32_t j = knots[k].position; j < knots[k + 1].position; ++j) {
        const int64_t base = truncToInt64(spline.getValue(j, static_cast<int>(k)));
        x[j] = static_cast<int16_t>(x[j] - base);
      }
    }
    for (size_t j = last; j < x.size(); ++j) x[j] = static_cast<int16_t>(x[j] - lastValue);
  }
}

bool CData::myfilter(const std::vector<int16_t>& input, std::vector<int16_t>& output) {
  if (input.size() != lenInPoint || output.size() != lenInPoint || lenInPoint == 0) return false;
  static constexpr int32_t kWeights[15] = {1, 2, 3, 4, 5, 6, 7, 7, 7, 6, 5, 4, 3, 2, 1};
  const int64_t len = lenInPoint;
  std::vector<int16_t> source = input;  // input and output may be the same vector
  for (int64_t i = 0; i < len; ++i) {
    int32_t sum = 0;
    for (int t = -7; t <= 7; ++t) {
      int64_t j = i + t;
      if (j < 0) j = 0;
      if (j >= len) j = len - 1;
      sum += kWeights[t + 7] * source[j];
    }
    output[i] = static_cast<int16_t>(sum / 63);
  }
  return true;
}
