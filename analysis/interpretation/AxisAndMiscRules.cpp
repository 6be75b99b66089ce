// CEcgDiag: axis deviation, S1-S2-S3 pattern, arm-lead reversal, low voltage, dextrocardia and
// abnormal QTc.
#include <cstdlib>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

// The bands are tested from the top down, so each branch relies on the ones before it: 181 and up
// gives 7300, 111 to 180 gives 7100, 91 to 110 gives 7102. From -30 to 90 nothing is recorded, and
// -30 itself still counts as no deviation.
bool CEcgDiag::axisDeviationModify()
{
    const int32_t axis = dominantBeat.qrsAxis;
    if (axis > 180)
        addResult(axisResults, 7300);
    else if (axis >= 111)
        addResult(axisResults, 7100);
    else if (axis >= 91)
        addResult(axisResults, 7102);
    else if (axis < -30)
        addResult(axisResults, 7200);
    else
        return false;
    return true;
}

bool CEcgDiag::S1_S2_S3Pattern()
{
    if (ageYears() < 17)
        return false;
    auto s = [&](unsigned lead) { return static_cast<int>(leadRecords[lead].qrs.s.amplitude); };
    auto r = [&](unsigned lead) { return static_cast<int>(leadRecords[lead].qrs.r.amplitude); };

    bool sDominant = true;
    // S amplitudes are negative, so the sign is turned before comparing: an R of 300 with an S of
    // -350 passes as 300 <= 350. One lead that fails clears the flag for all three.
    for (unsigned lead : {I, II, III})
        sDominant = sDominant && r(lead) <= -s(lead);
    const bool deepS = s(I) < -300 && s(II) < -400 && s(III) < -700;
    if (!sDominant && !deepS)
        return false;
    // This veto holds whichever of the two conditions was met: an R' in one limb lead, or an S
    // shallower than 200, rejects the pattern.
    for (unsigned lead : {I, II, III})
        if (leadRecords[lead].qrs.rPrime.duration != 0 || s(lead) > -200)
            return false;
    addResult(axisResults, 7400);
    return true;
}

bool CEcgDiag::armLeadsReversed()
{
    const tagDMLEADINFO& leadI = leadRecords[I];
    if (!(netQRSAmp(I) <= 0.3 * totalQRSAmp(I)))
        return false;
    if (!(leadI.tPosAmplitude < std::abs(static_cast<int>(leadI.tNegAmplitude))))
        return false;
    // The P wave is compared only when pStatus is 1; otherwise the QRS and T conditions decide
    // without it.
    if (dominantBeat.pStatus == 1 &&
        !(leadI.pPos.amplitude < std::abs(static_cast<int>(leadI.pNeg.amplitude))))
        return false;
    // Both lateral chest leads must reach 600, so small complexes there rule the statement out.
    if (totalQRSAmp(V5) < 600 || totalQRSAmp(V6) < 600)
        return false;
    addResult(miscResults, 101);
    return true;
}

bool CEcgDiag::lowQRSVolt()
{
    if (dominantBeat.qrsDuration > getQRSDurationThres(120))
        return false;
    bool limbLow = true;
    // Every lead of the group must stay within the limit, so a single limb lead at 501 clears
    // limbLow. The chest group works the same way with 1000.
    for (unsigned lead : {I, II, III, aVR, aVL, aVF})
        limbLow = limbLow && totalQRSAmp(lead) <= 500;
    bool chestLow = true;
    for (unsigned lead : {V1, V2, V3, V4, V5, V6})
        chestLow = chestLow && totalQRSAmp(lead) <= 1000;
    // The combined code stands in place of the two single ones, so it has to be tested first.
    if (limbLow && chestLow)
        addResult(miscResults, 8100);
    else if (limbLow)
        addResult(miscResults, 8101);
    else if (chestLow)
        addResult(miscResults, 8102);
    else
        return false;
    return true;
}

bool CEcgDiag::dextrocardia()
{
    if (!(dominantBeat.qrsAxis > 90 && dominantBeat.pStatus == 1 && dominantBeat.pAxis > 90 &&
          dominantBeat.prInterval > points(110)))
        return false;
    const tagQRSINFO& leadI = leadRecords[I].qrs;
    if (!(leadI.q.duration > 0 || leadI.r.amplitude <= 150))
        return false;
    const tagDMLEADINFO& v6 = leadRecords[V6];
    if (!(v6.qrs.r.amplitude <= 500 && v6.qrs.r.amplitude <= -static_cast<int>(v6.qrs.s.amplitude) &&
          v6.pPos.amplitude <= 20 && v6.pNeg.amplitude <= -20))
        return false;
    addResult(miscResults, 8200);
    return true;
}

bool CEcgDiag::abnormalQTc()
{
    // A QTc statement is made only when these four lists are empty, so the rules that fill them
    // have to run first. Rhythm, atrial and axis results do not hold it back.
    if (!conductionResults.empty() || !infarctionResults.empty() || !stResults.empty() ||
        !hypertrophyResults.empty())
        return false;
    const uint32_t qtc = dominantBeat.qtcInterval;
    const int32_t shortLimitMs = brennix::analysisParams().shortQtcThreshold;
    if (qtc > points(480)) {
        addResult(miscResults, 8304);
        return true;
    }
    // A limit of zero or less switches the short QTc test off. The sign is checked before the
    // cast, since a negative value turned unsigned would become a huge limit that nearly every QTc
    // falls below.
    if (shortLimitMs > 0 && qtc < points(static_cast<uint32_t>(shortLimitMs)) && dominantBeat.heartRate < 140) {
        addResult(miscResults, 8305);
        return true;
    }
    return false;
}
