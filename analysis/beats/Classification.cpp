// Beat shapes, morphology templates, the dominant template and the rhythm classes.
#include <algorithm>
#include <cstdlib>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

using brennix::beats::truncToInt64;
using brennix::beats::withinFraction;

// Cuts a window of at most 110 ms to each side of every beat's candidate point in each detection
// lead and scales it by the beat's amplitude, so that shapes of different size can be compared.
// pre and post from detectPeakPos can narrow the window, which has the same length for all beats.
bool CData::calcBeatFeatureModify() {
  uint32_t pre = 0, post = 0;
  detectPeakPos(pre, post);
  const int64_t before = std::min<int64_t>(timeToPoints(110), pre);
  const int64_t after = std::min<int64_t>(timeToPoints(110), post);
  const uint32_t leads = detectLeadCount;
  for (size_t i = 0; i < beatInfo.size(); ++i) {
    tagBEATINFO& beat = beatInfo[i];
    beat.qrsWidth = beat.qrsOffset - beat.qrsOnset;
    beat.leadFeatures.assign(leads, {});
    beat.leadAmplitude.clear();
    for (uint32_t k = 0; k < leads; ++k) {
      const int16_t a = beatLeadAmplitude[k][i];
      beat.leadAmplitude.push_back(a);
      // Amplitude 0 cannot be a divisor. The lead keeps an empty shape, which
      // isBeatAndTemplateMatch passes over.
      if (a == 0) continue;
      const std::vector<int16_t>& x = detectData[k];
      const int32_t base = static_cast<int16_t>(x[beat.qrsOnset] + beatLeadDepth[k][i]);
      const int64_t f = detectCandidates[k][i];
      // A window past the end of the record fails the whole step, and with it
      // detectEcopticBeatsModify; one that starts before the record only leaves this lead's shape
      // empty.
      if (f + after > static_cast<int64_t>(lenInPoint)) return false;
      if (f - before < 0) continue;
      std::vector<int16_t>& shape = beat.leadFeatures[k];
      // Samples are stored in thousandths of the amplitude above the base: 300 above it at
      // amplitude 600 gives 500.
      for (int64_t p = f - before; p < f + after; ++p)
        shape.push_back(static_cast<int16_t>((static_cast<int64_t>(x[p]) - base) * 1000 / a));
    }
  }
  return true;
}

// Compares a beat with a template lead by lead and accepts it when enough leads agree. How many
// are needed, and how closely, depends on the rhythm around the beat, so the two positions before
// it must exist.
bool CData::isBeatAndTemplateMatch(const tagBEATFEATUREMODIFY& beat,
                                   const tagBEATTEMPLATEMODIFY& tmpl, uint32_t beatIndex) {
  const std::deque<uint32_t>& P = detectPositions;
  const uint32_t N = detectLeadCount;
  if (beatIndex < 2 || beatIndex >= P.size()) return false;
  const int64_t prev = static_cast<int64_t>(P[beatIndex - 1]) - P[beatIndex - 2];
  const int64_t cur = static_cast<int64_t>(P[beatIndex]) - P[beatIndex - 1];
  // E is the number of exact leads needed, M the number of matching ones, and L the limit for the
  // mean deviation; 8 leads give E = 3 and M = 4. A steady interval relaxes L to 180.
  uint32_t E = N / 2 - 1, M = N / 2, L = 150;
  if (withinFraction(cur, prev, 0.15)) {
    L = 180;
  } else if (static_cast<double>(cur) < 0.85 * static_cast<double>(prev) && beatIndex + 1 < P.size()) {
    const int64_t next = static_cast<int64_t>(P[beatIndex + 1]) - P[beatIndex];
    const int64_t average = (cur + next) / 2;
    // An early beat followed by a pause that makes up for it needs one more lead. With prev = 800,
    // cur = 600 and next = 1000 the average is 800, so 8 leads now need E = 4 or M = 5.
    if (withinFraction(average, prev, 0.15)) {
      E = N / 2;
      M = N / 2 + 1;
    }
  }
  uint32_t exact = 0, match = 0;
  const size_t leads = std::min<size_t>({N, beat.leadAmplitude.size(), tmpl.leadAmplitude.size(),
                                         beat.leadFeatures.size(), tmpl.leadFeatures.size()});
  for (size_t k = 0; k < leads; ++k) {
    const int32_t a = beat.leadAmplitude[k], t = tmpl.leadAmplitude[k];
    // Amplitudes may differ by a third of the smaller one: 600 against 800 passes, 600 against 801
    // does not.
    if (std::abs(t - a) > std::min(a, t) / 3) continue;
    const std::vector<int16_t>& bs = beat.leadFeatures[k];
    const std::vector<int16_t>& ts = tmpl.leadFeatures[k];
    if (bs.empty() || ts.empty()) continue;
    uint32_t sum = 0, count = 0;
    bool failed = false;
    for (size_t p = 0; p < std::min(bs.size(), ts.size()); ++p) {
      const int16_t d = static_cast<int16_t>(std::abs(static_cast<int32_t>(ts[p]) - bs[p]));
      // A single point more than 400 apart rejects the lead. Points within 100 count as equal and
      // stay out of the mean, so they cannot dilute the larger deviations.
      if (d > 400) {
        failed = true;
        break;
      }
      if (d > 100) {
        sum += static_cast<uint32_t>(d);
        ++count;
      }
    }
    if (!failed) {
      if (count == 0) {
        ++exact;
        ++match;
      } else if (sum / count < L) {
        ++match;
      }
    }
    // Both counters grow by at most one per lead, so testing for equality cannot jump over the
    // target.
    if (exact == E || match == M) break;
  }
  // Being one short on both counts is also accepted, such as 2 exact and 3 matching leads where 3
  // and 4 are asked for.
  return exact == E || match == M || (exact + 1 == E && match + 1 == M);
}

// Folds the beat into the template as a running mean weighted by beatCount: amplitude 600 from 3
// beats and a new 800 give (800 + 1800) / 4 = 650. beatCount may be raised only after all the
// means are taken.
void CData::updateTemplate(tagBEATFEATUREMODIFY& beat, tagBEATTEMPLATEMODIFY& tmpl,
                           uint32_t index) {
  const double n = static_cast<int16_t>(tmpl.beatCount);
  const size_t leads = std::min(beat.leadAmplitude.size(), tmpl.leadAmplitude.size());
  for (size_t k = 0; k < leads; ++k)
    tmpl.leadAmplitude[k] = static_cast<int16_t>(
        truncToInt64((beat.leadAmplitude[k] + tmpl.leadAmplitude[k] * n) / (n + 1)));
  if (tmpl.leadFeatures.size() < beat.leadFeatures.size()) tmpl.leadFeatures.resize(beat.leadFeatures.size());
  for (size_t k = 0; k < beat.leadFeatures.size(); ++k) {
    const std::vector<int16_t>& bs = beat.leadFeatures[k];
    std::vector<int16_t>& ts = tmpl.leadFeatures[k];
    if (bs.empty()) continue;
    // A lead that had no shape so far takes over this beat's shape unaveraged.
    if (ts.empty()) {
      ts = bs;
      continue;
    }
    for (size_t p = 0; p < std::min(bs.size(), ts.size()); ++p) {
      const int64_t v = truncToInt64((bs[p] + ts[p] * n) / (n + 1));
      ts[p] = static_cast<int16_t>(v < 0 ? 0 : v);
    }
  }
  tmpl.qrsWidth = static_cast<uint32_t>(truncToInt64((beat.qrsWidth + tmpl.qrsWidth * n) / (n + 1)));
  ++tmpl.beatCount;
  beat.templateIndex = index;
}

namespace {

tagBEATTEMPLATEMODIFY templateFromBeat(const tagBEATFEATUREMODIFY& beat) {
  tagBEATTEMPLATEMODIFY t;
  t.leadFeatures = beat.leadFeatures;
  t.leadAmplitude = beat.leadAmplitude;
  t.qrsWidth = beat.qrsWidth;
  t.beatCount = 1;
  return t;
}

}  // namespace

// Groups the beats by shape and marks those outside the dominant group in morphClass. Beat 1
// founds the first template, and the first and last beats are never compared with one. It returns
// false for fewer than two beats or when the shapes cannot be cut.
bool CData::detectEcopticBeatsModify() {
  if (!calcBeatFeatureModify()) return false;
  const size_t count = beatInfo.size();
  if (count < 2) return false;
  beatInfo[1].templateIndex = static_cast<uint32_t>(templates.size());
  templates.push_back(templateFromBeat(beatInfo[1]));
  for (size_t i = 2; i + 2 <= count; ++i) {
    tagBEATINFO& beat = beatInfo[i];
    bool matched = false;
    for (size_t t = 0; t < templates.size(); ++t) {
      // The first template that fits wins, not the best one. Each match also shifts the template's
      // means, so the result depends on the order of the beats.
      if (isBeatAndTemplateMatch(beat, templates[t], static_cast<uint32_t>(i))) {
        updateTemplate(beat, templates[t], static_cast<uint32_t>(t));
        matched = true;
        break;
      }
    }
    if (!matched) {
      beat.templateIndex = static_cast<uint32_t>(templates.size());
      templates.push_back(templateFromBeat(beat));
    }
  }
  size_t common = 0, narrowest = 0;
  for (size_t t = 1; t < templates.size(); ++t) {
    if (templates[t].beatCount > templates[common].beatCount) common = t;
    if (templates[t].qrsWidth < templates[narrowest].qrsWidth) narrowest = t;
  }
  size_t dominant = common;
  // A narrower template replaces the most frequent one if it is at least 10 ms narrower and holds
  // more than one beat, so a single narrow beat cannot become the reference.
  if (narrowest != common &&
      static_cast<int64_t>(templates[narrowest].qrsWidth) + timeToPoints(10) <=
          static_cast<int64_t>(templates[common].qrsWidth) &&
      templates[narrowest].beatCount > 1)
    dominant = narrowest;
  for (size_t i = 0; i < count; ++i) {
    tagBEATINFO& beat = beatInfo[i];
    if (i == 0 || i + 1 == count)
      beat.morphClass = 1;
    else
      beat.morphClass = beat.templateIndex == dominant ? 0 : 1;
  }
  normalQrsWidth = static_cast<int32_t>(templates[dominant].qrsWidth);
  return true;
}

// Gives each beat outside the dominant shape a rhythmClass: 4 when it is not early, 2 when early
// and wide, 3 when early and narrow. The class of an early beat then spreads to the beats that
// share its template.
void CData::sortEcopticBeatsModify() {
  const size_t count = beatInfo.size();
  std::vector<uint32_t> ventricular, other;
  auto remember = [](std::vector<uint32_t>& list, uint32_t index) {
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
  };
  const int64_t narrowLimit = timeToPoints(120);
  for (size_t i = 0; i < count; ++i) {
    tagBEATINFO& beat = beatInfo[i];
    if (beat.morphClass == 0) {
      beat.rhythmClass = 0;
      continue;
    }
    if (i == 0 || i + 1 == count) {
      beat.rhythmClass = 4;
      continue;
    }
    // The previous interval serves as reference only when both preceding beats are of class 0;
    // otherwise normalRR does. This reads classes set earlier in the same loop, so the beats must
    // be taken in order.
    const bool useNormal =
        i < 3 || beatInfo[i - 1].rhythmClass != 0 || beatInfo[i - 2].rhythmClass != 0;
    const double reference = useNormal ? normalRR : beatInfo[i - 1].rrInterval;
    if (beat.rrInterval >= 0.85 * reference) {
      beat.rhythmClass = 4;
      continue;
    }
    const int64_t width = static_cast<int64_t>(beat.qrsOffset) - beat.qrsOnset;
    // The limit is 120 ms while the dominant QRS is narrower than that. For a wider one it is 1.2
    // times its width, or else ordinary beats of such a record would count as wide.
    const bool wide = normalQrsWidth < narrowLimit ? width > narrowLimit
                                                   : width > 1.2 * normalQrsWidth;
    beat.rhythmClass = wide ? 2 : 3;
    remember(wide ? ventricular : other, beat.templateIndex);
  }
  auto inList = [](const std::vector<uint32_t>& list, uint32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
  };
  // Overrides class 4 as well. The list of class 3 is applied last, so a template found in both
  // lists ends as 3. Beats of the dominant shape are untouched, since their template never enters
  // a list.
  for (size_t i = 1; i + 1 < count; ++i)
    if (inList(ventricular, beatInfo[i].templateIndex)) beatInfo[i].rhythmClass = 2;
  for (size_t i = 1; i + 1 < count; ++i)
    if (inList(other, beatInfo[i].templateIndex)) beatInfo[i].rhythmClass = 3;
}

// Marks beats of the dominant shape as class 1 when they follow another such beat after less than
// 0.75 of the reference interval. It relies on morphClass and on the classes set by
// sortEcopticBeatsModify.
void CData::sortNormalBeatsModify() {
  const size_t count = beatInfo.size();
  bool firstDominant = true;
  for (size_t i = 0; i < count; ++i) {
    tagBEATINFO& beat = beatInfo[i];
    if (beat.morphClass != 0) continue;
    if (firstDominant) {
      firstDominant = false;
      // A dominant template of a single beat gives no basis for comparison, so no beat is marked.
      if (beat.templateIndex < templates.size() && templates[beat.templateIndex].beatCount == 1)
        break;
    }
    if (i == 0) continue;
    const bool useNormal =
        i < 3 || beatInfo[i - 2].morphClass != 0 || beatInfo[i - 1].morphClass != 0;
    const double reference = useNormal ? normalRR : beatInfo[i - 1].rrInterval;
    if (beat.rrInterval < 0.75 * reference && beatInfo[i - 1].morphClass == 0) beat.rhythmClass = 1;
  }
  calcDeviationRRIntervalModify();
  // In an irregular rhythm a short interval says little about a single beat, so above 7 % spread
  // all class 1 marks are withdrawn. A deviation of 60 on an average of 800 is 0.075 and does so.
  // The deviation is then taken again for the changed classes.
  if (brennix::beats::rrSpreadRatio(avrRRInterval, rrDeviation) > 0.07) {
    for (tagBEATINFO& beat : beatInfo)
      if (beat.morphClass == 0) beat.rhythmClass = 0;
    calcDeviationRRIntervalModify();
  }
}
