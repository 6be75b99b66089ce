#pragma once
// Which sample rates the record analysis serves. Internal to the library.
#include "analysis/EcgData.h"

namespace brennix::driver {

// 250, 500 or 1000 samples per second: at lower rates several millisecond windows of the
// measurements become 0 points.
inline bool canServeRate(const CData& record) {
  return record.msPerPoint >= 1 && record.msPerPoint <= 4 && record.sampleRate != 0 &&
         record.msPerPoint == 1000 / record.sampleRate;
}

}  // namespace brennix::driver
