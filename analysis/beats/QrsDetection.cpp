// Multi-lead QRS detection: per-lead candidates on an 80 ms absolute-slope sum, a vote across the
// eight detection leads, removal of interference and T waves, and the beat list.
#include <algorithm>
#include <cstdlib>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/beats/RecordShape.h"

using brennix::beats::detectionLeadToRecordLead;
using brennix::beats::withinFraction;

namespace {

// Per-second slope-sum maxima above 999 decide the lead's level; fewer than 5 make it unusable.
int32_t leadLevel(const std::vector<int32_t>& slopeSum, uint32_t rate, uint32_t seconds) {
  std::vector<int32_t> maxima;
  for (uint32_t s = 0; s < seconds; ++s) {
    const size_t begin = static_cast<size_t>(s) * rate;
    const size_t end = std::min(static_cast<size_t>(s + 1) * rate, slopeSum.size());
    if (begin >= end) break;
    const int32_t largest = *std::max_element(slopeSum.begin() + begin, slopeSum.begin() + end);
    if (largest > 999) maxima.push_back(largest);
  }
  const int32_t n = static_cast<int32_t>(maxima.size());
  if (n < 5) return -1;
  std::sort(maxima.begin(), maxima.end());
  int32_t k = 1;
  while (k < (n - k) / 4) ++k;  // the fewest dropped values that reach a quarter of the rest
  return maxima[n - k - 1];
}

}  // namespace

bool CData::BLSCheck(uint32_t lead, uint32_t position) {
  const int64_t w = timeToPoints(110);
  const int64_t p = position;
  if (p < w || p >= static_cast<int64_t>(lenInPoint) - w) return true;
  if (lead >= detectDiff.size()) return true;
  const std::vector<int16_t>& diff = detectDiff[lead];
  if (p + w > static_cast<int64_t>(diff.size())) return true;
  const uint32_t dPos = brennix::beats::argMax(diff, p - w, p + w);
  const uint32_t ePos = brennix::beats::argMin(diff, p - w, p + w);
  const int32_t d = diff[dPos];
  const int32_t e = std::abs(static_cast<int32_t>(diff[ePos]));
  const int64_t apart = std::abs(static_cast<int64_t>(dPos) - ePos);
  const bool accepted = e / 3 < d && d / 3 < e && apart < timeToPoints(150);
  return !accepted;
}

uint32_t CData::findInitRR(std::vector<uint32_t> v) {
  if (v.empty()) return 65000;
  struct Run {
    uint64_t length = 0;
    uint64_t mean = 0;
  };
  Run best, second, open;
  uint32_t anchor = v[0];
  for (size_t i = 1; i < v.size(); ++i) {
    const uint32_t x = v[i];
    if (withinFraction(x, anchor, 0.15)) {
      open.mean = (open.mean * open.length + x) / (open.length + 1);
      ++open.length;
      continue;
    }
    if (open.length > best.length) {
      second = best;
      best = open;
    } else if (open.length > second.length) {
      second = open;
    }
    anchor = x;
    open = Run{};
  }
  const uint64_t n = v.size();
  if (best.length > n / 3 && best.length > second.length + 2) return static_cast<uint32_t>(best.mean);
  if (best.length + second.length > n / 2)
    return static_cast<uint32_t>((best.mean + second.mean) / 2);
  return v[n / 2];
}

bool CData::Proprocess() {
  if (!brennix::beats::canAnalyseBeats(*this) || diffData.size() < totalLeads) return false;
  const double factor = brennix::isLiveDetectionMode() ? 0.65 : 0.45;
  const int64_t window = timeToPoints(80);
  detectDelay = static_cast<int32_t>(window / 2);
  const uint32_t leads = detectLeadCount;
  detectSlopeSum.resize(leads);
  detectDiff.resize(leads);
  detectData.resize(leads);
  detectThresholds.assign(leads, -1);
  detectCandidates.resize(leads);
  detectCandidateLevels.resize(leads);

  for (uint32_t k = 0; k < leads; ++k) {
    const uint32_t recordLead = detectionLeadToRecordLead(k);
    detectDiff[k] = diffData[recordLead];
    detectData[k] = leadData[recordLead];
    std::vector<int32_t>& sum = detectSlopeSum[k];
    sum.assign(lenInPoint, 0);
    int32_t running = 0;
    for (int64_t j = 0; j < static_cast<int64_t>(lenInPoint); ++j) {
      running += std::abs(static_cast<int32_t>(detectDiff[k][j]));
      if (j >= window) running -= std::abs(static_cast<int32_t>(detectDiff[k][j - window]));
      sum[j] = running;
    }
    detectThresholds[k] = leadLevel(sum, sampleRate, recordSeconds);
  }

  uint32_t accumulator = 0;
  std::vector<uint32_t> estimates;
  detectRRAgreed = false;
  const int64_t skip = timeToPoints(100);
  for (uint32_t k = 0; k < leads; ++k) {
    if (detectThresholds[k] == -1) continue;
    const int32_t threshold = static_cast<int32_t>(detectThresholds[k] * factor);
    const std::vector<int32_t>& sum = detectSlopeSum[k];
    std::vector<uint32_t> intervals;
    int32_t peakValue = 0;
    uint32_t peakPos = 0;
    uint32_t lastAccepted = 0;
    for (int64_t j = 0; j < static_cast<int64_t>(lenInPoint); ++j) {
      const int32_t h = sum[j];
      if (h > peakValue && h > threshold) {
        peakValue = h;
        peakPos = static_cast<uint32_t>(j);
      } else if (h < peakValue / 3) {
        if (BLSCheck(k, peakPos - static_cast<uint32_t>(detectDelay))) {
          peakValue = 0;
          peakPos = 0;
          continue;
        }
        detectCandidates[k].push_back(peakPos);
        detectCandidateLevels[k].push_back(static_cast<uint32_t>(peakValue));
        if (lastAccepted != 0) intervals.push_back(peakPos - lastAccepted);
        lastAccepted = peakPos;
        peakValue = 0;
        peakPos = 0;
        j += skip;  // the walk resumes 100 ms + 1 after the point where the sum fell
      }
    }

    if (detectRRAgreed || intervals.size() < 3) continue;
    std::sort(intervals.begin(), intervals.end());
    if (withinFraction(intervals.back(), intervals.front(), 0.15)) {
      std::vector<uint32_t> levels(detectCandidateLevels[k].begin(), detectCandidateLevels[k].end());
      std::sort(levels.begin(), levels.end());
      if (!levels.empty() && withinFraction(levels.back(), levels.front(), 0.35)) {
        const uint32_t m = intervals[intervals.size() / 2];
        if (accumulator == 0) {
          accumulator = m;
        } else if (withinFraction(accumulator, m, 0.15)) {
          detectRRAgreed = true;
          accumulator = (accumulator + m) / 2;
        } else {
          accumulator = m;
        }
      }
    }
    estimates.push_back(findInitRR(intervals));
  }
  if (estimates.empty()) return false;
  if (detectRRAgreed) {
    initRR = accumulator;
  } else {
    std::sort(estimates.begin(), estimates.end());
    initRR = findInitRR(estimates);
  }
  return true;
}

bool CData::isPosExist(std::deque<uint32_t> queue, uint32_t position, uint32_t& found) {
  const int64_t limit = timeToPoints(90);
  for (uint32_t e : queue) {
    if (std::abs(static_cast<int64_t>(e) - position) < limit) {
      found = e;
      return true;
    }
  }
  return false;
}

uint32_t CData::numForQRS(uint32_t distance, uint32_t leadCount) {
  if (distance > static_cast<uint32_t>(timeToPoints(400))) return 0;
  if (distance > static_cast<uint32_t>(timeToPoints(300))) return leadCount / 4 + 1;
  if (distance > static_cast<uint32_t>(timeToPoints(250))) return leadCount / 2;
  if (distance > static_cast<uint32_t>(timeToPoints(200))) return (3 * leadCount) / 4;
  return leadCount;
}

namespace {

// Slope sum of lead k at its candidate near a position, or the lead's level when it has none.
int64_t referenceSlope(CData& d, const std::deque<std::deque<uint32_t>>& candidates, uint32_t k,
                       uint32_t position) {
  uint32_t q = 0;
  if (d.isPosExist(candidates[k], position, q) && q < d.detectSlopeSum[k].size())
    return d.detectSlopeSum[k][q];
  return d.detectThresholds[k];
}

// Slope sum of lead k at its candidate near a position; false when it has none there.
bool candidateSlope(CData& d, const std::deque<std::deque<uint32_t>>& candidates, uint32_t k,
                    uint32_t position, int64_t& slope) {
  uint32_t q = 0;
  if (!d.isPosExist(candidates[k], position, q) || q >= d.detectSlopeSum[k].size()) return false;
  slope = d.detectSlopeSum[k][q];
  return true;
}

}  // namespace

void CData::deleteInterfere(std::deque<uint32_t>& merged, std::deque<uint32_t> votes,
                            std::deque<std::deque<uint32_t>> candidates) {
  const uint32_t leads = std::min<size_t>(detectLeadCount, candidates.size());
  const int64_t gap = std::min<int64_t>(static_cast<int64_t>(0.9 * initRR), timeToPoints(400));
  size_t i = 1;
  while (i < merged.size()) {
    const int64_t distance = static_cast<int64_t>(merged[i]) - merged[i - 1];
    const bool last = i + 1 == merged.size();
    if (distance > gap || (votes[i - 1] == detectLeadCount && votes[i] == detectLeadCount) ||
        (!last && static_cast<double>(static_cast<int64_t>(merged[i + 1]) - merged[i - 1]) >
                      1.66 * initRR)) {
      ++i;
      continue;
    }
    uint32_t supporting = 0;
    for (uint32_t k = 0; k < leads; ++k) {
      int64_t slope = 0;
      if (!candidateSlope(*this, candidates, k, merged[i], slope)) continue;
      const int64_t reference = referenceSlope(*this, candidates, k, merged[i - 1]);
      if (static_cast<double>(slope) > 0.75 * static_cast<double>(reference)) ++supporting;
    }
    uint32_t required = 0;
    if (last || i - 1 == 0) {
      required = numForQRS(merged[i] - merged[i - 1], detectLeadCount);
    } else {
      const int64_t p = static_cast<int64_t>(merged[i - 1]) - merged[i - 2];
      const int64_t c = distance;
      const int64_t x = static_cast<int64_t>(merged[i + 1]) - merged[i];
      required = (c < p && static_cast<double>(x + c) > 1.5 * static_cast<double>(p))
                     ? 3
                     : numForQRS(static_cast<uint32_t>(c), detectLeadCount);
    }
    if (supporting < required) {
      merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
      votes.erase(votes.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void CData::deleteTWave(std::deque<uint32_t>& merged, std::deque<uint32_t> votes,
                        std::deque<std::deque<uint32_t>> candidates) {
  if (merged.size() < 5) return;
  const uint32_t leads = std::min<size_t>(detectLeadCount, candidates.size());
  const uint32_t vmax = *std::max_element(votes.begin(), votes.end());
  // Leads whose candidate at `position` stands above the one at `reference` (or the level).
  auto strongerLeads = [&](uint32_t position, uint32_t reference) {
    uint32_t count = 0;
    for (uint32_t k = 0; k < leads; ++k) {
      int64_t slope = 0;
      if (!candidateSlope(*this, candidates, k, position, slope)) continue;
      if (slope > referenceSlope(*this, candidates, k, reference)) ++count;
    }
    return count;
  };
  if (votes[0] < vmax && votes[1] == vmax && strongerLeads(merged[0], merged[1]) < 3) {
    merged.pop_front();
    votes.pop_front();
  }
  const int64_t limit = timeToPoints(400);
  for (size_t i = 1; i < merged.size(); ++i) {
    if (static_cast<int64_t>(merged[i]) - merged[i - 1] > limit ||
        (votes[i - 1] == vmax && votes[i] == vmax))
      continue;
    if (strongerLeads(merged[i], merged[i - 1]) < 3) {
      // The entry that followed is paired with its own successor next, not with merged[i - 1].
      merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
      votes.erase(votes.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

bool CData::detectQRSModify() {
  if (!Proprocess()) return false;
  const std::deque<std::deque<uint32_t>> saved = detectCandidates;
  const uint32_t leads = detectLeadCount;
  const int64_t within = timeToPoints(90);
  const int64_t tooSoon = timeToPoints(190);
  std::deque<uint32_t> merged, votes;
  uint32_t pendingPos = 0, pendingVotes = 0;
  uint32_t lastAccepted = 0;

  auto accept = [&](uint32_t position, uint32_t count) {
    lastAccepted = position;
    if (!merged.empty() && pendingVotes != 0 &&
        static_cast<double>(static_cast<int64_t>(position) - merged.back()) > 1.45 * initRR) {
      merged.push_back(pendingPos);
      votes.push_back(pendingVotes);
    }
    pendingPos = pendingVotes = 0;
    merged.push_back(position);
    votes.push_back(count);
  };

  struct Front {
    uint32_t position;
    uint32_t lead;
  };
  std::vector<Front> fronts;
  for (;;) {
    fronts.clear();
    for (uint32_t k = 0; k < leads; ++k)
      if (!detectCandidates[k].empty()) fronts.push_back({detectCandidates[k].front(), k});
    const uint32_t n = static_cast<uint32_t>(fronts.size());
    if (n <= leads / 8) break;
    std::stable_sort(fronts.begin(), fronts.end(),
                     [](const Front& a, const Front& b) { return a.position < b.position; });
    const uint32_t m0 = fronts.front().position;
    if (static_cast<int64_t>(fronts.back().position) - m0 <= within && n >= (3 * leads) / 4) {
      for (const Front& f : fronts) detectCandidates[f.lead].pop_front();
      accept(fronts[n / 2].position, n);
      continue;
    }
    uint32_t c = 0;
    while (c < n && static_cast<int64_t>(fronts[c].position) - m0 <= within) ++c;
    if (c >= leads / 2) {
      for (uint32_t i = 0; i < c; ++i) detectCandidates[fronts[i].lead].pop_front();
      accept(fronts[c / 2].position, c);
    } else if (c < leads / 4 || static_cast<int64_t>(m0) - lastAccepted <= tooSoon) {
      for (const Front& f : fronts)
        if (f.position == m0) detectCandidates[f.lead].pop_front();
    } else {
      for (uint32_t i = 0; i < c; ++i) detectCandidates[fronts[i].lead].pop_front();
      pendingPos = fronts[c / 2].position;
      pendingVotes = c;
    }
  }

  if (merged.size() <= 2) return false;
  int64_t smallest = 10000;
  for (size_t i = 1; i < merged.size(); ++i)
    smallest = std::min<int64_t>(smallest, static_cast<int64_t>(merged[i]) - merged[i - 1]);
  if (smallest <= timeToPoints(400)) {
    if (detectRRAgreed && initRR > static_cast<uint32_t>(timeToPoints(400)))
      deleteTWave(merged, votes, saved);
    else
      deleteInterfere(merged, votes, saved);
  }

  const int64_t head = timeToPoints(120);
  const int64_t tail = static_cast<int64_t>(lenInPoint) - timeToPoints(240);
  for (uint32_t position : merged) {
    const int64_t f = static_cast<int64_t>(position) - detectDelay;
    if (f < head || f > tail) continue;
    detectPositions.push_back(static_cast<uint32_t>(f));
    tagBEATINFO beat;
    beat.qrsOnset = static_cast<uint32_t>(f);
    beatInfo.push_back(beat);
  }
  return beatInfo.size() > 2;
}
