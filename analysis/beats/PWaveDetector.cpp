// The slow P detector: P leads, P template, candidates on the slope-energy curve, template
// confirmation, gap filling, merging of the leads and removal of P waves on T waves.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

// Finds P waves on three leads and keeps those that agree between positions. locatePPosModify
// drives it: leads are chosen here, getPWaveDMBeat averages a P template, the work signals are
// prepared, and pDet collects candidates that getPWavePos confirms, completes and merges into
// pWavePos. Template and candidate lists are indexed by place in pDetLeads, not by record lead.
// Noisy chosen leads may be smoothed inside leadData itself, with the originals held in
// pDetSavedLeads until the end of the run.
bool CData::getLeadForPDet() {
  if (totalLeads != 12) return false;
  pDetLeadCount = 3;
  pDetLeads.clear();
  auto noisy = [&](uint32_t lead) { return lead < leadNoisy.size() && leadNoisy[lead]; };
  // Lead 1 is preferred and gives way to lead 0 only when it is noisy and lead 0 is not.
  pDetLeads.push_back(noisy(1) && !noisy(0) ? 0u : 1u);
  for (uint32_t lead = 6; lead <= 11 && pDetLeads.size() < 3; ++lead)
    if (!noisy(lead)) pDetLeads.push_back(lead);
  // With too few quiet leads, 6 and 7 fill the list even if noisy. The second case avoids a
  // duplicate: if only 9 was quiet, 6 is added; if only 6 was, 7 is.
  if (pDetLeads.size() == 1) {
    pDetLeads.push_back(6);
    pDetLeads.push_back(7);
  } else if (pDetLeads.size() == 2) {
    pDetLeads.push_back(pDetLeads[1] == 6 ? 7u : 6u);
  }
  bool anyNoisy = false;
  for (uint32_t lead : pDetLeads) anyNoisy = anyNoisy || noisy(lead);
  if (!anyNoisy) {
    pDetSmoothed = false;
    pDetSavedLeads.clear();
    return true;
  }
  pDetSmoothed = true;
  // An empty entry means the lead was not changed, which the restoring loop in locatePPosModify
  // recognises by its size.
  pDetSavedLeads.assign(totalLeads, {});
  // Leads are met in index order while the chosen ones are taken in list order, so a chosen
  // lead listed after one of higher index is never met (and stays unsmoothed).
  size_t next = 0;
  for (uint32_t lead = 0; lead < totalLeads && next < pDetLeads.size(); ++lead) {
    if (lead != pDetLeads[next]) continue;
    if (noisy(lead)) {
      pDetSavedLeads[lead] = leadData[lead];
      myfilter(pDetSavedLeads[lead], leadData[lead]);
    }
    ++next;
  }
  return true;
}

// Finds the sample between start and end that lies farthest from a baseline, the mean of the 10 ms
// up to and including start. The first one wins a tie, and fid stays untouched when the range is
// refused.
bool CData::getPWaveFidmark(std::vector<int16_t>& samples, int start, int end, int& fid) {
  if (end < start || start < 0 || end >= static_cast<int64_t>(samples.size())) return false;
  const int64_t from = std::max<int64_t>(0, start - timeToPoints(10));
  int64_t sum = 0;
  for (int64_t i = from; i <= start; ++i) sum += samples[i];
  const int64_t base = sum / (start - from + 1);
  int64_t best = -1;
  for (int64_t i = start; i <= end; ++i) {
    const int64_t distance = std::llabs(samples[i] - base);
    if (distance > best) {
      best = distance;
      fid = static_cast<int>(i);
    }
  }
  return true;
}

// Averages the class 0 P waves of each P lead, centred on their fiducial samples. One such beat
// without a positive P width makes the whole template fail. It reads leadData, so it sees the
// smoothed samples if getLeadForPDet made any.
bool CData::getPWaveDMBeat() {
  pTemplateBeats = 0;
  std::vector<int64_t> widths;
  for (const tagBEATINFO& beat : beatInfo) {
    if (beat.rhythmClass != 0) continue;
    ++pTemplateBeats;
    const int64_t width = static_cast<int64_t>(beat.pOffset) - beat.pOnset;
    if (width < 1) return false;
    widths.push_back(width);
  }
  if (widths.empty()) return false;
  std::sort(widths.begin(), widths.end());
  // The upper quartile makes the template long enough for most P waves without following the
  // widest: of 8 sorted widths it takes index 6.
  const int64_t L = widths[(3 * widths.size()) / 4];
  pTemplate.assign(pDetLeadCount, std::vector<int32_t>(static_cast<size_t>(L), 0));
  for (uint32_t p = 0; p < pDetLeadCount; ++p) {
    if (p >= pDetLeads.size() || pDetLeads[p] >= totalLeads) return false;
    std::vector<int16_t>& x = leadData[pDetLeads[p]];
    int64_t counted = 0;
    for (const tagBEATINFO& beat : beatInfo) {
      if (beat.rhythmClass != 0) continue;
      int fid = 0;
      if (!getPWaveFidmark(x, static_cast<int>(beat.pOnset), static_cast<int>(beat.pOffset), fid))
        continue;
      const int64_t from = fid - L / 2;
      // The remainder keeps odd lengths whole: L = 7 covers fid - 3 up to, but not including, fid
      // + 4.
      const int64_t to = fid + L / 2 + L % 2;
      if (from < 0 || to > static_cast<int64_t>(x.size())) continue;
      for (int64_t k = 0; k < L; ++k) pTemplate[p][k] += x[from + k];
      ++counted;
    }
    // A single contribution is already its own mean, and with none the template stays zero.
    if (counted > 1)
      for (int32_t& value : pTemplate[p]) value = static_cast<int32_t>(value / counted);
  }
  return true;
}

// Correlates the two sequences and maps the coefficient from -1..1 onto 0..1, so 0.5 means
// unrelated. Unequal or empty input gives 0.
void CData::calcCorrelation(const std::vector<int32_t>& a, const std::deque<int16_t>& b, double& r) {
  if (a.size() != b.size() || a.empty()) {
    r = 0;
    return;
  }
  const double n = static_cast<double>(a.size());
  double meanA = 0, meanB = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= n;
  meanB /= n;
  double cov = 0, varA = 0, varB = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double da = a[i] - meanA, db = b[i] - meanB;
    cov += da * db;
    varA += da * da;
    varB += db * db;
  }
  // Without spread the quotient is not a number, which never counts as a match.
  r = (cov / std::sqrt(varA * varB) + 1.0) * 0.5;
}

// Looks for a hump near pos that resembles the template of this P lead, either in the lead's own
// samples or in the copy with QRS-T removed. On success pos moves to the best hump; on failure it
// is unchanged, so callers can try the other signal with the same variable.
bool CData::isPWTemplateMatch(uint32_t& pos, uint32_t lead, bool onLeadSamples) {
  if (lead >= pTemplate.size() || pTemplate[lead].empty() || lead >= pDetLeads.size()) return false;
  const std::vector<int32_t>& t = pTemplate[lead];
  if (onLeadSamples && pDetLeads[lead] >= leadData.size()) return false;
  if (!onLeadSamples && lead >= pDetData.size()) return false;
  const std::vector<int16_t>& s = onLeadSamples ? leadData[pDetLeads[lead]] : pDetData[lead];
  const int64_t L = static_cast<int64_t>(t.size());
  const int64_t w = std::max<int64_t>(timeToPoints(20), L);
  const int64_t position = pos;
  if (position < w || position + w >= static_cast<int64_t>(lenInPoint)) return false;
  // The template's direction is read from its centre against a point a quarter length earlier: for
  // L = 20, sample 10 against sample 5.
  const bool upward = t[L / 2] > t[L / 2 - L / 4];
  std::vector<uint32_t> humps;
  // The search reaches one length back and one and a half forward: position 1000 with L = 50
  // covers 950 to 1075.
  const int64_t end = brennix::beats::truncToInt64(static_cast<double>(position) + 1.5 * L);
  if (position - L < 0 || end < 0 || end > UINT32_MAX) return false;
  if (!findPWavePeaks(s, static_cast<uint32_t>(position - L), static_cast<uint32_t>(end), upward,
                      humps))
    return false;
  double best = 0;
  int64_t bestHump = -1;
  std::deque<int16_t> window;
  for (uint32_t h : humps) {
    const int64_t from = static_cast<int64_t>(h) - L / 2;
    // A hump whose window would leave the signal is not compared.
    if (from < 0 || from + L > static_cast<int64_t>(s.size())) continue;
    window.assign(s.begin() + from, s.begin() + from + L);
    double r = 0;
    calcCorrelation(t, window, r);
    // The self-comparison keeps a not-a-number result from becoming the first best, against which
    // no later hump could win.
    if (bestHump < 0 ? r == r : r > best) {
      best = r;
      bestHump = h;
    }
  }
  // On the mapped scale 0.95 stands for a correlation coefficient above 0.9.
  if (bestHump < 0 || !(best > 0.95)) return false;
  pos = static_cast<uint32_t>(bestHump);
  return true;
}

// Keeps the candidates that the template confirms and moves each to its matched hump. The result
// says only that there was input; the list may come back empty.
bool CData::PWaveCheckFirst(std::vector<tagPPOS>& candidates, uint32_t lead) {
  if (candidates.empty()) return false;
  const int64_t tooClose = timeToPoints(50);
  std::vector<tagPPOS> kept;
  for (tagPPOS candidate : candidates) {
    if (candidate.pos < 0) continue;
    uint32_t pos = static_cast<uint32_t>(candidate.pos);
    if (!isPWTemplateMatch(pos, lead, true) && !isPWTemplateMatch(pos, lead, false)) continue;
    candidate.pos = static_cast<int32_t>(pos);
    // Neighbouring candidates can move to the same hump, so one landing within 50 ms of the last
    // kept is dropped.
    if (!kept.empty() && std::llabs(static_cast<int64_t>(candidate.pos) - kept.back().pos) < tooClose)
      continue;
    kept.push_back(candidate);
  }
  candidates = std::move(kept);
  return true;
}

// Collects peaks of the slope-energy curve for each P lead, filters them by valley, height and QRS
// position, and hands the lists to getPWavePos. It returns true even if no P wave is found.
bool CData::pDet() {
  pCandidates.assign(pDetLeadCount, {});
  const int64_t skip = timeToPoints(50);
  for (uint32_t c = 0; c < pDetLeadCount && c < pDetDownSampled.size(); ++c) {
    const std::vector<int16_t>& w = pDetDownSampled[c];
    std::vector<tagPPOS>& list = pCandidates[c];
    tagPPOS current;
    const int64_t len = std::min<int64_t>(lenInPoint, static_cast<int64_t>(w.size()));
    for (int64_t d = 1; d < len; ++d) {
      if (w[d] > 20 && w[d] > current.peak && w[d] > w[d - 1]) {
        current = {w[d], static_cast<int32_t>(d)};
      } else if (w[d] < current.peak / 2) {
        list.push_back(current);
        current = {};
        d += skip;
      }
    }
    std::vector<tagPPOS> kept;
    int32_t previous = 0;
    for (const tagPPOS& candidate : list) {
      const int32_t from = previous, to = candidate.pos;
      int32_t valley = w[from];
      for (int32_t k = from + 1; k < to; ++k) valley = std::min<int32_t>(valley, w[k]);
      // The curve must fall to a third of the peak or lower since the last kept candidate: a peak
      // of 90 needs a valley of at most 30. A rejected candidate does not move the starting point.
      if (candidate.peak / 3 < valley) continue;
      kept.push_back(candidate);
      previous = candidate.pos;
    }
    list = kept;
    if (list.empty()) break;  // later leads keep empty lists
    std::vector<int32_t> peaks;
    for (const tagPPOS& candidate : list) peaks.push_back(candidate.peak);
    std::sort(peaks.begin(), peaks.end());
    // The highest peaks are passed over so that a few large ones do not set the threshold. A 10 s
    // record skips 4 and uses the fifth highest; with too few peaks the highest is used.
    const size_t drop = static_cast<size_t>(recordSeconds) * 2 / 5;
    const int32_t x = peaks.size() > drop ? peaks[peaks.size() - drop - 1] : peaks.back();
    double threshold = x < 60 ? x * 0.75 : x * 0.6;
    if (threshold <= 20) threshold = 20;
    std::erase_if(list, [&](const tagPPOS& p) { return !(p.peak > threshold); });
    // Removes candidates inside a QRS. The first beat ending at or after the position decides,
    // which relies on beats being in time order.
    std::erase_if(list, [&](const tagPPOS& p) {
      for (const tagBEATINFO& beat : beatInfo) {
        if (static_cast<int64_t>(beat.qrsOffset) >= p.pos)
          return static_cast<int64_t>(beat.qrsOnset) <= p.pos;
      }
      return false;
    });
  }
  getPWavePos();
  return true;
}

namespace {

// Gap filling of one lead's confirmed P positions: a missing P in a regular P sequence is looked
// for where the spacing expects it and inserted when the template confirms it there.
void fillGaps(CData& d, std::vector<tagPPOS>& list, uint32_t lead) {
  std::vector<int64_t> P;
  for (const tagPPOS& c : list) P.push_back(c.pos);
  if (P.size() < 2) return;
  std::vector<int64_t> D;
  for (size_t i = 1; i < P.size(); ++i) D.push_back(P[i] - P[i - 1]);
  std::sort(D.begin(), D.end());
  const int64_t minimum = d.timeToPoints(200);
  const auto spacing = std::find_if(D.begin(), D.end(), [&](int64_t v) { return v >= minimum; });
  if (spacing == D.end()) return;  // no P-to-P spacing to fill with
  // A missed P wave lengthens a spacing, so the shortest one of at least 200 ms is taken as the
  // regular step.
  const int64_t PP = *spacing;
  const int64_t near = d.timeToPoints(60);
  int64_t expected = P[0] + PP;
  for (size_t i = 1; i < P.size();) {
    const int64_t h = P[i];
    if (h < expected || h - expected < minimum) {
      expected = h + PP;
      ++i;
      continue;
    }
    uint32_t e = static_cast<uint32_t>(expected);
    if (expected >= 0 && expected <= UINT32_MAX &&
        (d.isPWTemplateMatch(e, lead, true) || d.isPWTemplateMatch(e, lead, false))) {
      // What is inserted is the regular step from the previous P, not the matched hump, which only
      // has to lie within 60 ms. At 1 ms per point, 1000, 1800, 3400 give a step of 800; a match
      // at 2590 inserts 2600, and 3400 then fits the expectation.
      const int64_t n = P[i - 1] + PP;
      if (std::llabs(n - static_cast<int64_t>(e)) <= near) {
        P.insert(P.begin() + static_cast<std::ptrdiff_t>(i), n);
        expected = n + PP;
        ++i;  // h is examined again against the new expectation
        continue;
      }
      expected = e;
    }
    ++i;
  }
  list.clear();
  // The peak height is lost here; later steps read only the position.
  for (int64_t p : P) list.push_back({0, static_cast<int32_t>(p)});
}

}  // namespace

// Confirms and completes each lead's list, then pools all positions in pWavePos and groups them.
// Returns false when no lead delivered a position, and in that case deletePOnT is not reached.
bool CData::getPWavePos() {
  for (uint32_t c = 0; c < pCandidates.size(); ++c) {
    std::vector<tagPPOS>& list = pCandidates[c];
    PWaveCheckFirst(list, c);
    const size_t m = list.size();
    // More P waves than class 0 beats plus one suggests P waves without a QRS of their own. Such a
    // list skips gap filling if it is regular or has too few intervals to judge.
    if (m > static_cast<size_t>(pTemplateBeats) + 1) {
      std::vector<int64_t> D;
      for (size_t i = 1; i < m; ++i) D.push_back(static_cast<int64_t>(list[i].pos) - list[i - 1].pos);
      if (D.size() < 3) continue;
      const brennix::beats::MeanAndDeviation spread = brennix::beats::meanAndDeviation(D);
      if (spread.sd < 0.25 * static_cast<double>(spread.mean))
        continue;  // a regular P rhythm stays as it is
    }
    fillGaps(*this, list, c);
  }
  pWavePos.clear();
  for (const std::vector<tagPPOS>& list : pCandidates)
    for (const tagPPOS& c : list)
      if (c.pos >= 0) pWavePos.push_back(static_cast<uint32_t>(c.pos));
  if (pWavePos.empty()) return false;
  std::sort(pWavePos.begin(), pWavePos.end());
  // Positions seen by two or more leads within 200 ms of each other confirm one P wave.
  const int64_t window = timeToPoints(200);
  std::vector<uint32_t> confirmed;
  size_t groupStart = 0;
  for (size_t i = 1; i <= pWavePos.size(); ++i) {
    // The distance is taken from the group's first position, not its latest, so a chain of close
    // positions cannot grow without limit. At 1 ms per point, 1000, 1040, 1150 and 1230 form a
    // group of three, kept as 1000, and a single 1230 that is dropped. The extra pass with i at
    // the size closes the last group.
    if (i < pWavePos.size() && static_cast<int64_t>(pWavePos[i]) - pWavePos[groupStart] < window)
      continue;
    if (i - groupStart >= 2) confirmed.push_back(pWavePos[groupStart]);
    groupStart = i;
  }
  pWavePos = std::move(confirmed);
  deletePOnT();
  return true;
}

// Tells whether pos lies on a T wave and which beat comes next. A position on the last beat's T
// gives false with onT set; one that fits no interval, such as inside a QRS, gives true with onT
// clear. With fewer than two beats the outputs are not written.
bool CData::getPWBelongsToQRS(uint32_t pos, int& next, bool& onT) {
  const size_t count = beatInfo.size();
  if (count <= 1) return false;
  onT = false;
  for (size_t i = 0; i < count; ++i) {
    if (beatInfo[i].qrsOffset < pos && pos < beatInfo[i].tOffset) {
      onT = true;
      next = static_cast<int>(i + 1);
      return i + 1 < count;
    }
    if (i + 1 < count && beatInfo[i].tOffset < pos && pos < beatInfo[i + 1].qrsOnset) return true;
  }
  return true;
}

void CData::deletePOnT() {
  const size_t count = beatInfo.size();
  if (count < 2) return;
  std::vector<int64_t> rr(count);
  for (size_t i = 1; i < count; ++i)
    rr[i] = static_cast<int64_t>(beatInfo[i].qrsOnset) - beatInfo[i - 1].qrsOnset;
  rr[0] = rr[1];
  int64_t sum = 0;
  for (int64_t v : rr) sum += v;
  const int64_t mean = static_cast<int64_t>(static_cast<uint64_t>(sum) / count);
  for (size_t idx = 0; idx < pWavePos.size();) {
    int next = 0;
    bool onT = false;
    const uint32_t p = pWavePos[idx];
    const bool belongs = getPWBelongsToQRS(p, next, onT);
    // A P on a T wave goes only if the next beat is early and another P still precedes that beat.
    // Onsets 1000, 1800 and 2400 give a mean RR of 733; for P waves at 2000, on the second beat's
    // T, and 2250, the last RR of 600 is shorter, so 2000 is removed.
    if (belongs && onT && !rrConstant && next >= 0 && static_cast<size_t>(next) < count &&
        rr[next] < mean && idx + 1 < pWavePos.size() &&
        pWavePos[idx + 1] < beatInfo[static_cast<size_t>(next)].qrsOnset) {
      pWavePos.erase(pWavePos.begin() + static_cast<std::ptrdiff_t>(idx));
      // The next P has moved into this index, so it must not advance.
      continue;
    }
    ++idx;
  }
}

void CData::locatePPosModify() {
  if (!getLeadForPDet()) return;
  // Each stage needs the results of the one before, and the first failure skips the rest, leaving
  // pWavePos as it was.
  if (getPWaveDMBeat() && getPreprocessData() && cbshevFilter() && downSamplingAndFilter()) pDet();
  // Restoring happens whether or not detection succeeded; otherwise later users of leadData would
  // get smoothed samples.
  if (pDetSmoothed) {
    for (uint32_t lead = 0; lead < pDetSavedLeads.size() && lead < leadData.size(); ++lead)
      if (pDetSavedLeads[lead].size() == lenInPoint) leadData[lead] = pDetSavedLeads[lead];
  }
}

// Runs the signal stages alone, without template or search. pDetLeads must already be filled, as
// getPreprocessData takes its leads from there.
bool CData::preProcessPDet() {
  if (!getPreprocessData()) return false;
  cbshevFilter();
  return downSamplingAndFilter();
}
