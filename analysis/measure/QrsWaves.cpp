// The QRS of one lead's averaged beat split into its waves (Q, R, S, R', S'), its label and area.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/measure/MeasureMath.h"

using brennix::measure::difference16;

namespace {

// The comparison is strict: a run that peaks exactly 20 from the onset sample does not qualify in
// the walk below, however wide it is.
constexpr int32_t kAmplitudeLimit = 20;
constexpr int32_t kCapitalAmplitude = 500;  // waves of this size or more get a capital letter

// One walk over Q0..Q1 collecting the deflections whose area passes the limit.
std::vector<tagWAVEINFO> findDeflections(const std::vector<int16_t>& s, uint32_t q0, uint32_t q1, int64_t minWidth,
                                         int64_t areaLimit) {
  // Deviations are taken from the sample at q0, not from zero, so a shifted baseline does not
  // change the split. A run becomes a wave only when its peak, width and area all pass.
  std::vector<tagWAVEINFO> list;
  int32_t up = 0, down = 0;
  int64_t area = 0, count = 0;
  auto restart = [&] { up = down = 0, area = 0, count = 0; };
  auto deviation = [&](uint32_t k) { return int32_t{difference16(s[k], s[q0])}; };
  for (uint32_t k = q0; k <= q1; ++k) {
    const int32_t d = deviation(k);
    up = std::max(up, d);
    down = std::min(down, d);
    area += d;
    ++count;
    if (up > kAmplitudeLimit && count > minWidth && area > areaLimit) {
      if (d > 0) {
        // Once the run qualifies, it is followed to the first sample back at or across the onset
        // level, so the wave ends there and not where its area happened to pass the limit.
        while (k < q1) {
          ++k;
          const int32_t next = deviation(k);
          up = std::max(up, next);
          if (next <= 0) break;
        }
      }
      // Two runs of one sign with only a sub-limit dip between them are one wave. Merging them
      // keeps the signs in the list alternating, which the slot order in saveQRSInfo relies on.
      if (!list.empty() && list.back().positive == 1) {
        list.back().endPos = k;
        list.back().amplitude = static_cast<int16_t>(std::max<int32_t>(list.back().amplitude, up));
      } else {
        list.push_back({k, 1, static_cast<int16_t>(up)});
      }
      restart();
    } else if (down < -kAmplitudeLimit && count > minWidth && area < -areaLimit) {
      if (d < 0) {
        while (k < q1) {
          ++k;
          const int32_t next = deviation(k);
          down = std::min(down, next);
          if (next >= 0) break;
        }
      }
      if (!list.empty() && list.back().positive == 0) {
        list.back().endPos = k;
        list.back().amplitude = static_cast<int16_t>(std::min<int32_t>(list.back().amplitude, down));
      } else {
        list.push_back({k, 0, static_cast<int16_t>(down)});
      }
      restart();
    } else if ((area < 0 && d > 0) || (d < 0 && area > 0)) {
      // A run that changes side before qualifying is dropped together with this sample. Deviations
      // 10, 10, -5 leave an area of 15 and restart; 10, -30 turn the area to -20 and counting goes
      // on.
      restart();
    }
  }
  return list;
}

// A last deflection whose tail back to the end level is small belongs to the one before it.
void mergeSmallTail(std::vector<tagWAVEINFO>& list, const std::vector<int16_t>& s, uint32_t q0, uint32_t q1,
                    int64_t areaLimit) {
  if (list.size() < 2) return;
  const int32_t end = s[q1];
  // Waves are measured from the onset level, so a QRS that ends above or below it can make its
  // final slope look like a wave. Only a last wave on the side of that shift is tested.
  const int32_t rise = end - s[q0];
  const tagWAVEINFO& last = list.back();
  const uint32_t from = list[list.size() - 2].endPos;
  uint32_t m;
  if (rise > 0 && last.positive == 1)
    m = brennix::beats::argMax(s, from, last.endPos);
  else if (rise < 0 && last.positive == 0)
    m = brennix::beats::argMin(s, from, last.endPos);
  else
    return;
  int64_t tail = 0;
  // With an end level of 60 and samples 70, 65, 60 from the peak on, the tail is 15; a limit of 80
  // gives the wave to the one before.
  for (uint32_t j = m; j < last.endPos; ++j) tail += std::abs(int32_t{s[j]} - end);
  if (tail < areaLimit) {
    list.pop_back();
    list.back().endPos = q1;
  }
}

}  // namespace

// Splits between the global QRS marks, not the lead's own, so the leads are cut over the same
// span. saveQRSInfo must run before calcQRSArea, which reads the Q and R durations.
void CEcgData::analysisDmBeatQRS(uint32_t lead) {
  if (lead >= leads.size()) return;
  tagDMLEADINFO& record = leads[lead];
  const std::vector<int16_t>& s = record.samples;
  const uint32_t q0 = qrsOnset, q1 = qrsOffset;
  // Marks outside this beat (a caller's re-measurement) leave nothing to split.
  if (q0 > q1 || q1 >= s.size()) {
    record.qrs = {};
    return;
  }

  const int64_t minWidth = timeToPoints(10);
  int64_t areaLimit = timeToPoints(160);
  std::vector<tagWAVEINFO> list;
  for (;;) {
    list = findDeflections(s, q0, q1, minWidth, areaLimit);
    if (!list.empty()) {
      list.back().endPos = q1;
    } else {
      // When no run passes, the sample of larger magnitude stands for the whole QRS, a tie going
      // to the negative side. The searched range excludes its end, so a one-point QRS needs q0 +
      // 1.
      const uint32_t hi = std::max(q1, q0 + 1);
      const int16_t largest = s[brennix::beats::argMax(s, q0, hi)];
      const int16_t smallest = s[brennix::beats::argMin(s, q0, hi)];
      if (std::abs(int32_t{largest}) > std::abs(int32_t{smallest}))
        list.push_back({q1, 1, largest});
      else
        list.push_back({q1, 0, smallest});
    }
    mergeSmallTail(list, s, q0, q1, areaLimit);
    // Raised only after the merge, which has to judge the tail by the limit this search used.
    areaLimit += timeToPoints(20);
    // More deflections than the five wave slots hold: search again with a larger area limit.
    const size_t tooMany = list.front().positive == 0 ? 6 : 5;
    if (list.size() < tooMany) break;
  }
  saveQRSInfo(list, record.qrs, q0);
  calcQRSArea(record.qrs, q0, q1, s);
}

void CEcgData::saveQRSInfo(const std::vector<tagWAVEINFO>& waves, tagQRSINFO& qrs, uint32_t qrsStart) {
  tagWAVEPART* slots[5] = {&qrs.q, &qrs.r, &qrs.s, &qrs.rPrime, &qrs.sPrime};
  for (tagWAVEPART* slot : slots) *slot = {};
  // A label left from an earlier measurement must not show through a shorter one.
  std::memset(qrs.label, 0, sizeof qrs.label);
  if (waves.empty()) return;

  if (waves.size() == 1 && waves[0].positive == 0) {
    // A lone negative wave fills both Q and S; the two durations cover the same points and must
    // not be added.
    const tagWAVEPART whole{waves[0].endPos - qrsStart, waves[0].amplitude};
    qrs.q = whole;
    qrs.s = whole;
    std::strcpy(qrs.label, std::abs(int32_t{whole.amplitude}) > kCapitalAmplitude ? "QS" : "qs");
    return;
  }

  static constexpr char kLetters[] = "QRSRS";
  // A positive first wave starts at the R slot and leaves Q at zero. From onset 100, ends 110,
  // 140, 155 with amplitudes -60, 900, -520 give durations 10, 30, 15 and the label qRS.
  const size_t first = waves[0].positive == 0 ? 0 : 1;
  size_t length = 0;
  uint32_t previousEnd = qrsStart;
  for (size_t j = 0; j < waves.size() && j < 8; ++j) {
    const size_t slot = first + j;
    if (slot >= 5) break;
    *slots[slot] = {waves[j].endPos - previousEnd, waves[j].amplitude};
    previousEnd = waves[j].endPos;
    const char letter = kLetters[slot];
    qrs.label[length++] = std::abs(int32_t{waves[j].amplitude}) < kCapitalAmplitude
                              ? static_cast<char>(letter - 'A' + 'a')
                              : letter;
    // No terminator is written here; the cleared label supplies it.
    if (slot >= 3) qrs.label[length++] = '\'';
  }
}

void CEcgData::calcQRSArea(tagQRSINFO& qrs, uint32_t start, uint32_t end, const std::vector<int16_t>& samples) {
  if (start > end || end >= samples.size()) return;
  int64_t sum = 0;
  int32_t peak = 0;
  for (uint32_t k = start; k <= end; ++k) {
    const int32_t d = int32_t{samples[k]} - samples[start];
    sum += d;
    peak = std::max(peak, d);
  }
  // A positive sum implies a positive peak and more than one point, so the divisor is not zero.
  // Deviations 0, 50, 100, 50, 0 give 200 / (4 x 100) = 0.5.
  qrs.areaRatio = sum > 0 ? static_cast<float>(static_cast<double>(sum) /
                                               (static_cast<double>(end - start) * peak))
                          : 0.0f;
  // Area in amplitude x 4 ms; below 250 samples per second a point already spans more than 4 ms.
  const int64_t pointsPer4ms = std::max<int64_t>(1, 4 / msPerPoint);
  qrs.area = static_cast<int32_t>(sum / pointsPer4ms);
  if (qrs.r.duration == 0) {
    qrs.rPeakTime = 0;
  } else {
    // The peak is searched only up to the end of R, so a taller R' is not picked. The result is in
    // points and counts from 1, which keeps 0 free for a QRS without R.
    const uint64_t hi = uint64_t{start} + qrs.q.duration + qrs.r.duration;
    qrs.rPeakTime = static_cast<int32_t>(brennix::beats::argMax(samples, start, static_cast<int64_t>(hi)) - start + 1);
  }
}

int16_t CEcgData::totalQRSAmp(uint32_t lead) {
  if (lead >= leads.size()) return 0;
  const tagQRSINFO& qrs = leads[lead].qrs;
  const int32_t high = std::max(qrs.r.amplitude, qrs.rPrime.amplitude);
  const int32_t low = std::min({qrs.q.amplitude, qrs.s.amplitude, qrs.sPrime.amplitude});
  return static_cast<int16_t>(high - low);
}
