// The sections of the LUDB validation, in report order. Add new ones here.
#include "tools/validate/BeatSection.h"
#include "tools/validate/DiagnosisSection.h"
#include "tools/validate/MeasureSection.h"

namespace validate {

std::vector<std::unique_ptr<ValidationSection>> makeSections() {
  std::vector<std::unique_ptr<ValidationSection>> sections;
  sections.push_back(std::make_unique<BeatSection>());
  sections.push_back(std::make_unique<MeasureSection>());
  sections.push_back(std::make_unique<DiagnosisSection>());
  return sections;
}

}  // namespace validate
