#pragma once
// The indices of the twelve standard leads, shared by the statement rules and the Minnesota
// criteria, and the statement rules' read-outs of one lead's dominant-beat record. Amplitudes stay
// signed 16-bit: sums and differences of amplitudes are formed in 16-bit arithmetic, as the
// rules' thresholds were set on that arithmetic.
#include <algorithm>
#include <cstdint>

#include "analysis/EcgRecords.h"

namespace brennix::leadvalues {

enum LeadIndex : unsigned { I = 0, II, III, aVR, aVL, aVF, V1, V2, V3, V4, V5, V6, kLeadCount };

inline int16_t sum16(int a, int b) { return static_cast<int16_t>(a + b); }
inline int16_t diff16(int a, int b) { return static_cast<int16_t>(a - b); }

// max(R, R')
inline int16_t rMax(const tagDMLEADINFO& lead) { return std::max(lead.qrs.r.amplitude, lead.qrs.rPrime.amplitude); }
// min(S, S')
inline int16_t sMin(const tagDMLEADINFO& lead) { return std::min(lead.qrs.s.amplitude, lead.qrs.sPrime.amplitude); }
// min(Q, S, S')
inline int16_t qsMin(const tagDMLEADINFO& lead) { return std::min(lead.qrs.q.amplitude, sMin(lead)); }
// Net amplitude: max(R, R') + min(Q, S, S').
inline int16_t net(const tagDMLEADINFO& lead) { return sum16(rMax(lead), qsMin(lead)); }
// Peak-to-peak amplitude: max(R, R') - min(Q, S, S').
inline int16_t peakToPeak(const tagDMLEADINFO& lead) { return diff16(rMax(lead), qsMin(lead)); }

}  // namespace brennix::leadvalues
