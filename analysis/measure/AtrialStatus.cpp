// P/atrial status of the record: AV-conduction states, constant PR, atrial fibrillation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/measure/MeasureMath.h"

using brennix::measure::isEligibleBeat;
using brennix::measure::isNormalBeat;
using brennix::measure::medianOf;

namespace {

// Number of P waves p with from <= p <= to in an ascending list.
uint32_t countBetween(const std::vector<uint32_t>& positions, uint32_t from, uint32_t to) {
  // The range is reversed when the previous QRS ends after this onset; the subtraction below could
  // then go negative and wrap to a huge count.
  if (from > to) return 0;
  const auto first = std::lower_bound(positions.begin(), positions.end(), from);
  const auto last = std::upper_bound(positions.begin(), positions.end(), to);
  return static_cast<uint32_t>(last - first);
}

}  // namespace

bool CEcgData::detectAtriaFibrillation() {
  // Without an average RR there is nothing to compare the spread with.
  if (avrRRInterval == 0) return false;
  // The limit is a spread of 7 % of the average RR: 30 points against 400 give 0.075 and set the
  // status. Otherwise pStatus keeps its value.
  if (static_cast<double>(rrDeviation) / static_cast<double>(avrRRInterval) > 0.07) {
    pStatus = 2;
    return true;
  }
  return false;
}

bool CEcgData::detectAtriaFlutter() { return false; }

bool CEcgData::detectConstantP() {
  // PR intervals of the normal beats, in points. A P onset after its QRS onset wraps to a huge
  // unsigned value, which then counts as an outlier below.
  std::vector<int64_t> pr;
  for (const tagBEATINFO& beat : beatInfo)
    if (isNormalBeat(beat)) pr.push_back(static_cast<uint32_t>(beat.qrsOnset - beat.pOnset));
  if (pr.empty()) return false;
  const int64_t n = static_cast<int64_t>(pr.size());

  std::vector<int64_t> ordered = pr;
  const int64_t m = medianOf(ordered);
  // The median PR must lie strictly between 50 and 350 ms.
  if (!(m > timeToPoints(50) && m < timeToPoints(350))) return false;

  // Deviations are capped at 60 ms so that one wild beat cannot dominate the mean.
  const int64_t cap = timeToPoints(60);
  int64_t sum = 0, beyond = 0;
  for (int64_t value : pr) {
    const int64_t deviation = std::llabs(value - m);
    sum += std::min(deviation, cap);
    if (deviation > cap) ++beyond;
  }
  // The score adds the mean capped deviation, as a share of the cap, to the share of beats beyond
  // it. With a cap of 30 points, eight beats 5 off and two 40 off give 10/30 + 2/10 = 0.53, which
  // passes.
  const double score = static_cast<double>(sum / n) / static_cast<double>(cap) +
                       static_cast<double>(beyond) / static_cast<double>(n);
  if (score < 1.0) {
    pStatus = 1;
    return true;
  }
  return false;
}

// Compares the RR with the PP intervals and, on a match, sets pStatus to a value from 3 to 7 and
// returns true. rrConstant, prConstant and pWavePos have to be filled in beforehand, as they
// choose the branch taken.
bool CEcgData::detectAVBlock() {
  const size_t n = beatInfo.size();
  if (n < 3) return false;
  const std::vector<tagBEATINFO>& beats = beatInfo;
  auto onset = [&](size_t b) { return beats[b].qrsOnset; };
  auto rrOf = [&](size_t b) { return static_cast<uint32_t>(onset(b) - onset(b - 1)); };

  // An RR interval counts only when the beats at both of its ends are eligible.
  std::vector<int32_t> rrList;
  for (size_t i = 1; i < n; ++i)
    if (isEligibleBeat(beats[i]) && isEligibleBeat(beats[i - 1]))
      rrList.push_back(static_cast<int32_t>(rrOf(i)));
  // Both lists are non-empty past this check, so the means below never divide by zero.
  if (rrList.empty() || pWavePos.size() < 2) return false;
  std::vector<int32_t> ppList;
  for (size_t i = 1; i < pWavePos.size(); ++i)
    ppList.push_back(static_cast<int32_t>(pWavePos[i] - pWavePos[i - 1]));

  uint64_t rrSum = 0, ppSum = 0;
  for (int32_t v : rrList) rrSum += static_cast<uint32_t>(v);
  for (int32_t v : ppList) ppSum += static_cast<uint32_t>(v);
  const uint32_t meanRR = static_cast<uint32_t>(rrSum / rrList.size());
  const uint32_t meanPP = static_cast<uint32_t>(ppSum / ppList.size());
  // Coinciding beats or P waves give no rate to judge.
  if (meanRR == 0 || meanPP == 0) return false;
  const uint32_t ventricularRate = RRIntervalToHeartRate(meanRR);

  const uint32_t pCount = static_cast<uint32_t>(pWavePos.size());
  if (pCount < pTemplateBeats / 2) return false;
  if (ventricularRate > 150 && rrConstant) return false;

  if (rrConstant) {
    // Nearly two or more P waves per QRS: RR 800 against PP 400 passes, as 1.8 x 400 is 720. The
    // tests run in order, a constant PR winning over uniform PP intervals, and those over a mere
    // surplus of P waves.
    if (meanRR > 1.8 * meanPP) {
      if (prConstant) {
        pStatus = 4;
        return true;
      }
      if (isIntervalUniform(ppList, 0.35)) {
        pStatus = 7;
        return true;
      }
      if (pCount > 2 * pTemplateBeats) {
        pStatus = 3;
        return true;
      }
      return false;
    }
    if (meanRR > 1.5 * meanPP && isIntervalUniform(ppList, 0.15)) {
      pStatus = 7;
      return true;
    }
  }

  std::vector<int32_t> orderedRR = rrList;
  const double medRR = medianOf(orderedRR);

  // P waves between the end of the previous QRS and this beat's onset.
  std::vector<uint32_t> pBefore(n);
  for (size_t b = 0; b < n; ++b)
    pBefore[b] = countBetween(pWavePos, b == 0 ? 0 : beats[b - 1].qrsOffset, onset(b));
  // One event is needed per full ten seconds: one in a 10 s record, two in a 25 s record.
  const uint32_t needed = recordSeconds / 10;

  if (prConstant) {
    uint32_t events = 0;
    // Starts at 2 because rrOf(b - 1) reads beat b - 2, and stops early enough for b + 1 to exist.
    for (size_t b = 2; b + 1 < n; ++b) {
      if (pBefore[b] < 2 || !isEligibleBeat(beats[b + 1])) continue;
      const double rr = rrOf(b);
      // With a steady PR, an event is a long RR that contains at least two P waves, measured
      // against the mean, the median or the interval before it.
      if (rr > 1.5 * meanRR || rr > 1.5 * medRR || rr > 1.5 * rrOf(b - 1)) {
        if (++events == needed) {
          pStatus = 6;
          return true;
        }
      }
    }
    return false;
  }

  if (RRIntervalToHeartRate(meanPP) > 120 || !isIntervalUniform(ppList, 0.4)) return false;
  std::vector<uint32_t> pr(n, 0);
  bool anyPr = false;
  for (size_t b = 0; b < n; ++b) {
    if (pBefore[b] == 0) continue;
    // lower_bound finds the first P at or after the onset, so the one before it is the last P
    // strictly ahead of the QRS. A pr of 0 means none was found.
    const auto after = std::lower_bound(pWavePos.begin(), pWavePos.end(), onset(b));
    if (after == pWavePos.begin()) continue;
    pr[b] = onset(b) - *(after - 1);
    if (pr[b] != 0) anyPr = true;
  }
  if (!anyPr) return false;
  uint32_t events = 0;
  for (size_t w = 2; w + 1 < n; ++w) {
    const double rrBefore = rrOf(w - 1);
    // The pause ends at beat w - 1, which has at least two P waves before it. Beat w must follow
    // with a single P and a longer PR, for example 80 points and then 100.
    const bool pause = rrBefore > 1.3 * medRR || rrBefore > 1.3 * meanRR || rrBefore > 1.3 * rrOf(w);
    if (pause && pBefore[w] == 1 && pBefore[w - 1] >= 2 && pr[w] > pr[w - 1] &&
        isEligibleBeat(beats[w + 1])) {
      if (++events == needed) {
        pStatus = 5;
        return true;
      }
    }
  }
  return false;
}
