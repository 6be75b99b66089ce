#pragma once
// The noisy-lead rule shared by the lead noise flags and the spatial velocity's lead choice.
#include <vector>

#include "analysis/EcgData.h"

namespace brennix::beats {

// A lead is noisy when one inner beat (not the first or last) has noise above 1000 in it, or
// three inner beats have noise of 300 or more.
inline bool leadHasNoisyBeats(const std::vector<tagBEATINFO>& beats, uint32_t lead) {
  int moderate = 0;
  for (size_t i = 1; i + 1 < beats.size(); ++i) {
    if (lead >= beats[i].leadNoise.size()) continue;
    const int16_t noise = beats[i].leadNoise[lead];
    if (noise > 1000) return true;
    if (noise >= 300 && ++moderate >= 3) return true;
  }
  return false;
}

}  // namespace brennix::beats
