// Positive and negative parts of the P wave of one lead's averaged beat.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

namespace {

// Sum of the values from `from` on in one direction while they keep the lobe's sign, stopping
// as soon as its magnitude exceeds the limit.
int64_t lobeArea(const std::vector<int32_t>& v, int64_t from, int step, bool positive, int64_t limit) {
  int64_t sum = 0;
  for (int64_t i = from; i >= 0 && i < static_cast<int64_t>(v.size()); i += step) {
    if (positive ? v[i] <= 0 : v[i] >= 0) break;
    sum += v[i];
    if (positive ? sum > limit : sum < -limit) break;
  }
  return sum;
}

// A lobe counts when its peak is large, away from both marks, and its area is large enough.
bool lobeSignificant(const std::vector<int32_t>& v, int64_t peakIndex, int32_t peak, bool positive, int64_t edge,
                     int64_t limit) {
  const int64_t d = static_cast<int64_t>(v.size()) - 1;
  if (positive ? peak <= 30 : peak >= -30) return false;
  if (!(peakIndex > edge && d - peakIndex > edge)) return false;
  int64_t sum = lobeArea(v, peakIndex, +1, positive, limit);
  if (positive ? sum <= limit : sum >= -limit) sum += lobeArea(v, peakIndex - 1, -1, positive, limit);
  return positive ? sum > limit : sum < -limit;
}

}  // namespace

void CEcgData::analysisDmBeatP(uint32_t lead) {
  if (lead >= leads.size()) return;
  tagDMLEADINFO& record = leads[lead];
  record.pPos = {};
  record.pNeg = {};
  const uint32_t a = record.wavePos[WAVEPOS_P_ONSET];
  const uint32_t b = record.wavePos[WAVEPOS_P_OFFSET];
  const std::vector<int16_t>& s = record.samples;
  if (pStatus != 1 || a >= b || b >= s.size()) return;

  const uint32_t duration = b - a;
  const double rise = int32_t{s[b]} - s[a];
  std::vector<int32_t> v(duration + 1);
  for (uint32_t i = 0; i <= duration; ++i)
    v[i] = brennix::beats::truncTo16(static_cast<double>(int32_t{s[a + i]} - s[a]) - i * rise / duration);

  const uint32_t iM = brennix::beats::argMax(v, 0, v.size());
  const uint32_t iN = brennix::beats::argMin(v, 0, v.size());
  const int16_t M = static_cast<int16_t>(v[iM]);
  const int16_t N = static_cast<int16_t>(v[iN]);
  const int64_t edge = timeToPoints(10);
  const int64_t limit = 15 * edge;
  const bool positive = lobeSignificant(v, iM, M, true, edge, limit);
  const bool negative = lobeSignificant(v, iN, N, false, edge, limit);

  if (positive && negative) {
    // Biphasic: the first lobe lasts up to where the second one begins.
    if (iN < iM) {
      uint32_t c = iM;
      while (c > 0 && v[c] > 0) --c;
      record.pNeg = {c, N};
      record.pPos = {duration - c, M};
    } else {
      uint32_t c = iN;
      while (c > 0 && v[c] < 0) --c;
      record.pPos = {c, M};
      record.pNeg = {duration - c, N};
    }
  } else if (positive) {
    record.pPos = {duration, M};
  } else if (negative) {
    record.pNeg = {duration, N};
  } else if (std::abs(int32_t{N}) >= M) {
    record.pNeg = {duration, N};
  } else {
    record.pPos = {duration, M};
  }
}
