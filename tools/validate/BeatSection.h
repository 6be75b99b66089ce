#pragma once
// The beat analysis section of the LUDB validation.
#include "tools/validate/Stats.h"
#include "tools/validate/ValidationSection.h"

namespace validate {

class BeatSection : public ValidationSection {
 public:
  std::string name() const override { return "beats"; }
  Needs needs() const override { return Needs::Beats; }
  std::string addRecord(const AnalysedRecord& analysed) override;
  std::vector<Total> totals() const override;

 private:
  long failedRecords_ = 0;
  long truePositives_ = 0, falseNegatives_ = 0, falsePositives_ = 0;
  ErrorStats onset_, offset_, tEnd_, pOnset_;
  long pMarked_ = 0, pFound_ = 0, pMatched_ = 0;
};

}  // namespace validate
