// CEcgDiag: pre-excitation, short PR, AV block first degree, bundle-branch and fascicular blocks
// and intraventricular conduction delay.
#include <cstdlib>

#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// The P axis of a low atrial (junctional-like) focus.
bool lowAtrialPAxis(int32_t axis)
{
    // Both ends belong to the range, so -119 and -61 count while -120 and -60 do not.
    return axis >= -119 && axis <= -61;
}

// Where a right axis begins for the patient's age, in degrees.
int32_t rightAxisLimit(unsigned ageYears)
{
    // The limit changes after age 14: a patient of 14 still has 120, one of 15 has 110. Callers
    // compare with a strict greater-than, so the limit itself is not yet a right axis.
    return ageYears > 14 ? 110 : 120;
}

}  // namespace

// Adds its code to conductionResults as well as returning true. shortPRInterval calls it as its
// own first test, and a second run on the same record leaves one entry.
bool CEcgDiag::WPWSyndrome()
{
    if (dominantBeat.pStatus != 1)
        return false;
    int deltaLeads = 0;
    for (unsigned lead = 0; lead < kLeadCount; ++lead)
        if (leadRecords[lead].deltaWave)
            ++deltaLeads;
    if (deltaLeads < 2)
        return false;

    const uint32_t pr = dominantBeat.prInterval;
    // The more leads show a delta wave, the less the PR matters: two leads need the 120 threshold,
    // three or four may reach the 140 one, and five or more are accepted with any PR.
    const bool prShortEnough = pr <= getPRIntervalThres(120) ||
                               (deltaLeads >= 3 && pr <= getPRIntervalThres(140)) || deltaLeads >= 5;
    if (!prShortEnough)
        return false;

    // The sign of the V1 area picks the code. An area of exactly zero has no side, so it is
    // recorded only with a PR below 140 ms and otherwise gives no result.
    const int32_t areaV1 = leadRecords[V1].qrs.area;
    if (areaV1 > 0)
        addResult(conductionResults, 2216);
    else if (areaV1 < 0)
        addResult(conductionResults, 2217);
    else if (pr < points(140))
        addResult(conductionResults, 2218);
    else
        return false;
    return true;
}

bool CEcgDiag::shortPRInterval()
{
    // Pre-excitation takes precedence over a plain short PR. A false return from here can
    // therefore still leave one of the codes 2216 to 2218 in the list.
    if (WPWSyndrome())
        return false;
    if (dominantBeat.pStatus != 1 || lowAtrialPAxis(dominantBeat.pAxis) ||
        dominantBeat.prInterval > getPRIntervalThres(110))
        return false;
    addResult(conductionResults, 2210);
    return true;
}

bool CEcgDiag::AVBlockOneDegree()
{
    // A low atrial P axis is excluded here as in shortPRInterval. The 220 ms limit is fixed,
    // unlike the short PR limit, which comes from getPRIntervalThres.
    if (dominantBeat.pStatus != 1 || lowAtrialPAxis(dominantBeat.pAxis) ||
        dominantBeat.prInterval < points(220))
        return false;
    addResult(conductionResults, 2231);
    return true;
}

bool CEcgDiag::rightBundleBranchBlock()
{
    int wideS40 = 0, wideS60 = 0, narrowR = 0;
    // The counts run over the left-sided leads, where a wide S and a narrow R are looked for; both
    // complete forms below need at least four of the five R waves narrow.
    for (unsigned lead : {I, aVL, V4, V5, V6}) {
        const tagQRSINFO& qrs = leadRecords[lead].qrs;
        if (qrs.s.duration > getSDL40()) ++wideS40;
        if (qrs.s.duration > getSDL60()) ++wideS60;
        if (qrs.r.duration < getRDL100()) ++narrowR;
    }
    const uint32_t qrsDuration = dominantBeat.qrsDuration;
    const tagQRSINFO& v1 = leadRecords[V1].qrs;
    const bool v1Positive = v1.area > 0;

    const bool completeA = qrsDuration > getQRSDurationThres(120) && v1Positive && wideS40 >= 2 && narrowR >= 4;
    // The second form accepts a shorter QRS than the first, from above the 105 threshold, and in
    // return asks for three leads with the wider S and a broad R or R' in V1.
    const bool completeB = qrsDuration > getQRSDurationThres(105) && v1Positive && wideS60 >= 3 &&
                           narrowR >= 4 && (v1.r.duration > getRDL60() || v1.rPrime.duration > getRDL60());
    if (completeA || completeB) {
        const bool tallRightR = v1.r.amplitude > 1500 || v1.rPrime.amplitude > 1500;
        const bool rightAxis = dominantBeat.qrsAxis > rightAxisLimit(ageYears());
        // 24501 needs both the tall R or R' in V1 and the right axis; with one of them alone the
        // code stays 2450.
        addResult(conductionResults, tallRightR && rightAxis ? 24501 : 2450);
        return true;
    }

    const bool delay = rightVentricularConductionDelay();
    if (!delay)
        return false;
    // Only the incomplete forms reach this point. A wide S in two leads with a QRS above the 90
    // threshold gives 2440, which RVHAgeUnder16 looks up later; otherwise it is 2420.
    if (qrsDuration > getQRSDurationThres(90) && wideS40 >= 2)
        addResult(conductionResults, 2440);
    else
        addResult(conductionResults, 2420);
    return true;
}

bool CEcgDiag::rightVentricularConductionDelay() const
{
    for (unsigned lead : {V1, V2}) {
        const tagDMLEADINFO& record = leadRecords[lead];
        const tagQRSINFO& qrs = record.qrs;
        // Each of the two peaks must exceed 100 on its own and also stand more than 100 above the
        // J point. An R of 250 with a J amplitude of 180 is only 70 clear of it and fails. One of
        // the two leads is enough.
        if (qrs.r.amplitude > 100 && qrs.rPrime.amplitude > 100 &&
            diff16(qrs.r.amplitude, record.jAmplitude) > 100 &&
            diff16(qrs.rPrime.amplitude, record.jAmplitude) > 100 && qrs.r.duration > getRDL20() &&
            qrs.rPrime.duration > getRDL20())
            return true;
    }
    return false;
}

// Passes a row of necessary signs first, and only then chooses between 2550 and 2540. Later rules
// look up 2550 in conductionResults, so this has to run before leftFascicularBlock and both
// hypertrophy rules.
bool CEcgDiag::leftBundleBranchBlock()
{
    const uint32_t qrsDuration = dominantBeat.qrsDuration;
    if (qrsDuration <= getQRSDurationThres(105))
        return false;
    if (netQRSAmp(V1) >= 0 || netQRSAmp(V2) >= 0)
        return false;
    if (leadRecords[V1].qrs.s.duration <= points(80) || leadRecords[V2].qrs.s.duration <= points(80))
        return false;
    int withoutQ = 0;
    for (unsigned lead : {I, V5, V6})
        if (leadRecords[lead].qrs.q.duration == 0)
            ++withoutQ;
    int broadR = 0;
    for (unsigned lead : {I, aVL, V5, V6})
        if (leadRecords[lead].qrs.r.duration >= getRDL60())
            ++broadR;
    if (withoutQ < 2 || broadR < 2)
        return false;

    auto rWidth = [&](unsigned lead) {
        return leadRecords[lead].qrs.r.duration + leadRecords[lead].qrs.rPrime.duration;
    };
    bool wideR = false;
    for (unsigned lead : {I, aVL, V6}) {
        if (rWidth(lead) >= getRDL100()) {
            wideR = leadRecords[I].qrs.areaRatio > 0.25f || leadRecords[V6].qrs.areaRatio > 0.25f;
            break;
        }
    }
    const uint32_t averageR = (rWidth(I) + rWidth(V6) + rWidth(aVL)) / 3;
    int fullArea = 0;
    for (unsigned lead : {I, aVL, V6})
        if (leadRecords[lead].qrs.areaRatio >= 0.25f)
            ++fullArea;

    // Without wideR the block is never complete. The width asked for falls as other signs join:
    // above the 160 threshold alone, above 140 with an average R over 83 ms, above 120 with that
    // average and two leads of sufficient area ratio.
    const bool complete = wideR && (qrsDuration > getQRSDurationThres(160) ||
                                    (qrsDuration > getQRSDurationThres(140) && averageR > points(83)) ||
                                    (qrsDuration > getQRSDurationThres(120) && averageR > points(83) && fullArea >= 2));
    addResult(conductionResults, complete ? 2550 : 2540);
    return true;
}

bool CEcgDiag::leftFascicularBlock()
{
    if (findResultExist(conductionResults, 2550) || dominantBeat.qrsDuration > getQRSDurationThres(120))
        return false;

    // A small q followed by a taller R in both leads.
    auto qR = [&](unsigned lead) {
        const tagQRSINFO& qrs = leadRecords[lead].qrs;
        // The q must be deeper than 60 and smaller than the R: a q of -80 with an R of 90 passes,
        // a q of -50 does not.
        return qrs.r.amplitude > std::abs(static_cast<int>(qrs.q.amplitude)) && qrs.q.amplitude < -60;
    };
    const int32_t axis = dominantBeat.qrsAxis;
    bool recorded = false;

    const tagQRSINFO& leadII = leadRecords[II].qrs;
    // The S depth is made positive so that it can be compared with the R and R' heights of lead
    // II; it must exceed both.
    const int deepestSII = std::abs(static_cast<int>(sMin(leadRecords[II])));
    if (axis >= -90 && axis <= -30 && qR(I) && qR(aVL) && deepestSII > leadII.r.amplitude &&
        deepestSII > leadII.rPrime.amplitude) {
        // The axis ranges of the two fascicles do not overlap, -90 to -30 here and above 110 or
        // 120 below, so one call records at most one of them.
        addResult(conductionResults, 2630);
        recorded = true;
    }

    // Posterior fascicle: qR in the inferior leads with a right axis beyond the age's limit, up to
    // 180 degrees (further round is no longer a right axis).
    if (axis > rightAxisLimit(ageYears()) && axis <= 180 && qR(III) && qR(aVF)) {
        addResult(conductionResults, 2730);
        recorded = true;
    }
    return recorded;
}

bool CEcgDiag::intraventricularConductionDelay()
{
    const uint32_t qrsDuration = dominantBeat.qrsDuration;
    // Only the width decides here, and the thresholds themselves count. leftVentricularHypertrophy
    // may later take 2320 out again, but it leaves 2330 in place.
    if (qrsDuration >= getQRSDurationThres(140))
        addResult(conductionResults, 2330);
    else if (qrsDuration >= getQRSDurationThres(130))
        addResult(conductionResults, 2320);
    else
        return false;
    return true;
}
