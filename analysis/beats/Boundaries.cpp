// Spatial velocity, the isoelectric test and the QRS onset, QRS offset and T end of every beat.
#include <algorithm>
#include <cmath>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/beats/NoisyLeads.h"

using brennix::beats::argMax;

// Each sample becomes the Euclidean length of the chosen leads' derivatives at that point. The
// beat boundary searches below read nothing but this curve, so it must be filled before
// locateQRSTPos.
void CData::calcSpaceSpeedModify() {
  spaceSpeed.assign(lenInPoint, 0);
  const uint32_t leads = std::min<size_t>(totalLeads, diffData.size());
  std::vector<uint32_t> chosen;
  for (uint32_t lead = 0; lead < leads; ++lead)
    if (!brennix::beats::leadHasNoisyBeats(beatInfo, lead)) chosen.push_back(lead);
  // Leaving out one noisy lead is accepted, but from two on the selection is dropped and the noisy
  // leads count again. With 12 leads, 11 chosen gives 12 < 12 and stays; 10 chosen gives 11 < 12
  // and falls back to all.
  if (chosen.size() + 1 < totalLeads) {
    chosen.clear();
    for (uint32_t lead = 0; lead < leads; ++lead) chosen.push_back(lead);
  }
  // One derivative shorter than the record leaves the whole curve at zero, because the loop below
  // indexes up to lenInPoint.
  for (uint32_t lead : chosen)
    if (diffData[lead].size() < lenInPoint) return;
  for (uint32_t p = 0; p < lenInPoint; ++p) {
    // Summed in 64 bits: twelve full-scale derivatives overflow 32.
    int64_t sum = 0;
    for (uint32_t lead : chosen) {
      const int64_t d = diffData[lead][p];
      sum += d * d;
    }
    spaceSpeed[p] = static_cast<int32_t>(std::sqrt(static_cast<double>(sum)));
  }
}

// Tests the peak-to-peak spread of the half-open range [from, to), clipped to the samples. An
// empty range counts as spread 0, so it passes for any limit that is not negative.
bool CData::isIsoLevel(const std::vector<int16_t>& samples, uint32_t from, uint32_t to, int limit) {
  const size_t end = std::min<size_t>(to, samples.size());
  if (from >= end) return 0 <= limit;
  const auto [mn, mx] = std::minmax_element(samples.begin() + from, samples.begin() + end);
  return static_cast<int32_t>(*mx) - *mn <= limit;
}

namespace {

// First pass for one beat: QRS onset and offset around the spatial-velocity peak near q.
void locateQrs(CData& d, tagBEATINFO& beat, int64_t lower, int64_t upper) {
  // On entry qrsOnset holds only a rough position; it is read here once and overwritten below by
  // the real onset.
  const std::vector<int32_t>& sv = d.spaceSpeed;
  const int64_t q = beat.qrsOnset;
  const int64_t w100 = d.timeToPoints(100), w200 = d.timeToPoints(200);
  const int64_t lo = std::max<int64_t>(q <= w100 ? 0 : q - w100, lower);
  const int64_t hi = std::min<int64_t>(q + w100, upper);
  int64_t r = lo < hi ? argMax(sv, lo, hi) : lo;
  if (r >= static_cast<int64_t>(sv.size())) r = static_cast<int64_t>(sv.size()) - 1;
  const int64_t B = std::max<int64_t>(r <= w200 ? 0 : r - w200, lower);
  const int64_t C = std::min<int64_t>(std::min<int64_t>(r + w200, upper),
                                      static_cast<int64_t>(sv.size()) - 1);
  // A boundary needs h quiet samples in a row, and the scan stops on the last of them. Stepping
  // back by H puts the boundary about a third into the quiet run: with h = 15 and H = 10 the run
  // covers G-14 to G and the offset is G-10.
  const int64_t h = d.timeToPoints(30);
  const int64_t H = (2 * h) / 3;
  // The threshold rises from a sixth of the peak towards the full peak until the QRS is shorter
  // than 200 ms. If no divisor achieves that, the result of divisor 1 stands.
  for (int divisor = 6; divisor >= 1; --divisor) {
    const int16_t t = static_cast<int16_t>(sv[r] / divisor);
    int64_t G = r, count = 0;
    for (; G <= C; ++G) {
      count = sv[G] < t ? count + 1 : 0;
      if (count == h) break;
    }
    const int64_t offset = std::max<int64_t>(std::min<int64_t>(G - H, C), r);
    int64_t p = r;
    count = 0;
    for (; p >= B && p >= 0; --p) {
      count = sv[p] < t ? count + 1 : 0;
      if (count == h) break;
    }
    if (p < B) p = B - 1;
    int64_t onset = std::max<int64_t>(std::min<int64_t>(p + H, r), B);
    if (r < B) onset = B;
    beat.qrsOffset = static_cast<uint32_t>(std::max<int64_t>(offset, 0));
    beat.qrsOnset = static_cast<uint32_t>(std::max<int64_t>(onset, 0));
    if (offset - onset < w200) break;
  }
}

// Second pass for one beat: T end after the QRS offset, capped at 550 ms x sqrt(RR in s). The
// record's mean RR (points) chooses the threshold.
void locateTEnd(CData& d, tagBEATINFO& beat, int64_t upper, int64_t meanRR) {
  const std::vector<int32_t>& sv = d.spaceSpeed;
  const int64_t size = static_cast<int64_t>(sv.size());
  const int64_t u = std::min<int64_t>(upper, size - 1);
  // At least one point, since w divides the sum below.
  const int64_t w = std::max<int64_t>(d.timeToPoints(10), 1);
  int64_t A = static_cast<int64_t>(beat.qrsOffset) + w;
  if (A > u) {
    A = u;
  } else {
    // Skips the falling end of the QRS: A moves on until a sample is faster than the mean of the w
    // samples before it, which is where the curve rises again.
    for (;;) {
      int64_t sum = 0;
      for (int64_t t = A - w; t < A; ++t) sum += sv[t];
      if (sv[A] > sum / w) break;
      if (++A > u) {
        A = u;
        break;
      }
    }
  }
  // The T peak is sought only in the first half of the stretch up to the next beat, which keeps
  // activity just before that beat from being chosen.
  const int64_t peakEnd = A + (u - A) / 2;
  const int64_t tp = peakEnd - A < 2 ? A : argMax(sv, A, peakEnd);
  const int32_t threshold = meanRR > d.timeToPoints(500) ? sv[tp] / 4 : sv[tp] / 2;
  uint32_t tEnd = 0;
  d.searchPosUnderThreshold1(static_cast<uint32_t>(tp), static_cast<uint32_t>(u),
                             static_cast<uint32_t>(d.timeToPoints(25)),
                             static_cast<int16_t>(threshold), true, tEnd);
  beat.tOffset = tEnd;
  // An RR of 1 s allows 550 ms and one of 0.64 s allows 0.8 x 550 = 440 ms, both counted from the
  // QRS onset rather than from its offset.
  const double rrSeconds = static_cast<double>(d.msPerPoint) * beat.rrInterval / 1000.0;
  const int16_t cap = static_cast<int16_t>(
      brennix::beats::truncToInt64(std::sqrt(rrSeconds) * d.timeToPoints(550)));
  if (static_cast<int64_t>(beat.tOffset) - beat.qrsOnset > cap)
    beat.tOffset = static_cast<uint32_t>(static_cast<int64_t>(beat.qrsOnset) + cap);
}

}  // namespace

// Works in two passes because the T search is bounded by the next beat's final onset. In the first
// pass the lower bound is the previous beat's refined offset, while the upper bound is still the
// next beat's rough position.
void CData::locateQRSTPos() {
  const size_t count = beatInfo.size();
  if (count == 0 || spaceSpeed.size() != lenInPoint || lenInPoint == 0) return;
  for (size_t j = 0; j < count; ++j) {
    const int64_t lower = j == 0 ? 0 : beatInfo[j - 1].qrsOffset;
    const int64_t upper = j + 1 < count ? beatInfo[j + 1].qrsOnset : lenInPoint - 1;
    locateQrs(*this, beatInfo[j], lower, upper);
  }
  // Has to stand between the passes: the mean RR and the T end cap both read rrInterval.
  calcRRInterval();
  const int64_t meanRR = brennix::beats::meanRRInterval(beatInfo);
  for (size_t j = 0; j < count; ++j) {
    const int64_t upper = j + 1 < count ? beatInfo[j + 1].qrsOnset : lenInPoint - 1;
    locateTEnd(*this, beatInfo[j], upper, meanRR);
  }
}
