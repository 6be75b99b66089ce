// CEcgDiag: left and right atrial enlargement.
#include <cstdlib>

#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

// Requires pStatus 1 and records at most one grade: 6230 when either lead meets the stronger
// limits, otherwise 6220. leftVentricularHypertrophy calls this too, and a repeated call leaves a
// single entry because addResult skips a code already listed.
bool CEcgDiag::leftAtrialEnlargement()
{
    if (dominantBeat.pStatus != 1)
        return false;
    // Terminal negative P in V1 or V2, by depth and area (amplitude x points).
    auto terminalNegativeP = [&](int depth, uint32_t area) {
        for (unsigned lead : {V1, V2}) {
            const tagWAVEPART& negative = leadRecords[lead].pNeg;
            // The area is that of a triangle, half of depth times width. At 4 ms per point the
            // stronger limit is 6000 / 4 = 1500, so a wave of -160 over 20 points gives 1600 and
            // passes both tests.
            const uint32_t negativeArea =
                static_cast<uint32_t>(std::abs(static_cast<int>(negative.amplitude))) * negative.duration / 2;
            if (negative.amplitude < depth && negativeArea > area)
                return true;
        }
        return false;
    };
    const uint32_t t = ecgData.msPerPoint;
    if (terminalNegativeP(-150, 6000 / t))
        addResult(atrialResults, 6230);
    else if (terminalNegativeP(-100, 4000 / t))
        addResult(atrialResults, 6220);
    else
        return false;
    return true;
}

bool CEcgDiag::rightAtrialEnlargement()
{
    if (dominantBeat.pStatus != 1 || dominantBeat.heartRate >= 120)
        return false;
    auto tallP = [&](int height) {
        for (unsigned lead : {II, III, aVF, V1, V2})
            if (leadRecords[lead].pPos.amplitude > height)
                return true;
        return false;
    };
    // The higher limit is tried first, so a P of 320 in one lead records 6130 and never 6120 as
    // well.
    if (tallP(300))
        addResult(atrialResults, 6130);
    else if (tallP(250))
        addResult(atrialResults, 6120);
    else
        return false;
    return true;
}
