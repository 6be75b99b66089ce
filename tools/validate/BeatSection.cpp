// Beat analysis against the cardiologists' marks: QRS detection, QRS onset/offset and T end
// errors, and the P waves found.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tools/validate/BeatSection.h"
#include "tools/validate/MarkedWaves.h"

namespace validate {

namespace {

constexpr int kMatchWindowMs = 150;

}  // namespace

std::string BeatSection::addRecord(const AnalysedRecord& analysed) {
  const ludb::Record& record = *analysed.record;
  const CData& d = *analysed.beats;
  const int msPerPoint = 1000 / record.sampleRate;
  const int window = kMatchWindowMs / msPerPoint;
  const std::optional<ludb::Span> span = ludb::markedSpan(record);
  if (!span) return "no marks";
  if (!analysed.beatsOk) ++failedRecords_;

  const std::vector<ludb::GlobalWave> marks = wavesInside(ludb::globalBeats(record), *span);
  const std::vector<ludb::GlobalWave> tWaves = ludb::globalWaves(record, ludb::Wave::T);
  const std::vector<ludb::GlobalWave> pWaves = wavesInside(ludb::globalWaves(record, ludb::Wave::P), *span);

  // Detected beats inside the span (their detected positions; the beat list is parallel).
  std::vector<size_t> detections;
  if (analysed.beatsOk)
    for (size_t i = 0; i < d.detectPositions.size() && i < d.beatInfo.size(); ++i)
      if (inside(static_cast<int>(d.detectPositions[i]), *span)) detections.push_back(i);

  long tp = 0;
  std::vector<bool> used(detections.size(), false);
  ErrorStats onset, offset, tEnd, pOnset;
  long pFound = 0, pMatched = 0;
  for (size_t m = 0; m < marks.size(); ++m) {
    const ludb::GlobalWave& mark = marks[m];
    int best = -1, bestDistance = window + 1;
    for (size_t k = 0; k < detections.size(); ++k) {
      if (used[k]) continue;
      const int distance = std::abs(static_cast<int>(d.detectPositions[detections[k]]) - mark.peak);
      if (distance <= window && distance < bestDistance) {
        best = static_cast<int>(k);
        bestDistance = distance;
      }
    }
    if (best < 0) continue;
    used[best] = true;
    ++tp;
    const tagBEATINFO& beat = d.beatInfo[detections[best]];
    if (mark.onset) onset.add((static_cast<double>(beat.qrsOnset) - *mark.onset) * msPerPoint);
    if (mark.offset) offset.add((static_cast<double>(beat.qrsOffset) - *mark.offset) * msPerPoint);
    const int nextPeak = m + 1 < marks.size() ? marks[m + 1].peak : mark.peak + 1000 / msPerPoint;
    const ludb::GlobalWave* t = tWaveOf(tWaves, mark.peak, nextPeak);
    if (t && t->offset) tEnd.add((static_cast<double>(beat.tOffset) - *t->offset) * msPerPoint);
    if (beat.pOffset > beat.pOnset) {
      ++pFound;
      const int previousPeak = m > 0 ? marks[m - 1].peak : mark.peak - 1000 / msPerPoint;
      const ludb::GlobalWave* p = pWaveOf(pWaves, previousPeak, mark.peak);
      if (p && p->onset && p->offset && static_cast<int>(beat.pOnset) <= *p->offset &&
          static_cast<int>(beat.pOffset) >= *p->onset) {
        ++pMatched;
        pOnset.add((static_cast<double>(beat.pOnset) - *p->onset) * msPerPoint);
      }
    }
  }
  const long fn = static_cast<long>(marks.size()) - tp;
  const long fp = static_cast<long>(detections.size()) - tp;
  truePositives_ += tp;
  falseNegatives_ += fn;
  falsePositives_ += fp;
  onset_.add(onset);
  offset_.add(offset);
  tEnd_.add(tEnd);
  pOnset_.add(pOnset);
  pMarked_ += static_cast<long>(pWaves.size());
  pFound_ += pFound;
  pMatched_ += pMatched;

  char line[512];
  std::snprintf(line, sizeof line,
                "%s QRS %ld/%zu FP %ld | onset %s | offset %s | T end %s | P %ld of %zu marked, "
                "%ld found, onset %s | slow P %zu",
                analysed.beatsOk ? "ok    " : "FAILED", tp, marks.size(), fp, onset.text().c_str(),
                offset.text().c_str(), tEnd.text().c_str(), pMatched, pWaves.size(), pFound,
                pOnset.text().c_str(), analysed.beatsOk ? d.pWavePos.size() : 0);
  return line;
}

std::vector<Total> BeatSection::totals() const {
  using B = Total::Better;
  return {
      {"failed_records", static_cast<double>(failedRecords_), B::Lower},
      {"qrs_sensitivity", ratio(truePositives_, truePositives_ + falseNegatives_), B::Higher},
      {"qrs_positive_predictivity", ratio(truePositives_, truePositives_ + falsePositives_), B::Higher},
      {"qrs_onset_error_mean_ms", onset_.mean(), B::CloserToZero},
      {"qrs_onset_error_sd_ms", onset_.sd(), B::Lower},
      {"qrs_offset_error_mean_ms", offset_.mean(), B::CloserToZero},
      {"qrs_offset_error_sd_ms", offset_.sd(), B::Lower},
      {"t_end_error_mean_ms", tEnd_.mean(), B::CloserToZero},
      {"t_end_error_sd_ms", tEnd_.sd(), B::Lower},
      {"p_sensitivity", ratio(pMatched_, pMarked_), B::Higher},
      {"p_positive_predictivity", ratio(pMatched_, pFound_), B::Higher},
      {"p_onset_error_mean_ms", pOnset_.mean(), B::CloserToZero},
      {"p_onset_error_sd_ms", pOnset_.sd(), B::Lower},
  };
}

}  // namespace validate
