#pragma once
// The measurement section of the LUDB validation: global PR, QRS, QT and P duration against the
// cardiologists' marks, the heart rate against the marked beats and the QRS axis category against
// the database's "Electric axis" line.
#include <array>
#include <string>
#include <vector>

#include "tools/validate/Stats.h"
#include "tools/validate/ValidationSection.h"

namespace validate {

class MeasureSection : public ValidationSection {
 public:
  std::string name() const override { return "measure"; }
  Needs needs() const override { return Needs::Measured; }
  std::string addRecord(const AnalysedRecord& analysed) override;
  std::vector<Total> totals() const override;
  std::vector<std::string> summary() const override;

  // The database's axis categories, and the one a frontal QRS axis in degrees falls in.
  enum Axis { kLeftDeviation, kHorizontal, kNormal, kVertical, kRightDeviation, kAxisCount };
  static Axis axisCategory(int degrees);

 private:
  long failedRecords_ = 0;
  ErrorStats pr_, qrs_, qt_, pDuration_, rate_;
  long axisCompared_ = 0, axisAgreed_ = 0;
  std::array<std::array<long, kAxisCount>, kAxisCount> axisTable_{};  // [marked][measured]
};

}  // namespace validate
