#pragma once
// The cardiologists' merged marks as the sections compare against them: which marks lie inside
// the marked span, and which P and T wave belong to a marked beat.
#include <vector>

#include "tests/common/LudbRecord.h"

namespace validate {

inline bool inside(int position, const ludb::Span& span) { return span.first <= position && position <= span.last; }

// The waves whose peak lies inside the span, in their order.
inline std::vector<ludb::GlobalWave> wavesInside(const std::vector<ludb::GlobalWave>& waves, const ludb::Span& span) {
  std::vector<ludb::GlobalWave> out;
  for (const ludb::GlobalWave& w : waves)
    if (inside(w.peak, span)) out.push_back(w);
  return out;
}

// The marked T wave of the beat whose QRS peak is `peak`: the first T peak after it and before
// the next QRS peak.
inline const ludb::GlobalWave* tWaveOf(const std::vector<ludb::GlobalWave>& tWaves, int peak, int nextPeak) {
  for (const ludb::GlobalWave& t : tWaves)
    if (t.peak > peak && t.peak < nextPeak) return &t;
  return nullptr;
}

// The marked P wave of the beat whose QRS peak is `peak`: the last P peak before it and after
// the previous QRS peak.
inline const ludb::GlobalWave* pWaveOf(const std::vector<ludb::GlobalWave>& pWaves, int previousPeak, int peak) {
  const ludb::GlobalWave* found = nullptr;
  for (const ludb::GlobalWave& p : pWaves)
    if (p.peak > previousPeak && p.peak < peak) found = &p;
  return found;
}

}  // namespace validate
