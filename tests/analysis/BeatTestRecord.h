#pragma once
// Record objects for the beat analysis tests: a sized 12-lead record of zeros, beat lists of QRS
// onsets, and a hand-made smoothed derivative with biphasic "complexes" in every detection lead.
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"

namespace beattest {

// A 12-lead record of zeros at the given rate and length.
inline CData zeroRecord(uint32_t rate = 500, uint32_t seconds = 10) {
  CData d;
  d.init(12, rate, seconds);
  return d;
}

// Record lead of detection lead k (I, II, V1..V6).
inline uint32_t recordLeadOf(uint32_t k) { return k < 2 ? k : k + 4; }

// A balanced up-then-down swing of the derivative: +amplitude for 10 points before center,
// -amplitude for 10 points from center. Its 80 ms slope sum (500/s) peaks at center + 9 and the
// detected beat position is then center + 9 - 20 = center - 11.
inline void addComplex(CData& d, uint32_t recordLead, uint32_t center, int16_t amplitude) {
  if (d.diffData.size() != d.totalLeads) d.diffData.assign(d.totalLeads, std::vector<int16_t>(d.lenInPoint, 0));
  for (uint32_t t = 0; t < 10; ++t) {
    d.diffData[recordLead][center - 10 + t] = amplitude;
    d.diffData[recordLead][center + t] = static_cast<int16_t>(-amplitude);
  }
}

inline void addComplexAllDetectionLeads(CData& d, uint32_t center, int16_t amplitude) {
  for (uint32_t k = 0; k < 8; ++k) addComplex(d, recordLeadOf(k), center, amplitude);
}

// Replaces the beat list with beats that have only their QRS onsets set.
inline void setBeatOnsets(CData& d, const std::vector<uint32_t>& onsets) {
  d.beatInfo.clear();
  for (uint32_t onset : onsets) {
    tagBEATINFO beat;
    beat.qrsOnset = onset;
    d.beatInfo.push_back(beat);
  }
}

inline std::vector<uint32_t> beatOnsets(const CData& d) {
  std::vector<uint32_t> out;
  for (const tagBEATINFO& b : d.beatInfo) out.push_back(b.qrsOnset);
  return out;
}

}  // namespace beattest
