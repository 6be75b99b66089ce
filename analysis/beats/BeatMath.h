#pragma once
// Small arithmetic and search helpers shared by the beat analysis stages. Internal to the library.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/EcgData.h"

namespace brennix::beats {

// The sample value that marks a pacemaker spike, in lead I of a record and in an averaged beat.
constexpr int16_t kPacemakerMarker = 0x7FFF;

// Detection lead k (0..7) reads record lead I, II, V1..V6.
inline uint32_t detectionLeadToRecordLead(uint32_t k) { return k < 2 ? k : k + 4; }

// A value narrowed to 16 bits the way the stored fields hold it, but pinned to the range instead
// of wrapping: a huge noise or energy value must not turn into a small or negative one.
inline int16_t saturate16(int64_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

// Truncation toward zero of a double, defined for every input (NaN gives 0, huge values pin).
inline int64_t truncToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18) return static_cast<int64_t>(9.0e18);
  if (v <= -9.0e18) return static_cast<int64_t>(-9.0e18);
  return static_cast<int64_t>(v);
}

inline int16_t truncTo16(double v) { return saturate16(truncToInt64(v)); }

// Position of the first largest / smallest value in [lo, hi) (hi clipped to the vector);
// lo when the range is empty.
template <typename T>
uint32_t argMax(const std::vector<T>& v, int64_t lo, int64_t hi) {
  if (lo < 0) lo = 0;
  if (hi > static_cast<int64_t>(v.size())) hi = static_cast<int64_t>(v.size());
  int64_t best = lo;
  for (int64_t i = lo + 1; i < hi; ++i)
    if (v[i] > v[best]) best = i;
  return static_cast<uint32_t>(best);
}

template <typename T>
uint32_t argMin(const std::vector<T>& v, int64_t lo, int64_t hi) {
  if (lo < 0) lo = 0;
  if (hi > static_cast<int64_t>(v.size())) hi = static_cast<int64_t>(v.size());
  int64_t best = lo;
  for (int64_t i = lo + 1; i < hi; ++i)
    if (v[i] < v[best]) best = i;
  return static_cast<uint32_t>(best);
}

// Mean of a non-empty list of whole numbers, truncated toward zero, and the standard deviation of
// the values around that truncated mean, as the regularity tests compare them.
struct MeanAndDeviation {
  int64_t mean;
  double sd;
};

template <typename T>
MeanAndDeviation meanAndDeviation(const std::vector<T>& values) {
  int64_t sum = 0;
  for (T v : values) sum += v;
  const int64_t mean = sum / static_cast<int64_t>(values.size());
  double squares = 0;
  for (T v : values) squares += static_cast<double>(v - mean) * static_cast<double>(v - mean);
  return {mean, std::sqrt(squares / static_cast<double>(values.size()))};
}

// The record's mean RR in points: every beat's rrInterval summed over the beat count; 0 without
// beats.
inline int64_t meanRRInterval(const std::vector<tagBEATINFO>& beats) {
  if (beats.empty()) return 0;
  int64_t sum = 0;
  for (const tagBEATINFO& b : beats) sum += b.rrInterval;
  return sum / static_cast<int64_t>(beats.size());
}

// The RR deviation relative to the average RR; without an average, 1 when the intervals spread
// at all and 0 when not.
inline double rrSpreadRatio(uint32_t averageRR, uint32_t deviation) {
  if (averageRR == 0) return deviation > 0 ? 1.0 : 0.0;
  return static_cast<double>(deviation) / averageRR;
}

// a and b equal or apart by at most fraction x the smaller (compared in floating point).
inline bool withinFraction(int64_t a, int64_t b, double fraction) {
  if (a == b) return true;
  const int64_t diff = a > b ? a - b : b - a;
  const int64_t smaller = a < b ? a : b;
  return static_cast<double>(diff) <= fraction * static_cast<double>(smaller);
}

}  // namespace brennix::beats
