#include "tests/common/SyntheticEcg.h"

namespace testecg {

std::string_view leadName(int lead) {
  static constexpr std::string_view kNames[kLeadCount] = {"I", "II", "III", "aVR", "aVL", "aVF",
                                                          "V1", "V2", "V3", "V4", "V5", "V6"};
  return lead >= 0 && lead < kLeadCount ? kNames[lead] : std::string_view{};
}

std::vector<int16_t> SyntheticEcg::interleaved() const {
  const int n = samples();
  std::vector<int16_t> out(static_cast<size_t>(n) * kLeadCount);
  for (int i = 0; i < n; ++i)
    for (int lead = 0; lead < kLeadCount; ++lead) out[static_cast<size_t>(i) * kLeadCount + lead] = leads[lead][i];
  return out;
}

SyntheticEcg generate(const EcgSpec& spec) {
  SyntheticEcg ecg;
  ecg.sampleRate = spec.sampleRate;
  return ecg;  // filled in shortly
}

}  // namespace testecg
