#pragma once
// One section of the LUDB validation: it looks at every analysed record, prints its own line per
// record and gives named totals that the baseline keeps. A new measurement (intervals, axes,
// statements) is a new section registered in Sections.cpp; nothing else changes.
#include <memory>
#include <string>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/common/LudbRecord.h"

namespace validate {

// Which analysis a section reads: the beat analysis alone (detectPacemaker + detectBeats on a
// CData), the beat analysis followed by the measurement stages on a CEcgData (no statements), or
// the whole analysis_all of a CEcgData.
enum class Needs { Beats, Measured, Full };

struct AnalysedRecord {
  const ludb::Record* record = nullptr;
  const CData* beats = nullptr;     // set when a section needs Beats
  bool beatsOk = false;
  const CEcgData* full = nullptr;   // set when a section needs Full
  int fullResult = 0;
  const CEcgData* measured = nullptr;  // set when a section needs Measured
  bool measuredOk = false;
};

// A total and which way is better. Totals whose value is not a number are reported but never
// compared.
struct Total {
  enum class Better { Higher, Lower, CloserToZero };
  std::string name;
  double value = 0;
  Better better = Better::Higher;
};

class ValidationSection {
 public:
  virtual ~ValidationSection() = default;
  virtual std::string name() const = 0;
  virtual Needs needs() const = 0;
  // Adds one record and returns its one-line summary.
  virtual std::string addRecord(const AnalysedRecord& analysed) = 0;
  virtual std::vector<Total> totals() const = 0;
  // Lines printed after the totals (figures beside reference limits, tables); none by default.
  virtual std::vector<std::string> summary() const { return {}; }
};

// Every section, in report order.
std::vector<std::unique_ptr<ValidationSection>> makeSections();

}  // namespace validate
