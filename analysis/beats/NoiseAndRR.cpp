// Per-beat high-frequency noise, noisy leads, RR intervals and the record's RR statistics.
#include <algorithm>
#include <cstdlib>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/beats/NoisyLeads.h"

namespace {

// Rates the noise of each beat and lead from second-difference sums beside the QRS, turns the
// ratings into one flag per lead, and derives RR intervals with their mean and spread. All of it
// works on the shared beatInfo list, whose onsets must be set first. calcHFNoiseModify has to fill
// leadNoise before calcLeadNoise reads it, and calcRRInterval has to fill rrInterval before the
// averages are taken. calcDeviationRRIntervalModify falls back on normalRR and overwrites
// avrRRInterval, so it runs after calcNormalRRInterval.
constexpr int16_t kEndBeatNoise = 32000;

// Largest 100 ms sum of the second difference around a QRS, skipping the QRS itself.
int64_t largestNoiseSum(const std::vector<int16_t>& x, int64_t start, int64_t end, int64_t qS,
                        int64_t qE, int64_t s, int64_t n) {
  std::vector<int32_t> ring(static_cast<size_t>(n), 0);
  size_t oldest = 0;
  int64_t sum = 0;
  int64_t largest = 0;
  const int64_t size = static_cast<int64_t>(x.size());
  auto update = [&](int64_t t) {
    if (t < 2 || t >= size) return;  // no second difference outside the record
    const int16_t second = static_cast<int16_t>(static_cast<int32_t>(x[t]) - 2 * x[t - 1] + x[t - 2]);
    const int32_t e = std::abs(static_cast<int32_t>(second));
    // The ring holds the last n magnitudes, so swapping the oldest for the newest keeps the sum
    // current without adding up the window again.
    sum += e - ring[oldest];
    ring[oldest] = e;
    oldest = (oldest + 1) % ring.size();
  };
  for (int64_t t = start; t < end; ++t) {
    if (t < qS - s || t > qE + s + n) {
      largest = std::max(largest, sum);
      update(t);
    } else if (t == qS - s || (qE + s <= t && t <= qE + s + n)) {
      update(t);  // the ring refills after the QRS before its sums count
    }
  }
  return largest;
}

}  // namespace

void CData::calcHFNoiseModify() {
  const size_t count = beatInfo.size();
  const int64_t g = timeToPoints(100), L = timeToPoints(400), s = timeToPoints(30),
                n = timeToPoints(100);
  for (size_t i = 0; i < count; ++i) {
    tagBEATINFO& beat = beatInfo[i];
    beat.leadNoise.assign(totalLeads, 0);
    if (i == 0 || i + 1 == count) {
      // The end beats lack a neighbour to bound the search, so they get a fixed high value;
      // leadHasNoisyBeats skips them.
      std::fill(beat.leadNoise.begin(), beat.leadNoise.end(), kEndBeatNoise);
      continue;
    }
    const int64_t q = beat.qrsOnset, a = beatInfo[i - 1].qrsOnset, b = beatInfo[i + 1].qrsOnset;
    const int64_t qS = q - g, qE = q + g;
    int64_t start, end;
    // The search starts at most L before the QRS window and stays clear of the previous beat's
    // window. With g=100, L=400, s=30 and q=1000, a=200 leaves a gap of 600 and gives start 500,
    // while a=600 leaves 200 and gives 730. Overlapping windows meet at the midpoint instead.
    if (a + g < qS)
      start = (qS - (a + g)) > L ? qS - L : a + g + s;
    else
      start = (a + q) / 2;
    if (b - g < qE)
      end = (b + q) / 2;
    else
      end = (b - g - qE) > L ? qE + L : b - g - s;
    for (uint32_t lead = 0; lead < totalLeads && lead < leadData.size(); ++lead) {
      const std::vector<int16_t>& x = leadData[lead];
      const int64_t lo = std::max<int64_t>(qS, 0);
      const int64_t hi = std::min<int64_t>(qE, static_cast<int64_t>(x.size()));
      if (lo >= hi) continue;
      const auto [mn, mx] = std::minmax_element(x.begin() + lo, x.begin() + hi);
      const int16_t amplitude = static_cast<int16_t>(static_cast<int32_t>(*mx) - *mn);
      if (amplitude == 0) continue;
      // Noise is scaled to the QRS amplitude, with fixed divisors for 101 to 399 and above 1000. A
      // sum of 90 gives 225 at amplitude 200 (divisor 400), but 1125 at amplitude 80.
      int32_t divisor = amplitude;
      if (amplitude > 1000)
        divisor = 1000;
      else if (amplitude >= 101 && amplitude <= 399)
        divisor = 400;
      const int64_t largest = largestNoiseSum(x, start, end, qS, qE, s, n);
      beat.leadNoise[lead] = brennix::beats::saturate16(largest * 1000 / divisor);
    }
  }
}

void CData::calcLeadNoise() {
  // Flags are appended, so an index equals its lead number only if leadNoisy starts out empty.
  for (uint32_t lead = 0; lead < totalLeads; ++lead) leadNoisy.push_back(brennix::beats::leadHasNoisyBeats(beatInfo, lead));
}

void CData::calcRRInterval() {
  const size_t count = beatInfo.size();
  for (size_t i = 1; i < count; ++i)
    beatInfo[i].rrInterval = beatInfo[i].qrsOnset - beatInfo[i - 1].qrsOnset;
  // The first beat has no predecessor and borrows the second beat's interval.
  if (count >= 2)
    beatInfo[0].rrInterval = beatInfo[1].rrInterval;
  else if (count == 1)
    beatInfo[0].rrInterval = 0;
}

void CData::calcAverageRRInterval() {
  if (beatInfo.empty()) {
    avrRRInterval = 0;
    return;
  }
  double sum = 0;
  for (const tagBEATINFO& beat : beatInfo) sum += beat.rrInterval;
  // The borrowed first interval counts too: onsets 100, 900 and 1800 give 800, 800 and 900, hence
  // 833 after rounding.
  avrRRInterval = static_cast<uint32_t>(sum / beatInfo.size() + 0.5);
}

void CData::calcNormalRRInterval() {
  const size_t count = beatInfo.size();
  uint64_t sum = 0, used = 0;
  if (count >= 4) {
    // Leaves out the first measured interval and the last one; four beats use only the interval at
    // index 2.
    for (size_t i = 2; i + 2 <= count; ++i) {
      if (beatInfo[i].morphClass == 0 && beatInfo[i - 1].morphClass == 0) {
        sum += beatInfo[i].rrInterval;
        ++used;
      }
    }
  }
  normalRR = used > 0 ? static_cast<uint32_t>(sum / used)
                      : static_cast<uint32_t>(brennix::beats::meanRRInterval(beatInfo));
}

void CData::calcDeviationRRIntervalModify() {
  const size_t count = beatInfo.size();
  std::vector<uint32_t> intervals;
  for (size_t i = 1; i < count; ++i)
    if (beatInfo[i].rhythmClass == 0 && beatInfo[i - 1].rhythmClass == 0)
      intervals.push_back(beatInfo[i].rrInterval);
  if (intervals.empty()) {
    avrRRInterval = normalRR;
    rrDeviation = 0;
    return;
  }
  double sum = 0;
  for (uint32_t rr : intervals) sum += rr;
  avrRRInterval = static_cast<uint32_t>(sum / intervals.size() + 0.5);
  uint64_t deviation = 0;
  // Spread is the mean absolute distance from the rounded mean: 800, 900 and 1000 give 200 / 3 =
  // 66. The signed 64-bit difference keeps shorter intervals from wrapping.
  for (uint32_t rr : intervals)
    deviation += static_cast<uint64_t>(std::llabs(static_cast<int64_t>(rr) - avrRRInterval));
  rrDeviation = count < 2 ? 0 : static_cast<uint32_t>(deviation / intervals.size());
}

// Returns 0 for fewer than two beats, 1 for a constant rhythm and -1 otherwise. One usable
// interval or none counts as constant.
int CData::isRRConstant() {
  const size_t count = beatInfo.size();
  if (count < 2) return 0;
  std::vector<int64_t> d;
  auto conducted = [](const tagBEATINFO& b) { return b.rhythmClass == 0 || b.rhythmClass == 1; };
  for (size_t i = 1; i < count; ++i)
    if (conducted(beatInfo[i]) && conducted(beatInfo[i - 1]))
      d.push_back(static_cast<int64_t>(beatInfo[i].qrsOnset) - beatInfo[i - 1].qrsOnset);
  if (d.size() <= 1) return 1;
  std::sort(d.begin(), d.end());
  // A small total range settles it early: 800 to 900 passes because 120 > 100. Otherwise the
  // standard deviation must stay below 15% of the mean.
  if (0.15 * static_cast<double>(d.front()) > static_cast<double>(d.back() - d.front())) return 1;
  const brennix::beats::MeanAndDeviation spread = brennix::beats::meanAndDeviation(d);
  return 0.15 * static_cast<double>(spread.mean) > spread.sd ? 1 : -1;
}

bool CData::isIntervalUniform(const std::vector<int32_t>& intervals, double factor) {
  if (intervals.empty()) return false;
  const brennix::beats::MeanAndDeviation spread = brennix::beats::meanAndDeviation(intervals);
  return static_cast<double>(spread.mean) * factor > spread.sd;
}

uint32_t CData::RRIntervalToHeartRate(uint32_t rr) {
  // Zero would divide by zero below. Otherwise the rate is cut to whole beats: 400 points of 2 ms
  // give 60000 / 800 = 75.
  if (rr == 0) return 1;
  return static_cast<uint32_t>(60000ull / (static_cast<uint64_t>(rr) * msPerPoint));
}
