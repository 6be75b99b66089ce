// The dominant (averaged) beat of every lead: fiducial points, the median beat and the caller's
// own averaged beats.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/measure/MeasureMath.h"

using brennix::beats::kPacemakerMarker;
using brennix::measure::isNormalBeat;
using brennix::measure::medianOf;

namespace {

enum class PeakKind { Maximum, Minimum, Neither };

PeakKind peakKind(const std::vector<int16_t>& x, uint32_t p) {
  // A peak on the first or last sample has no neighbour on one side: it cannot be judged.
  if (p == 0 || static_cast<size_t>(p) + 1 >= x.size()) return PeakKind::Neither;
  if (x[p] >= x[p - 1] && x[p] >= x[p + 1]) return PeakKind::Maximum;
  if (x[p] <= x[p - 1] && x[p] <= x[p + 1]) return PeakKind::Minimum;
  return PeakKind::Neither;
}

}  // namespace

void CEcgData::findFidMark() {
  const size_t beatCount = beatInfo.size();
  const size_t leadsToTry =
      std::min<size_t>({detectLeadCount, detectData.size(), detectCandidates.size()});
  for (size_t k = 0; k < leadsToTry; ++k) {
    const std::vector<int16_t>& x = detectData[k];
    const std::deque<uint32_t>& peaks = detectCandidates[k];
    if (peaks.size() < beatCount) continue;  // the lead has no peak for every beat
    // A lead that detection found unusable (a flat lead: every point "peaks" as a maximum)
    // would place every mark before its QRS and leave the record without an averaged beat.
    if (k < detectThresholds.size() && detectThresholds[k] < 0) continue;
    size_t normal = 0, maxima = 0, minima = 0;
    for (size_t b = 0; b < beatCount && !(maxima > 0 && minima > 0); ++b) {
      if (!isNormalBeat(beatInfo[b])) continue;
      ++normal;
      const PeakKind kind = peakKind(x, peaks[b]);
      if (kind == PeakKind::Maximum) ++maxima;
      if (kind == PeakKind::Minimum) ++minima;
    }
    if (normal > 0 && (maxima == normal || minima == normal)) {
      for (size_t b = 0; b < beatCount; ++b) beatInfo[b].fidMark = peaks[b];
      return;
    }
  }
  for (tagBEATINFO& beat : beatInfo) beat.fidMark = beat.qrsOnset;
}

bool CEcgData::generateDMDataModify(bool skipFidMark) {
  if (!skipFidMark) findFidMark();

  std::vector<int32_t> widths;
  int32_t before = 0, after = 0;  // largest fiducial-to-P-onset and T-end-to-fiducial distances
  std::vector<uint32_t> normalMarks;
  for (const tagBEATINFO& beat : beatInfo) {
    if (!isNormalBeat(beat)) continue;
    normalMarks.push_back(beat.fidMark);
    const int16_t width = static_cast<int16_t>(beat.fidMark - beat.qrsOnset);
    if (width > 0) widths.push_back(width);
    before = std::max(before, static_cast<int32_t>(beat.fidMark - beat.pOnset));
    after = std::max(after, static_cast<int32_t>(beat.tOffset - beat.fidMark));
  }
  if (widths.empty()) return false;

  const int32_t m = medianOf(widths);
  const int32_t pre = std::min(timeToPoints(300) + m, before + timeToPoints(200));
  const int32_t post = std::min(timeToPoints(1000) - m, after + timeToPoints(100));
  // A window of no points would leave every later stage without a beat to read.
  if (pre + post <= 0) return false;

  std::vector<int16_t> column;
  column.reserve(normalMarks.size());
  const size_t recordCount = std::min(leads.size(), leadData.size());
  for (size_t lead = 0; lead < recordCount; ++lead) {
    const std::vector<int16_t>& x = leadData[lead];
    const int64_t length = std::min<int64_t>(lenInPoint, static_cast<int64_t>(x.size()));
    std::vector<int16_t>& beat = leads[lead].samples;
    beat.clear();
    beat.reserve(static_cast<size_t>(pre + post));
    for (int64_t offset = -pre; offset < post; ++offset) {
      column.clear();
      for (uint32_t mark : normalMarks) {
        const int64_t point = static_cast<int64_t>(mark) + offset;
        if (point >= 0 && point < length) column.push_back(x[static_cast<size_t>(point)]);
      }
      if (column.empty()) return false;
      beat.push_back(medianOf(column));
    }
  }
  qrsOnset = static_cast<uint32_t>(pre - m);
  return true;
}

void CEcgData::setDMData(uint32_t lead, const std::vector<int16_t>& beat) {
  if (lead >= leads.size()) return;
  if (lead == 0) paceData = beat;
  std::vector<int16_t>& samples = leads[lead].samples;
  samples.clear();
  samples.reserve(beat.size());
  for (int16_t value : beat) {
    if (value != kPacemakerMarker) {
      samples.push_back(value);
      continue;
    }
    hasPacemaker = true;
    if (!samples.empty()) {
      samples.push_back(samples.back());
      continue;
    }
    // A marker before any measured value takes the first measured value that follows it.
    const auto firstMeasured =
        std::find_if(beat.begin(), beat.end(), [](int16_t v) { return v != kPacemakerMarker; });
    samples.push_back(firstMeasured == beat.end() ? 0 : *firstMeasured);
  }
}

void CEcgData::setLeadCount(uint32_t n) {
  leads.resize(n);
  hasPacemaker = false;
}
