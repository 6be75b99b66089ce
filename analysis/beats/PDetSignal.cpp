// Work signals of the slow P detector: QRS-T cancellation, a forward-backward low-pass and a
// smoothed slope-energy curve; and the hump finder of the P template test.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

using brennix::beats::argMax;
using brennix::beats::argMin;
using brennix::beats::saturate16;
using brennix::beats::truncTo16;

// Prepares the signals on which P waves are searched, one work signal per chosen lead.
// getPreprocessData aligns the beats at the marks found here, subtracts their median ST-T and
// bridges the QRS with a line, then keeps a copy in pDetData. cbshevFilter and
// downSamplingAndFilter then overwrite pDetDownSampled in place, so the three must run in that
// order. findPWavePeaks works on whatever signal it is handed and serves the template test.
void CData::findSingleLeadFidMark(std::vector<uint32_t>& marks, uint32_t lead, uint32_t& pre,
                                  uint32_t& post) {
  if (lead >= totalLeads || lead >= diffData.size() || lead >= leadData.size()) return;
  marks.clear();
  // With no usable beat these start values survive, which puts pre above post and makes
  // getPDetMedianData refuse the range.
  int64_t nearest = 32768, farthest = 0;
  // The first usable beat decides whether this lead is marked at a peak or a trough, and later
  // beats follow it. Mixed polarities would misalign the segments that go into the median.
  enum class Polarity { Undecided, Peak, Trough } state = Polarity::Undecided;
  const std::vector<int16_t>& d = diffData[lead];
  const std::vector<int16_t>& x = leadData[lead];
  for (const tagBEATINFO& beat : beatInfo) {
    if (beat.rhythmClass != 0) {
      // The placeholder keeps marks parallel to beatInfo; later steps look up both with the same
      // index.
      marks.push_back(0);
      continue;
    }
    const int64_t on = beat.qrsOnset, off = beat.qrsOffset;
    int64_t u = argMax(d, on, off), v = argMin(d, on, off);
    if (u >= static_cast<int64_t>(d.size()) || v >= static_cast<int64_t>(d.size())) {
      marks.push_back(static_cast<uint32_t>(on));
      continue;
    }
    int64_t mark = 0;
    // A trough needs the steepest fall v before the steepest rise u. If they come the other way
    // round, the stronger slope is kept and the weaker one is searched again on its proper side.
    auto troughRule = [&] {
      if (v < u) return static_cast<int64_t>(argMin(x, v, u));
      if (std::abs(d[u]) > std::abs(d[v]))
        v = argMin(d, on, u);
      else
        u = argMax(d, v, off);
      return static_cast<int64_t>(argMin(x, v, u));
    };
    if (state == Polarity::Undecided) {
      if (u < v) {
        mark = argMax(x, u, v);
        state = Polarity::Peak;
      } else {
        mark = argMin(x, v, u);
        state = Polarity::Trough;
      }
    } else if (state == Polarity::Peak && u != v) {
      // A peak needs the rise before the fall, so here too the stronger slope stays and the other
      // is searched again.
      if (u > v) {
        if (std::abs(d[u]) > std::abs(d[v]))
          v = argMin(d, u, off);
        else
          u = argMax(d, on, v);
      }
      mark = argMax(x, u, v);
    } else {
      mark = troughRule();
    }
    marks.push_back(static_cast<uint32_t>(mark));
    // The segment must suit all the marked beats: it starts at the shortest distance from mark to
    // QRS offset and ends at the longest distance to the T offset. Marks 500 and 1300 with QRS
    // offsets 540 and 1330 and T offsets 800 and 1620 give 30 and 320, before the 10 ms margin is
    // added.
    nearest = std::min<int64_t>(nearest, off - mark);
    farthest = std::max<int64_t>(farthest, static_cast<int64_t>(beat.tOffset) - mark);
  }
  farthest += timeToPoints(10);
  pre = static_cast<uint32_t>(std::max<int64_t>(nearest, 0));
  post = static_cast<uint32_t>(std::max<int64_t>(farthest, 0));
}

// Builds the median beat sample by sample over mark + from to mark + to, both ends included. Here
// lead is an index into the work signals, not a record lead number. Returns false for an empty or
// reversed range or when no beat contributes.
bool CData::getPDetMedianData(std::vector<int16_t>& out, std::vector<uint32_t> marks, uint32_t lead,
                              uint32_t from, uint32_t to) {
  if (from == to || to < from || lead >= pDetDownSampled.size()) return false;
  const std::vector<int16_t>& signal = pDetDownSampled[lead];
  std::vector<size_t> contributors;
  for (size_t i = 0; i < beatInfo.size() && i < marks.size(); ++i) {
    if (beatInfo[i].rhythmClass != 0) continue;
    // A segment that would leave the work signal does not contribute.
    if (static_cast<uint64_t>(marks[i]) + to >= signal.size()) continue;
    contributors.push_back(i);
  }
  if (contributors.empty()) return false;
  const size_t width = static_cast<size_t>(to - from) + 1;
  out.assign(width, 0);
  std::vector<int16_t> values(contributors.size());
  for (size_t offset = 0; offset < width; ++offset) {
    for (size_t c = 0; c < contributors.size(); ++c)
      values[c] = signal[marks[contributors[c]] + from + offset];
    // Only the middle element has to be in place, which spares a full sort. An even count takes
    // the upper middle: 1, 3, 5, 9 gives 5.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    out[offset] = values[values.size() / 2];
  }
  return true;
}

namespace {

// Straight line from y[a] to y[b] over a..b; false when the range does not fit the record.
bool bridge(std::vector<int16_t>& y, int64_t a, int64_t b) {
  if (b >= static_cast<int64_t>(y.size()) || b < a || a < 0) return false;
  // One point is already its own line, and the division below would be by zero.
  if (a == b) return true;
  const double ya = y[a], yb = y[b];
  for (int64_t k = a; k <= b; ++k) {
    const int16_t step = static_cast<int16_t>(k - a);
    y[k] = truncTo16(step * (yb - ya) / static_cast<double>(b - a) + ya);
  }
  return true;
}

}  // namespace

// Fills one work signal per P lead and treats the beats from left to right, so each line starts
// from values the earlier beats have already changed. A false return can leave pDetDownSampled
// half processed and pDetData not updated.
bool CData::getPreprocessData() {
  if (pDetLeads.size() < pDetLeadCount) return false;
  pDetDownSampled.assign(pDetLeadCount, std::vector<int16_t>(lenInPoint, 0));
  const int64_t len = lenInPoint;
  const int64_t before = timeToPoints(10);
  const size_t count = beatInfo.size();
  for (uint32_t p = 0; p < pDetLeadCount; ++p) {
    const uint32_t lead = pDetLeads[p];
    if (lead >= totalLeads || lead >= leadData.size() || leadData[lead].size() != lenInPoint)
      return false;
    const std::vector<int16_t>& x = leadData[lead];
    // The mean sample at the T offsets of the class 0 beats serves as the zero level, so the
    // median subtracted later carries little baseline with it.
    int64_t sum = 0, used = 0;
    for (const tagBEATINFO& beat : beatInfo) {
      if (beat.rhythmClass == 0 && beat.tOffset < lenInPoint) {
        sum += x[beat.tOffset];
        ++used;
      }
    }
    const int32_t offset = used == 0 ? 0 : static_cast<int32_t>(sum / used);
    std::vector<int16_t>& y = pDetDownSampled[p];
    for (int64_t j = 0; j < len; ++j) y[j] = static_cast<int16_t>(x[j] - offset);

    std::vector<uint32_t> marks;
    uint32_t pre = 0, post = 0;
    findSingleLeadFidMark(marks, lead, pre, post);
    std::vector<int16_t> median;
    const bool haveMedian = getPDetMedianData(median, marks, p, pre, post);

    for (size_t i = 0; i < count; ++i) {
      const tagBEATINFO& beat = beatInfo[i];
      const int64_t start = static_cast<int64_t>(beat.qrsOnset) - before;
      if (beat.rhythmClass != 0) {
        // A beat of another class is replaced by a line up to its T offset. At the record's ends
        // the line reaches the first or last sample.
        const int64_t a = i == 0 ? 0 : start;
        const int64_t b = i + 1 == count ? len - 1 : static_cast<int64_t>(beat.tOffset);
        if (!bridge(y, a, b)) return false;
      } else if (i + 1 < count && beatInfo[i + 1].rhythmClass == 2) {
        if (!bridge(y, start, beatInfo[i + 1].qrsOnset)) return false;
      } else {
        const int64_t mark = i < marks.size() ? marks[i] : 0;
        const int64_t first = mark + pre, last = mark + post;
        if (!haveMedian || last >= len || last < first) return false;
        // Subtraction comes before the bridge, because the bridge takes y[first] as its end point
        // and must meet the corrected level.
        for (int64_t k = first; k <= last; ++k)
          y[k] = static_cast<int16_t>(y[k] - median[static_cast<size_t>(k - first)]);
        if (!bridge(y, start, first)) return false;
      }
    }
  }
  // Template matching needs this unfiltered copy after the next stages have overwritten the work
  // signals.
  pDetData.assign(pDetDownSampled.begin(), pDetDownSampled.end());
  return true;
}

// Runs a fifth-order recursive filter forward and then backward, so the delays of the two passes
// cancel and waves stay in place. Both coefficient sets sum to about 0.000363, so a constant level
// passes with gain 1.
bool CData::cbshevFilter() {
  static constexpr double kB[6] = {0.006214168363272,  -0.016289100434138, 0.010256559345268,
                                   0.010256559345268,  -0.016289100434138, 0.006214168363272};
  static constexpr double kA[6] = {1.0,
                                   -4.321771131089053,
                                   7.512074874011979,
                                   -6.560198653412074,
                                   2.876876058046334,
                                   -0.506617893008382};
  for (std::vector<int16_t>& signal : pDetDownSampled) {
    const size_t n = signal.size();
    std::vector<double> forward(n), backward(n);
    auto run = [](auto input, std::vector<double>& output, size_t n, bool reverse) {
      // Each pass starts from zero history, so a signal that does not begin near zero causes a
      // transient at that end.
      double xs[6] = {}, ys[6] = {};
      for (size_t step = 0; step < n; ++step) {
        const size_t idx = reverse ? n - 1 - step : step;
        for (int k = 5; k > 0; --k) {
          xs[k] = xs[k - 1];
          ys[k] = ys[k - 1];
        }
        xs[0] = input(idx);
        double y = 0;
        for (int k = 0; k <= 5; ++k) y += kB[k] * xs[k];
        for (int k = 1; k <= 5; ++k) y -= kA[k] * ys[k];
        ys[0] = y;
        output[idx] = y;
      }
    };
    run([&](size_t i) { return static_cast<double>(signal[i]); }, forward, n, false);
    // The second pass reads the unrounded doubles; conversion to 16 bits happens once, at the end.
    run([&](size_t i) { return forward[i]; }, backward, n, true);
    for (size_t i = 0; i < n; ++i) signal[i] = truncTo16(backward[i]);
  }
  return true;
}

// Turns each work signal into a slope-energy curve of unchanged length. The signal is split into r
// interleaved phases of 125 Hz, each is differentiated by itself, and the results go back to their
// own places. At 500 Hz, r is 4 and phase 1 holds samples 1, 5, 9 and so on.
bool CData::downSamplingAndFilter() {
  if (sampleRate == 0 || sampleRate % 125 != 0) return false;
  const uint32_t r = sampleRate / 125;
  // Every phase must have the same number of samples, or the interleaving would not cover the
  // signal.
  if (lenInPoint % r != 0) return false;
  const int64_t w = timeToPoints(80);
  const int64_t half = w / 2;
  const size_t len = lenInPoint;
  for (std::vector<int16_t>& x : pDetDownSampled) {
    if (x.size() != len || len == 0) continue;
    const size_t phaseLength = len / r;
    std::vector<int16_t> derivative(len);
    std::vector<double> s(phaseLength);
    std::vector<int16_t> d(phaseLength);
    for (uint32_t phase = 0; phase < r; ++phase) {
      for (size_t m = 0; m < phaseLength; ++m) s[m] = x[phase + m * r];
      auto at = [&](int64_t m) { return m < 0 ? 0.0 : s[static_cast<size_t>(m)]; };
      for (int64_t m = 0; m < static_cast<int64_t>(phaseLength); ++m) {
        // A derivative weighted symmetrically around sample m - 4. A ramp rising by 1 per phase
        // sample gives 2 + 2 + 0.5625 + 0.03125 = 4.59375.
        const double value = (at(m - 3) - at(m - 5)) + 0.5 * (at(m - 2) - at(m - 6)) +
                             (3.0 * (at(m - 1) - at(m - 7))) / 32.0 + (at(m) - at(m - 8)) / 256.0;
        d[m] = truncTo16(value);
      }
      // The filter delays by 4 phase samples: shift them back and hold the last value.
      for (size_t m = 0; m < phaseLength; ++m)
        derivative[phase + m * r] = m + 4 < phaseLength ? d[m + 4] : d[phaseLength - 1];
    }
    std::vector<int16_t> z(len);
    for (size_t j = 1; j < len; ++j) {
      // Energy is the slope's size plus its change, so a derivative going from 10 to 4 gives 6 + 4
      // = 10.
      const int32_t step = std::abs(static_cast<int32_t>(derivative[j]) - derivative[j - 1]);
      z[j] = saturate16(static_cast<int64_t>(step) + std::abs(static_cast<int32_t>(derivative[j])));
    }
    z[0] = len > 1 ? z[1] : 0;
    int64_t sum = 0;
    int64_t lastWritten = -1;
    for (int64_t j = 0; j < static_cast<int64_t>(len); ++j) {
      sum += z[j];
      if (j >= w) sum -= z[j - w];
      if (j >= half) {
        // Writing half a window back centres the moving sum on its samples. The shift divides by
        // 32 whatever the window length, and the amplitude limits in pDet apply to this scale.
        x[j - half] = saturate16(sum >> 5);
        lastWritten = j - half;
      }
    }
    // The last half window has no centred sum and holds the last value, or zero if the signal is
    // too short to have one.
    for (int64_t j = lastWritten + 1; j < static_cast<int64_t>(len); ++j)
      x[j] = lastWritten >= 0 ? x[lastWritten] : 0;
    if (!beatInfo.empty()) {
      const size_t firstOnset = std::min<size_t>(beatInfo.front().qrsOnset, len - 1);
      const size_t lastOffset = std::min<size_t>(beatInfo.back().qrsOffset, len - 1);
      // Flat stretches outside the first and last QRS contain no rise, so pDet cannot start a
      // candidate there.
      for (size_t j = 0; j < firstOnset; ++j) x[j] = x[firstOnset];
      for (size_t j = lastOffset + 1; j < len; ++j) x[j] = x[lastOffset];
    }
  }
  return true;
}

bool CData::findPWavePeaks(const std::vector<int16_t>& signal, uint32_t start, uint32_t end,
                           bool upward, std::vector<uint32_t>& humps) {
  humps.clear();
  if (start >= end || end >= signal.size()) return false;
  const auto [mn, mx] = std::minmax_element(signal.begin() + start, signal.begin() + end);
  const int32_t reference = upward ? *mn : *mx;
  const size_t count = static_cast<size_t>(end - start) + 1;
  std::vector<int32_t> D(count);
  for (size_t k = 0; k < count; ++k) {
    const int32_t v = signal[start + k];
    // Heights are measured from the lowest sample, or downward from the highest, so one search
    // handles both polarities.
    D[k] = static_cast<int16_t>(upward ? v - reference : reference - v);
  }
  struct Hump {
    int32_t value;
    size_t at;
  };
  std::vector<Hump> found;
  int32_t hump = 0;
  size_t humpAt = 0;
  bool open = false;
  for (size_t j = 1; j < count; ++j) {
    if (D[j] > D[j - 1] && D[j] > hump) {
      hump = D[j];
      humpAt = j;
      open = true;
    } else if (open && (D[j] < hump / 2 || D[j] < hump - 70)) {
      found.push_back({hump, humpAt});
      open = false;
      hump = 0;
    }
  }
  if (found.size() == 1) {
    humps.push_back(start + static_cast<uint32_t>(found[0].at));
    return true;
  }
  for (size_t i = 0; i < found.size();) {
    const size_t from = i == 0 ? 0 : found[i - 1].at;
    const size_t to = found[i].at;  // valley over from .. to - 1
    int32_t valley = D[from];
    for (size_t k = from; k < to; ++k) valley = std::min(valley, D[k]);
    // A hump that rises too little from the valley before it is dropped: height 100 goes with a
    // valley of 60 but stays with 45. The index does not move after an erase, so the next hump is
    // measured from the last one kept.
    if (valley > found[i].value - 70 && valley > found[i].value / 2)
      found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  for (const Hump& h : found) humps.push_back(start + static_cast<uint32_t>(h.at));
  return !humps.empty();
}
