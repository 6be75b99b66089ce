#pragma once
// Record objects for the measurement tests: hand-made beat lists, averaged beats drawn from
// simple shapes, and synthetic records run through the beat analysis and the measurement stages.
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/measure/MeasurementSequence.h"
#include "tests/common/SyntheticEcg.h"

namespace measuretest {

// A 12-lead object at 500 per second, no beats.
inline CEcgData emptyRecord(uint32_t seconds = 10, bool axis = true) {
  CEcgData d;
  d.init(12, 500, seconds, 50, true, axis, false);
  return d;
}

inline tagBEATINFO beatAt(uint32_t qrsOnset, uint32_t qrsOffset, int32_t rhythmClass = 0) {
  tagBEATINFO beat;
  beat.qrsOnset = qrsOnset;
  beat.qrsOffset = qrsOffset;
  beat.tOffset = qrsOffset + 150;
  beat.rhythmClass = rhythmClass;
  return beat;
}

// Adds `amplitude` x a raised-cosine bump over [from, from + width] to a beat.
inline void addBump(std::vector<int16_t>& s, uint32_t from, uint32_t width, double amplitude) {
  for (uint32_t i = 0; i <= width && from + i < s.size(); ++i) {
    const double v = amplitude * 0.5 * (1.0 - std::cos(2.0 * 3.141592653589793 * i / width));
    s[from + i] = static_cast<int16_t>(s[from + i] + std::lround(v));
  }
}

// Adds a triangle reaching `amplitude` at its middle over [from, from + width], zero at both ends.
inline void addTriangle(std::vector<int16_t>& s, uint32_t from, uint32_t width, int amplitude) {
  const uint32_t half = width / 2;
  for (uint32_t i = 0; i <= width && from + i < s.size(); ++i) {
    const uint32_t distance = i <= half ? i : width - i;
    s[from + i] = static_cast<int16_t>(s[from + i] + amplitude * static_cast<int>(distance) / static_cast<int>(half));
  }
}

// Loads a synthetic record into a 12-lead object ready for the analysis (age 50, male).
inline CEcgData loadSynthetic(const testecg::SyntheticEcg& ecg, bool axis = true, bool diag = false) {
  CEcgData d;
  d.init(12, static_cast<uint32_t>(ecg.sampleRate), static_cast<uint32_t>(ecg.samples() / ecg.sampleRate), 50,
         true, axis, diag);
  for (int lead = 0; lead < 12; ++lead) {
    d.leadData[lead] = ecg.leads[lead];
    d.leadData[lead].resize(d.lenInPoint, 0);
  }
  return d;
}

// Beat analysis and every measurement stage; false when either finds nothing to measure.
inline bool analyse(CEcgData& d) {
  d.detectPacemaker();
  if (!d.detectBeats()) return false;
  return brennix::measure::measureRecord(d);
}

}  // namespace measuretest
