#pragma once
// Rate and number helpers shared by the live filters and the live detector.
#include <cmath>
#include <cstdint>
#include <limits>

namespace brennix::live {

// The live chains have tables for 500 and 1000 samples per second; any other rate runs as 500,
// so no window can become empty.
inline int supportedRate(int rate) { return rate == 1000 ? 1000 : 500; }

// Window lengths are whole milliseconds turned into samples in integer arithmetic.
inline int msToSamples(int ms, int rate) { return ms / (1000 / rate); }

// A double truncated toward zero; values beyond the int range (only from corrupt input) saturate
// instead of being undefined.
inline int32_t truncateToInt(double value) {
  if (!(value > -2147483648.0)) return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
  if (!(value < 2147483648.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace brennix::live

namespace brennix::live {

// The next index of a ring of the given length (cheaper than a modulo on every sample).
inline int nextIndex(int index, int length) { return index + 1 == length ? 0 : index + 1; }

}  // namespace brennix::live
