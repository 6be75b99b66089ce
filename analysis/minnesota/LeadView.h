#pragma once
// One lead's dominant-beat values as the Minnesota criteria name them: wave amplitudes in
// microvolts (Q, S and S' negative or 0) and wave durations in ms.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "analysis/EcgRecords.h"
#include "analysis/interpretation/LeadValues.h"

namespace brennix::minnesota {

using enum leadvalues::LeadIndex;

struct LeadView {
    int q, r, s, rPrime, sPrime;  // amplitudes
    int64_t qMs, rMs, sMs;        // durations
    int pPos, pNeg, tPos, tNeg, j, st40, st80;

    int rMax() const { return std::max(r, rPrime); }
    int sMin() const { return std::min(s, sPrime); }
    int deepest() const { return std::min(q, sMin()); }        // min(Q, S, S')
    int peakToPeak() const { return rMax() - deepest(); }
    int absQ() const { return std::abs(q); }
    bool isQS() const { return absQ() >= 100 && r == 0; }
};

inline LeadView viewOf(const tagDMLEADINFO& lead, uint32_t msPerPoint)
{
    const tagQRSINFO& qrs = lead.qrs;
    auto ms = [&](uint32_t points) { return static_cast<int64_t>(points) * msPerPoint; };
    return LeadView{qrs.q.amplitude, qrs.r.amplitude, qrs.s.amplitude, qrs.rPrime.amplitude,
                    qrs.sPrime.amplitude, ms(qrs.q.duration), ms(qrs.r.duration), ms(qrs.s.duration),
                    lead.pPos.amplitude, lead.pNeg.amplitude, lead.tPosAmplitude, lead.tNegAmplitude,
                    lead.jAmplitude, lead.stMid, lead.stEnd};
}

}  // namespace brennix::minnesota
