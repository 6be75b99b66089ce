// Statements of the whole analysis against the database's diagnosis lines. A record counts for a
// category on the database side when one of its lines holds the category's text, and on the
// analysis side when one of the category's statement codes is in diagResult.
#include "tools/validate/DiagnosisSection.h"

#include <algorithm>
#include <cstdio>

#include "tools/validate/Stats.h"

namespace validate {

const std::vector<DiagnosisSection::Category>& DiagnosisSection::categories() {
  // Sinus rhythm of any rate or regularity; the rate categories include the fibrillation codes of
  // the same rate.
  static const std::vector<Category> list = {
      {"sinus_rhythm", "Rhythm: Sinus", {1100, 1102, 1103, 1120, 1130}},
      {"bradycardia", "bradycardia", {1130, 12102, 12109}},
      {"tachycardia", "tachycardia", {1120, 12101, 12108}},
      {"atrial_fibrillation", "Atrial fibrillation", {1210, 12101, 12102, 12103, 12108, 12109}},
      {"left_axis_deviation", "left axis deviation", {7200}},
      {"right_axis_deviation", "right axis deviation", {7100, 7102, 7300}},
      {"right_bundle_branch_block", "right bundle branch block", {2420, 2440, 2450, 24501}},
      {"left_bundle_branch_block", "left bundle branch block", {2540, 2550}},
      {"left_ventricular_hypertrophy", "Left ventricular hypertrophy", {5211, 5220, 5222, 5233, 5234}},
      {"right_ventricular_hypertrophy", "Right ventricular hypertrophy", {5120, 5130, 5134}},
  };
  return list;
}

namespace {

bool databaseSays(const ludb::Record& record, const char* text) {
  return std::any_of(record.diagnoses.begin(), record.diagnoses.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

bool analysisSays(const std::vector<int32_t>& statements, const std::vector<int32_t>& codes) {
  return std::any_of(statements.begin(), statements.end(),
                     [&](int32_t s) { return std::find(codes.begin(), codes.end(), s) != codes.end(); });
}

std::string codeList(const std::vector<int32_t>& codes, size_t from) {
  std::string out;
  for (size_t i = from; i < codes.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(codes[i]);
  }
  return out.empty() ? "-" : out;
}

}  // namespace

std::string DiagnosisSection::addRecord(const AnalysedRecord& analysed) {
  if (analysed.fullResult != 1 || !analysed.full) {
    ++failedRecords_;
    return "FAILED";
  }
  const CEcgData& d = *analysed.full;
  std::string agreement;
  for (size_t c = 0; c < categories().size(); ++c) {
    const Category& category = categories()[c];
    const bool database = databaseSays(*analysed.record, category.lineText);
    const bool analysis = analysisSays(d.diagResult, category.codes);
    Counts& n = counts_[c];
    if (database && analysis)
      ++n.both;
    else if (database)
      ++n.databaseOnly;
    else if (analysis)
      ++n.analysisOnly;
    else
      ++n.neither;
    // Disagreements only: + found by the analysis alone, - missed.
    if (database != analysis) {
      agreement += analysis ? " +" : " -";
      agreement += category.name;
    }
  }
  const int32_t judgement = d.diagResult.empty() ? 0 : d.diagResult.front();
  return "ok     judgement " + std::to_string(judgement) + " | statements " + codeList(d.diagResult, 1) +
         " | minnesota " + codeList(d.minnesotaCode, 0) + " | differs:" + (agreement.empty() ? " none" : agreement);
}

std::vector<Total> DiagnosisSection::totals() const {
  using B = Total::Better;
  std::vector<Total> out{{"failed_records", static_cast<double>(failedRecords_), B::Lower}};
  long agreed = 0, compared = 0;
  for (size_t c = 0; c < categories().size(); ++c) {
    const Counts& n = counts_[c];
    out.push_back({std::string(categories()[c].name) + "_agreement", ratio(n.both + n.neither, n.compared()),
                   B::Higher});
    agreed += n.both + n.neither;
    compared += n.compared();
  }
  out.push_back({"mean_agreement", ratio(agreed, compared), B::Higher});
  return out;
}

std::vector<std::string> DiagnosisSection::summary() const {
  std::vector<std::string> out;
  out.push_back("Statements against the database's diagnosis lines (records: both, database only, analysis only,");
  out.push_back("neither; agreement = (both + neither) / records; sensitivity = both / database):");
  char line[256];
  for (size_t c = 0; c < categories().size(); ++c) {
    const Counts& n = counts_[c];
    std::snprintf(line, sizeof line, "  %-30s %3ld %3ld %3ld %3ld  agreement %5.3f  sensitivity %5.3f",
                  categories()[c].name, n.both, n.databaseOnly, n.analysisOnly, n.neither,
                  ratio(n.both + n.neither, n.compared()), ratio(n.both, n.both + n.databaseOnly));
    out.push_back(line);
  }
  // The records' leads are each scaled to a span of 1 mV, so the voltage criteria (hypertrophy,
  // low voltage) cannot be judged on them.
  out.push_back("  (every lead of these records spans 1 mV: voltage-based statements are not comparable)");
  return out;
}

}  // namespace validate
