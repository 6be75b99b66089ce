#include "app/storage/recordfile/LeadSet.h"

#include <cstring>

LeadSetInfo CurrentLeadSet{};

namespace {

const char* const kLimbNames[6] = {"I", "II", "III", "aVR", "aVL", "aVF"};

const char* const kChestNames[kLeadSetCount][6] = {
    {"V1", "V2", "V3", "V4", "V5", "V6"},
    {"V1", "V2", "V3", "V7", "V8", "V9"},
    {"V1", "V2", "V3R", "V4R", "V5R", "V6R"},
    {"V3R", "V4R", "V5R", "V7", "V8", "V9"},
    {"V'1", "V'2", "V'3", "V'4", "V'5", "V'6"},
    {"V.1", "V.2", "V.3", "V.4", "V.5", "V.6"},
};

const char* const kLabels[kLeadSetCount] = {
    "標準12誘導", "背部誘導", "右側胸部誘導", "右側胸部・背部誘導", "1肋間上", "1肋間下",
};

// The name with its terminating zero; the bytes after it stay as they were.
void WriteName(char (&slot)[kLeadNameBytes], const char* name) {
  std::memcpy(slot, name, std::strlen(name) + 1);
}

}  // namespace

void SetLeadSet(LeadSetInfo& leadSet, unsigned set, bool resetFlags) {
  if (set < kLeadSetCount) {
    leadSet.setIndex = set;
    for (int channel = 0; channel < 6; ++channel) {
      WriteName(leadSet.names[channel], kLimbNames[channel]);
      WriteName(leadSet.names[6 + channel], kChestNames[set][channel]);
    }
  }
  if (resetFlags)
    for (uint8_t& flag : leadSet.shown) flag = 1;
}

void SetLeadSet(unsigned set, bool resetFlags) { SetLeadSet(CurrentLeadSet, set, resetFlags); }

std::string LeadName(const LeadSetInfo& leadSet, int channel) {
  if (channel < 0 || channel >= kLeadCount) return std::string();
  const char* name = leadSet.names[channel];
  return std::string(name, strnlen(name, kLeadNameBytes));
}

std::string LeadSetLabel(unsigned set) { return set < kLeadSetCount ? kLabels[set] : std::string(); }
