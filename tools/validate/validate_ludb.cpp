// validate_ludb: runs the analysis on every LUDB record, prints per-record and total figures and
// compares the totals with the baseline file. Exit 0 when nothing got worse, 1 when something
// did or the run could not be made, 77 when the records folder is missing.
//
//   validate_ludb [--data DIR] [--baseline FILE] [--update-baseline]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/EcgData.h"
#include "analysis/measure/MeasurementSequence.h"
#include "tests/common/LudbRecord.h"
#include "tools/validate/Baseline.h"
#include "tools/validate/ValidationSection.h"

namespace {

void loadInto(CData& d, const ludb::Record& record) {
  d.init(ludb::kLeadCount, static_cast<uint32_t>(record.sampleRate),
         static_cast<uint32_t>(record.samples() / record.sampleRate));
  for (int lead = 0; lead < ludb::kLeadCount; ++lead) {
    std::vector<int16_t> samples = record.leads[lead];
    samples.resize(d.lenInPoint, 0);
    d.leadData[lead] = std::move(samples);
  }
}

// A record object with the record's age and sex, axes on and diagnosis as asked, loaded with
// loadInto.
void loadWithPatient(CEcgData& d, const ludb::Record& record, bool diag) {
  const int age = std::atoi(record.age.c_str());
  d.init(ludb::kLeadCount, static_cast<uint32_t>(record.sampleRate),
         static_cast<uint32_t>(record.samples() / record.sampleRate), static_cast<uint32_t>(age), record.sex == "M",
         true, diag);
  loadInto(d, record);
}

int usage() {
  std::fprintf(stderr, "usage: validate_ludb [--data DIR] [--baseline FILE] [--update-baseline]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dataDir = ludb::defaultDir();
  std::filesystem::path baselinePath;
  bool update = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
      dataDir = argv[++i];
    else if (!std::strcmp(argv[i], "--baseline") && i + 1 < argc)
      baselinePath = argv[++i];
    else if (!std::strcmp(argv[i], "--update-baseline"))
      update = true;
    else
      return usage();
  }
  if (!ludb::available(dataDir)) {
    std::printf("%s\n", ludb::kMissingMessage);
    return 77;
  }

  auto sections = validate::makeSections();
  bool needBeats = false, needMeasured = false, needFull = false;
  for (const auto& s : sections) {
    if (s->needs() == validate::Needs::Beats) needBeats = true;
    if (s->needs() == validate::Needs::Measured) needMeasured = true;
    if (s->needs() == validate::Needs::Full) needFull = true;
  }

  // The whole analysis runs with the workstation's parameters: Bazett, bradycardia below 50 bpm,
  // short QTc below 320 ms.
  const AnalyParamEx workstationParams{1, 50, 320};
  if (needFull) SetAnalysisParamEx(&workstationParams);

  for (int number : ludb::listRecords(dataDir)) {
    const std::optional<ludb::Record> record = ludb::loadRecord(number, dataDir);
    if (!record) {
      std::printf("record %03d: unreadable, skipped\n", number);
      continue;
    }
    validate::AnalysedRecord analysed;
    analysed.record = &*record;
    CData beats;
    if (needBeats) {
      loadInto(beats, *record);
      beats.detectPacemaker();
      analysed.beatsOk = beats.detectBeats();
      analysed.beats = &beats;
    }
    CEcgData measured;
    if (needMeasured) {
      loadWithPatient(measured, *record, false);
      measured.detectPacemaker();
      analysed.measuredOk = measured.detectBeats() && brennix::measure::measureRecord(measured);
      analysed.measured = &measured;
    }
    // Sections that read the whole analysis (Needs::Full) get its analysis_all result in
    // analysed.fullResult and the object in analysed.full.
    CEcgData full;
    if (needFull) {
      loadWithPatient(full, *record, true);
      analysed.fullResult = full.analysis_all();
      analysed.full = &full;
    }
    for (const auto& s : sections)
      std::printf("record %03d %-8s %s\n", number, s->name().c_str(), s->addRecord(analysed).c_str());
  }

  validate::TotalsBySection totals;
  std::printf("\nTotals\n");
  for (const auto& s : sections) {
    totals[s->name()] = s->totals();
    for (const validate::Total& t : totals[s->name()])
      std::printf("  %-8s %-28s %.4f\n", s->name().c_str(), t.name.c_str(), t.value);
  }
  for (const auto& s : sections)
    for (const std::string& line : s->summary()) std::printf("%s\n", line.c_str());

  std::string error;
  if (update) {
    if (baselinePath.empty()) return usage();
    if (!validate::writeBaseline(baselinePath, totals, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("baseline written to %s\n", baselinePath.string().c_str());
    return 0;
  }
  if (baselinePath.empty()) return 0;
  const auto baseline = validate::readBaseline(baselinePath, error);
  if (!baseline) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> worse = validate::regressions(totals, *baseline);
  for (const std::string& line : worse) std::printf("WORSE THAN BASELINE: %s\n", line.c_str());
  if (worse.empty()) std::printf("no total is worse than the baseline\n");
  return worse.empty() ? 0 : 1;
}
