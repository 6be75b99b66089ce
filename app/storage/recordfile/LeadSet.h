#pragma once
// Lead sets: which electrode positions the six chest channels were recorded
// from, their names, and which of the twelve channels are shown.

#include <cstdint>
#include <string>

inline constexpr int kLeadCount = 12;
inline constexpr unsigned kLeadSetCount = 6;
inline constexpr int kLeadNameBytes = 10;

// 136 bytes, stored unchanged at byte 8 of every record file header.
struct LeadSetInfo {
  uint32_t setIndex;                        // 0 to 5
  char names[kLeadCount][kLeadNameBytes];   // zero-terminated, at most 9 characters
  uint8_t shown[kLeadCount];                // 1 shown, 0 hidden
};
static_assert(sizeof(LeadSetInfo) == 136, "LeadSetInfo is a file block");

// The program's one current lead set. Zeroed at start; only the UI thread
// reads or writes it (SetLeadSet, the lead-set dialog, opening a record).
extern LeadSetInfo CurrentLeadSet;

// Sets 0-5 store the index and write all twelve names; any other number
// leaves index and names alone. resetFlags shows all twelve channels.
void SetLeadSet(unsigned set, bool resetFlags);
void SetLeadSet(LeadSetInfo& leadSet, unsigned set, bool resetFlags);

// The channel's name up to its first zero byte (never past its 10 bytes).
std::string LeadName(const LeadSetInfo& leadSet, int channel);

// The set's label in the lead menu and dialog (UTF-8); empty for other numbers.
std::string LeadSetLabel(unsigned set);
