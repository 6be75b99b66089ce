// Per-lead QRS peaks of every beat and the delta-wave test of one lead.
#include <algorithm>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

using brennix::beats::argMax;
using brennix::beats::argMin;

bool CData::detectPeakPos(uint32_t& pre, uint32_t& post) {
  const size_t beats = beatInfo.size();
  const uint32_t leads = detectLeadCount;
  detectCandidates.clear();
  detectCandidates.resize(leads, std::deque<uint32_t>(beats, 0));
  beatLeadAmplitude.assign(leads, std::vector<int16_t>(beats, 0));
  beatLeadDepth.assign(leads, std::vector<int16_t>(beats, 0));
  int64_t before = 0, after = 0;
  const int64_t margin = timeToPoints(10);
  for (size_t b = 0; b < beats; ++b) {
    const int64_t o = beatInfo[b].qrsOnset;
    const int64_t lo = std::max<int64_t>(o - margin, 0);
    const int64_t hi =
        std::min<int64_t>(lenInPoint, static_cast<int64_t>(beatInfo[b].qrsOffset) + margin);
    for (uint32_t k = 0; k < leads && k < detectData.size() && k < detectDiff.size(); ++k) {
      const std::vector<int16_t>& x = detectData[k];
      const std::vector<int16_t>& diff = detectDiff[k];
      const int64_t end = std::min<int64_t>(hi, std::min(x.size(), diff.size()));
      int64_t peak = o;
      if (lo < end && o < static_cast<int64_t>(x.size())) {
        const auto [mn, mx] = std::minmax_element(x.begin() + lo, x.begin() + end);
        beatLeadAmplitude[k][b] = static_cast<int16_t>(static_cast<int32_t>(*mx) - *mn);
        beatLeadDepth[k][b] = static_cast<int16_t>(static_cast<int32_t>(*mn) - x[o]);
        const int64_t u = argMax(diff, lo, end);
        const int64_t v = argMin(diff, lo, end);
        peak = u < v ? argMax(x, u, v) : argMin(x, v, u);
      }
      detectCandidates[k][b] = static_cast<uint32_t>(peak);
      before = std::max(before, peak - o);
      after = std::max(after, hi - peak - margin);
    }
  }
  pre = static_cast<uint32_t>(before);
  post = static_cast<uint32_t>(after);
  return true;
}

bool CData::detectSingleLeadDW(const std::vector<int16_t>& x, uint32_t from, uint32_t to) {
  if (to < from || to >= x.size()) return false;
  const size_t count = static_cast<size_t>(to - from) + 1;
  std::vector<int32_t> D(count);
  for (size_t i = 0; i < count; ++i)
    D[i] = static_cast<int16_t>(static_cast<int32_t>(x[from + i]) - x[from]);
  const auto [mn, mx] = std::minmax_element(D.begin(), D.end());
  const bool upward = *mx + *mn >= 0;
  const int32_t A = upward ? *mx : -*mn;
  auto c = [&](size_t i) { return upward ? D[i] : -D[i]; };
  const int64_t k16 = timeToPoints(16), k28 = timeToPoints(28), declineLimit = timeToPoints(10);
  int32_t R = 0;
  int64_t decline = 0;
  bool started = false;
  int64_t k = 0;
  for (size_t i = 1; i < count; ++i) {
    R = std::max(R, c(i));
    if (R - c(i) > 50) return false;
    if (c(i) < c(i - 1)) {
      if (++decline == declineLimit) return false;
    } else {
      decline = 0;
    }
    if (!started && c(i) > 20) {
      started = true;
      k = 0;
    }
    if (!started) continue;
    if (k == k16 && R >= A / 8) return false;
    if (k == k28) return R <= A / 4;
    ++k;
  }
  return false;
}
