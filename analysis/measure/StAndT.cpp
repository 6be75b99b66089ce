// J point, ST levels and T amplitudes of one lead's averaged beat.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/measure/MeasureMath.h"

using brennix::measure::difference16;
using brennix::measure::sampleAt;

namespace {

constexpr int32_t kTLimit = 60;

// A T lobe around its peak at `peak` (value `value`) is valid when it is large, lasts more than
// `minWidth` points on both sides before crossing the base, and stands out by more than the limit
// over the lowest (for a trough: highest) value on each side.
bool lobeValid(const std::vector<int16_t>& s, uint32_t j, uint32_t tEnd, uint32_t peak, int32_t base,
               int64_t minWidth, bool positive) {
  const int32_t value = s[peak];
  if (positive ? value - base <= kTLimit : base - value <= kTLimit) return false;
  auto beyondBase = [&](int32_t v) { return positive ? v < base : v > base; };
  auto lower = [&](int32_t a, int32_t b) { return positive ? std::min(a, b) : std::max(a, b); };

  uint32_t i = peak;
  int32_t forward = value;
  while (i < tEnd) {
    forward = lower(forward, s[i]);
    if (beyondBase(s[i])) break;
    ++i;
  }
  uint32_t k = peak;
  int32_t backward = value;
  while (k > j) {
    backward = lower(backward, s[k]);
    if (beyondBase(s[k])) break;
    --k;
  }
  const bool wide = static_cast<int64_t>(peak) - k > minWidth && static_cast<int64_t>(i) - peak > minWidth;
  const bool standsOut = std::abs(value - forward) > kTLimit && std::abs(value - backward) > kTLimit;
  return wide && standsOut;
}

}  // namespace

void CEcgData::analysisDmBeatTST(uint32_t lead) {
  if (lead >= leads.size()) return;
  tagDMLEADINFO& record = leads[lead];
  const std::vector<int16_t>& s = record.samples;
  if (s.empty()) return;
  const int32_t base = sampleAt(s, record.wavePos[WAVEPOS_QRS_ONSET]);
  // Marks are kept inside the beat; only the ST points may reach past its end, and those read
  // the beat's last sample.
  const uint32_t last = static_cast<uint32_t>(s.size() - 1);
  const uint32_t j = std::min(record.wavePos[WAVEPOS_QRS_OFFSET], last);
  const uint32_t tEnd = std::max(j, std::min(record.wavePos[WAVEPOS_T_OFFSET], last));
  auto level = [&](uint64_t point) { return difference16(sampleAt(s, point), base); };

  const uint64_t j0 = j;
  const uint32_t p80 = static_cast<uint32_t>(timeToPoints(80));
  record.jAmplitude = level(j0);
  record.stMid = level(j0 + p80 / 2);
  record.stEnd = level(j0 + p80);
  record.st20 = level(j0 + static_cast<uint32_t>(timeToPoints(20)));
  record.st40 = level(j0 + static_cast<uint32_t>(timeToPoints(40)));
  record.st60 = level(j0 + static_cast<uint32_t>(timeToPoints(60)));
  record.st80 = level(j0 + p80);
  record.stRR16 = level(j0 + avrRRInterval / 16);
  record.stRR8 = level(j0 + avrRRInterval / 8);

  uint32_t iE = j, iD = j;
  if (tEnd > j) {
    iE = brennix::beats::argMax(s, j, tEnd);
    iD = brennix::beats::argMin(s, j, tEnd);
  }
  const int32_t e = s[iE], d = s[iD];
  const int64_t minWidth = timeToPoints(30);
  const bool positiveValid = lobeValid(s, j, tEnd, iE, base, minWidth, true);
  const bool negativeValid = lobeValid(s, j, tEnd, iD, base, minWidth, false);

  record.tPosAmplitude = positiveValid ? difference16(e, base) : 0;
  record.tNegAmplitude = negativeValid ? difference16(d, base) : 0;
  if (!positiveValid && !negativeValid) {
    if (std::abs(e - base) > std::abs(d - base))
      record.tPosAmplitude = difference16(e, base);
    else
      record.tNegAmplitude = difference16(d, base);
  }

  record.tProminent = false;
  if (e - base > kTLimit) {
    const float h = record.jAmplitude;
    // Below 13 samples per second 80 ms is no point at all: the line then rises per point.
    const float slope = (static_cast<float>(record.stEnd) - h) / static_cast<float>(std::max<uint32_t>(1, p80));
    const int16_t height = brennix::beats::truncTo16(
        static_cast<float>(e - base) - (slope * static_cast<float>(iE - j) + h));
    record.tProminent = height > 1.5 * h + 50;
  }
}
