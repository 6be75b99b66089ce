// Global measurements against the cardiologists' marks. The reference of a record is the median
// over its marked beats (global onsets are the earliest and offsets the latest lead marks).
#include "tools/validate/MeasureSection.h"
#include "tools/validate/MarkedWaves.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace validate {

namespace {

struct Reference {
  std::optional<double> pr, qrs, qt, pDuration;
};

std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Per-beat intervals of the marked waves, in ms: the P wave of a beat is the last one after the
// previous QRS peak, its T wave the first one before the next QRS peak.
Reference referenceOf(const ludb::Record& record) {
  Reference out;
  const std::optional<ludb::Span> span = ludb::markedSpan(record);
  if (!span) return out;
  const double msPerPoint = 1000.0 / record.sampleRate;
  const std::vector<ludb::GlobalWave> beats = wavesInside(ludb::globalBeats(record), *span);
  const std::vector<ludb::GlobalWave> pWaves = ludb::globalWaves(record, ludb::Wave::P);
  const std::vector<ludb::GlobalWave> tWaves = ludb::globalWaves(record, ludb::Wave::T);
  std::vector<double> pr, qrs, qt, pDuration;
  for (size_t b = 0; b < beats.size(); ++b) {
    const ludb::GlobalWave& beat = beats[b];
    if (!beat.onset || !beat.offset) continue;
    qrs.push_back((*beat.offset - *beat.onset) * msPerPoint);
    const int previousPeak = b > 0 ? beats[b - 1].peak : beat.peak - record.sampleRate;
    const int nextPeak = b + 1 < beats.size() ? beats[b + 1].peak : beat.peak + record.sampleRate;
    const ludb::GlobalWave* p = pWaveOf(pWaves, previousPeak, beat.peak);
    if (p && p->onset && p->offset) {
      pr.push_back((*beat.onset - *p->onset) * msPerPoint);
      pDuration.push_back((*p->offset - *p->onset) * msPerPoint);
    }
    const ludb::GlobalWave* t = tWaveOf(tWaves, beat.peak, nextPeak);
    if (t && t->offset) qt.push_back((*t->offset - *beat.onset) * msPerPoint);
  }
  out.pr = median(pr);
  out.qrs = median(qrs);
  out.qt = median(qt);
  out.pDuration = median(pDuration);
  return out;
}

constexpr const char* kAxisNames[] = {"left axis deviation", "horizontal", "normal", "vertical",
                                      "right axis deviation"};

std::optional<MeasureSection::Axis> markedAxis(const ludb::Record& record) {
  for (const std::string& line : record.diagnoses) {
    if (line.find("Electric axis") == std::string::npos) continue;
    for (int a = 0; a < MeasureSection::kAxisCount; ++a)
      if (line.find(std::string(kAxisNames[a]) + ".") != std::string::npos)
        return static_cast<MeasureSection::Axis>(a);
  }
  return std::nullopt;
}

std::string optionalText(const std::optional<double>& v) {
  char text[32];
  if (v)
    std::snprintf(text, sizeof text, "%.0f", *v);
  else
    std::snprintf(text, sizeof text, "-");
  return text;
}

}  // namespace

// Frontal axis categories of the database's school: horizontal 0..29, normal 30..69, vertical
// 70..90 degrees; left of 0 and right of 90 are deviations.
MeasureSection::Axis MeasureSection::axisCategory(int degrees) {
  if (degrees > 180) degrees -= 360;  // the QRS axis runs from -90 to 270
  if (degrees < 0) return kLeftDeviation;
  if (degrees < 30) return kHorizontal;
  if (degrees < 70) return kNormal;
  if (degrees <= 90) return kVertical;
  return kRightDeviation;
}

std::string MeasureSection::addRecord(const AnalysedRecord& analysed) {
  const ludb::Record& record = *analysed.record;
  const Reference reference = referenceOf(record);
  const std::optional<double> markedRate = ludb::markedRateBpm(record);
  const std::optional<Axis> axis = markedAxis(record);
  if (!analysed.measuredOk) {
    ++failedRecords_;
    return "FAILED";
  }
  const CEcgData& d = *analysed.measured;
  const double t = d.msPerPoint;
  const bool withP = d.pStatus == 1;
  const double pr = d.prInterval * t, qrs = d.qrsDuration * t, qt = d.qtInterval * t;
  const double pDuration = (static_cast<double>(d.pOffset) - d.pOnset) * t;
  if (withP && reference.pr) pr_.add(pr - *reference.pr);
  if (withP && reference.pDuration) pDuration_.add(pDuration - *reference.pDuration);
  if (reference.qrs) qrs_.add(qrs - *reference.qrs);
  if (reference.qt) qt_.add(qt - *reference.qt);
  if (markedRate) rate_.add(d.heartRate - *markedRate);
  const Axis measuredAxis = axisCategory(d.qrsAxis);
  if (axis) {
    ++axisCompared_;
    if (*axis == measuredAxis) ++axisAgreed_;
    ++axisTable_[*axis][measuredAxis];
  }

  char line[512];
  std::snprintf(line, sizeof line,
                "ok     status %d | PR %s/%s | P %s/%s | QRS %.0f/%s | QT %.0f/%s | rate %u/%s | axis %d %s/%s",
                d.pStatus, withP ? optionalText(pr).c_str() : "-", optionalText(reference.pr).c_str(),
                withP ? optionalText(pDuration).c_str() : "-", optionalText(reference.pDuration).c_str(), qrs,
                optionalText(reference.qrs).c_str(), qt, optionalText(reference.qt).c_str(), d.heartRate,
                optionalText(markedRate).c_str(), d.qrsAxis, kAxisNames[measuredAxis],
                axis ? kAxisNames[*axis] : "not marked");
  return line;
}

std::vector<Total> MeasureSection::totals() const {
  using B = Total::Better;
  return {
      {"failed_records", static_cast<double>(failedRecords_), B::Lower},
      {"p_duration_error_mean_ms", pDuration_.mean(), B::CloserToZero},
      {"p_duration_error_sd_ms", pDuration_.sd(), B::Lower},
      {"pr_error_mean_ms", pr_.mean(), B::CloserToZero},
      {"pr_error_sd_ms", pr_.sd(), B::Lower},
      {"qrs_error_mean_ms", qrs_.mean(), B::CloserToZero},
      {"qrs_error_sd_ms", qrs_.sd(), B::Lower},
      {"qt_error_mean_ms", qt_.mean(), B::CloserToZero},
      {"qt_error_sd_ms", qt_.sd(), B::Lower},
      {"heart_rate_error_mean_bpm", rate_.mean(), B::CloserToZero},
      {"heart_rate_error_sd_bpm", rate_.sd(), B::Lower},
      {"axis_category_agreement", ratio(axisAgreed_, axisCompared_), B::Higher},
  };
}

std::vector<std::string> MeasureSection::summary() const {
  // The electrocardiograph standard's limits for the global intervals, beside our figures; they
  // describe the measuring method, so they are printed, not judged.
  struct Row {
    const char* name;
    const ErrorStats* stats;
    double meanLimit, sdLimit;
  };
  const Row rows[] = {{"P duration", &pDuration_, 10, 15},
                      {"PR interval", &pr_, 10, 10},
                      {"QRS duration", &qrs_, 10, 10},
                      {"QT interval", &qt_, 25, 30}};
  std::vector<std::string> out;
  out.push_back("Global intervals against the marks (standard's limits: |mean| and SD):");
  char line[256];
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, "  %-13s mean %+6.1f ms (limit ±%.0f)  SD %5.1f ms (limit %.0f)  n=%ld",
                  r.name, r.stats->mean(), r.meanLimit, r.stats->sd(), r.sdLimit, r.stats->count());
    out.push_back(line);
  }
  std::snprintf(line, sizeof line, "  heart rate    mean %+6.1f bpm  SD %5.1f bpm  n=%ld", rate_.mean(), rate_.sd(),
                rate_.count());
  out.push_back(line);
  std::snprintf(line, sizeof line, "  QRS axis category agrees in %ld of %ld records (rows marked, columns measured):",
                axisAgreed_, axisCompared_);
  out.push_back(line);
  for (int marked = 0; marked < kAxisCount; ++marked) {
    std::snprintf(line, sizeof line, "    %-21s %3ld %3ld %3ld %3ld %3ld", kAxisNames[marked], axisTable_[marked][0],
                  axisTable_[marked][1], axisTable_[marked][2], axisTable_[marked][3], axisTable_[marked][4]);
    out.push_back(line);
  }
  return out;
}

}  // namespace validate
