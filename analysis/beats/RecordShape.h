#pragma once
// Checks that a record object holds what the beat analysis reads. Internal to the library.
#include "analysis/EcgData.h"

namespace brennix::beats {

// Every one of the totalLeads leads exists and holds lenInPoint samples.
inline bool leadsMatchLength(const CData& d) {
  if (d.totalLeads == 0 || d.leadData.size() < d.totalLeads) return false;
  for (uint32_t lead = 0; lead < d.totalLeads; ++lead)
    if (d.leadData[lead].size() != d.lenInPoint) return false;
  return true;
}

// What the whole beat analysis needs: the 12 standard leads (detection reads I, II, V1..V6),
// eight detection leads, a rate of 250, 500 or 1000 per second (every millisecond window of the
// analysis is at least one point) and a length of whole seconds.
inline bool canAnalyseBeats(const CData& d) {
  if (d.totalLeads < 12 || d.detectLeadCount != 8) return false;
  if (d.sampleRate == 0 || 1000 % d.sampleRate != 0 || d.msPerPoint == 0 || d.msPerPoint > 4)
    return false;
  if (d.msPerPoint != 1000 / d.sampleRate) return false;
  if (d.lenInPoint != static_cast<uint32_t>(d.sampleRate) * d.recordSeconds) return false;
  return leadsMatchLength(d);
}

}  // namespace brennix::beats
