#pragma once
// The interpretation section of the LUDB validation: the whole analysis' judgement, statements and
// Minnesota codes per record, and how often its rhythm, axis deviation, bundle-branch block and
// ventricular hypertrophy findings agree with the database's diagnosis lines.
#include <array>
#include <string>
#include <vector>

#include "tools/validate/ValidationSection.h"

namespace validate {

class DiagnosisSection : public ValidationSection {
 public:
  std::string name() const override { return "diagnosis"; }
  Needs needs() const override { return Needs::Full; }
  std::string addRecord(const AnalysedRecord& analysed) override;
  std::vector<Total> totals() const override;
  std::vector<std::string> summary() const override;

  // One compared finding: a database line holding `lineText` against any of the statement codes.
  struct Category {
    const char* name;  // also the total's name prefix
    const char* lineText;
    std::vector<int32_t> codes;
  };
  static const std::vector<Category>& categories();

 private:
  struct Counts {
    long both = 0, databaseOnly = 0, analysisOnly = 0, neither = 0;
    long compared() const { return both + databaseOnly + analysisOnly + neither; }
  };
  long failedRecords_ = 0;
  std::vector<Counts> counts_ = std::vector<Counts>(categories().size());
};

}  // namespace validate
