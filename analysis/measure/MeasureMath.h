#pragma once
// Small helpers shared by the dominant-beat and measurement stages. Internal to the library.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"

namespace brennix::measure {

// Rhythm classes that count as conducted sinus beats (normal) and as beats whose RR and P
// relation the conduction tests may use (normal or supraventricular premature).
inline bool isNormalBeat(const tagBEATINFO& beat) { return beat.rhythmClass == 0; }
inline bool isEligibleBeat(const tagBEATINFO& beat) {
  return beat.rhythmClass == 0 || beat.rhythmClass == 1;
}

// The element at index n / 2 after ordering (the upper middle value for an even count); the
// list is reordered. 0 for an empty list.
template <typename T>
T medianOf(std::vector<T>& values) {
  if (values.empty()) return T{};
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A sample of an averaged beat; a point past its end reads the last sample, the nearest value
// that was measured (an averaged beat is never extended by guessing). 0 for an empty beat.
inline int16_t sampleAt(const std::vector<int16_t>& samples, uint64_t point) {
  if (samples.empty()) return 0;
  return point < samples.size() ? samples[point] : samples.back();
}

// Signed 16-bit difference, as the lead records hold amplitudes.
inline int16_t difference16(int32_t a, int32_t b) { return static_cast<int16_t>(a - b); }

}  // namespace brennix::measure
