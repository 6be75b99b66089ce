// CEcgDiag: myocardial infarction by region (anterior, septal, lateral, inferior). Each region
// test gives an age of the infarct from the ST elevation (time 0 acute ... 2 old) and a level of
// certainty from the Q waves; the rule turns them into the region's code.
#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// Both samples must lie strictly above the limit, so one high sample, or a value equal to the
// limit, does not count as elevation.
bool stElevated(const tagDMLEADINFO& lead, int limit)
{
    return lead.st40 > limit && lead.st60 > limit;
}

}  // namespace

// The four regions are tested independently, so one record can collect several infarction codes.
// The tests read codes from the conduction, hypertrophy and miscellaneous lists, so those rules
// must have run before.
void CEcgDiag::myocardialInfarction()
{
    const bool child = ageYears() <= 15;
    // Region 1 with level 2 and time 0 gives 3000 + 100 + 30 + 1 = 3131. The second form of region
    // 6 with level 1 and time 2 gives 30000 + 6000 + 200 + 30 + 2 = 36232. For a child, level,
    // time and form are dropped: region 6 gives 36131.
    auto record = [&](int region, _MI_TIME time, _MI_LEVEL level, bool secondForm) {
        int32_t code;
        if (child)
            code = 30000 + region * 1000 + 131;
        else if (secondForm)
            code = 30000 + region * 1000 + (level + 1) * 100 + (time + 1) * 10 + 2;
        else
            code = 3000 + region * 100 + (level + 1) * 10 + (time + 1);
        addResult(infarctionResults, code);
    };

    // These are shared by the four calls. A test may change time and still return false, so the
    // pair is valid only right after a test has returned true.
    _MI_TIME time = MI_TIME_2;
    _MI_LEVEL level = MI_LEVEL_0;
    if (myocardialInfarctionAnterior(time, level))
        record(1, time, level, false);
    if (myocardialInfarctionSeptal(time, level))
        record(4, time, level, false);
    if (myocardialInfarctionLateral(time, level))
        record(5, time, level, false);
    bool secondForm = false;
    if (myocardialInfarctionInferior(time, level, secondForm))
        record(6, time, level, secondForm);
}

// Adds no code itself, which lets the ST-T rules call it again just to ask whether the region is
// infarcted.
bool CEcgDiag::myocardialInfarctionAnterior(_MI_TIME& time, _MI_LEVEL& level)
{
    if (findResultExist(conductionResults, 2550))
        return false;
    const tagDMLEADINFO& v3 = leadRecords[V3];
    const tagDMLEADINFO& v4 = leadRecords[V4];
    // The stricter pair of limits is tried first. With V3 at 320 and V4 at 180 in both samples, V4
    // misses 200, but 250 and 150 are met, so the time is MI_TIME_1.
    if (stElevated(v3, 300) && stElevated(v4, 200))
        time = MI_TIME_0;
    else if (stElevated(v3, 250) && stElevated(v4, 150))
        time = MI_TIME_1;
    else
        time = MI_TIME_2;

    const bool lvh = anyHypertrophy({5234, 5233});
    const bool lowChestVoltage = findResultExist(miscResults, 8102) || findResultExist(miscResults, 8100);
    const bool qV3orV5 = QDuration(V3, 30) || QDuration(V5, 30);

    // Level 2 is tried before level 1, through V3 or through V4 as the leading lead. Hypertrophy
    // closes the V3 route at both levels, low voltage only at level 2. In the last branch an R
    // below 100 in V4 is enough without any Q, and ST elevation lifts level 0 to level 2, so 3111
    // and 3112 cannot arise.
    if (!lvh && !lowChestVoltage && QDuration(V4, 30) && QDuration(V3, 40))
        level = MI_LEVEL_2;
    else if (qV3orV5 && QDuration(V4, 40))
        level = MI_LEVEL_2;
    else if (!lvh && QDuration(V4, 30) && QDuration(V3, 35))
        level = MI_LEVEL_1;
    else if (qV3orV5 && QDuration(V4, 35))
        level = MI_LEVEL_1;
    else if ((QDuration(V3, 30) && QDuration(V4, 30)) || (QDuration(V4, 30) && QDuration(V5, 30)) ||
             v4.qrs.r.amplitude < 100)
        level = time == MI_TIME_2 ? MI_LEVEL_0 : MI_LEVEL_2;
    else
        return false;
    return true;
}

bool CEcgDiag::myocardialInfarctionSeptal(_MI_TIME& time, _MI_LEVEL& level)
{
    if (findResultExist(conductionResults, 2550))
        return false;
    const tagDMLEADINFO& v1 = leadRecords[V1];
    const tagDMLEADINFO& v2 = leadRecords[V2];
    const tagDMLEADINFO& v3 = leadRecords[V3];
    // V2 must be elevated together with a neighbour on either side; V1 and V3 without V2 leave the
    // time at MI_TIME_2.
    if (stElevated(v2, 300) && (stElevated(v1, 300) || stElevated(v3, 300)))
        time = MI_TIME_0;
    else if (stElevated(v2, 250) && (stElevated(v1, 250) || stElevated(v3, 250)))
        time = MI_TIME_1;
    else
        time = MI_TIME_2;

    // A Q in V1 or V3 only opens the grading; the level itself comes from V2, tried from the
    // longest limit down.
    if (!anyHypertrophy({5234, 5233}) && (QDuration(V1, 30) || QDuration(V3, 30))) {
        if (QDuration(V2, 40)) {
            level = MI_LEVEL_2;
            return true;
        }
        if (QDuration(V2, 35)) {
            level = MI_LEVEL_1;
            return true;
        }
        if (QDuration(V2, 30)) {
            level = MI_LEVEL_0;
            return true;
        }
    }
    // Also reached when the grading above found nothing. With one of these conduction codes the
    // shorter limit of 20 in V2 is enough, but only for level 0.
    if (anyConduction({2450, 24501}) && QDuration(V2, 20)) {
        level = MI_LEVEL_0;
        return true;
    }
    return false;
}

bool CEcgDiag::myocardialInfarctionLateral(_MI_TIME& time, _MI_LEVEL& level)
{
    constexpr unsigned kLateral[] = {V5, V6, I, aVL};
    auto allElevated = [&](int limit) {
        for (unsigned lead : kLateral)
            if (!stElevated(leadRecords[lead], limit))
                return false;
        return true;
    };
    if (allElevated(200))
        time = MI_TIME_0;
    else if (allElevated(150))
        time = MI_TIME_1;
    else
        time = MI_TIME_2;

    // aVL counts here as one of the two required leads, although it is left out of the grading
    // below.
    int withQ = 0;
    for (unsigned lead : kLateral)
        if (QDuration(lead, 30))
            ++withQ;
    if (withQ < 2)
        return false;

    // Any two of the four leads include at least one of I, V5 and V6, so the lowest level below
    // always has a Q of 30 behind it. Level 1 is raised only at time 1 and level 0 only at time 0,
    // so 3522 and 3511 cannot arise.
    auto anyQ = [&](uint32_t ms) { return QDuration(I, ms) || QDuration(V5, ms) || QDuration(V6, ms); };
    if (anyQ(40))
        level = MI_LEVEL_2;
    else if (anyQ(35))
        level = time == MI_TIME_1 ? MI_LEVEL_2 : MI_LEVEL_1;
    else
        level = time == MI_TIME_0 ? MI_LEVEL_2 : MI_LEVEL_0;
    return true;
}

bool CEcgDiag::myocardialInfarctionInferior(_MI_TIME& time, _MI_LEVEL& level, bool& secondForm)
{
    // Cleared before any return, so a caller never sees the form of an earlier call.
    secondForm = false;
    const tagDMLEADINFO& aVFRecord = leadRecords[aVF];
    auto elevated = [&](int limit) {
        return stElevated(aVFRecord, limit) &&
               (stElevated(leadRecords[II], limit) || stElevated(leadRecords[III], limit));
    };
    if (elevated(200))
        time = MI_TIME_0;
    else if (elevated(150))
        time = MI_TIME_1;
    else
        time = MI_TIME_2;

    // aVF is required and must meet the same limit as its partner. If aVF meets 40 but II and III
    // only 35, the 35 step decides.
    auto pairing = [&](uint32_t ms) {
        return QDuration(aVF, ms) && (QDuration(II, ms) || QDuration(III, ms));
    };
    if (!pairing(30))
        return false;
    if (pairing(40))
        level = MI_LEVEL_2;
    else if (pairing(35))
        level = time == MI_TIME_1 ? MI_LEVEL_2 : MI_LEVEL_1;
    else
        level = time == MI_TIME_0 ? MI_LEVEL_2 : MI_LEVEL_0;

    // Second form: tall, broad R in V1 and V2 without Q (a true posterior extension).
    if (!anyConduction({2450, 24501}) && !anyHypertrophy({5134, 5130})) {
        const tagQRSINFO& v1 = leadRecords[V1].qrs;
        const tagQRSINFO& v2 = leadRecords[V2].qrs;
        if (v1.q.duration == 0 && v2.q.duration == 0) {
            const bool broad40 = v1.r.duration >= points(40) && v2.r.duration >= points(40);
            // The shorter R limit also asks for a positive net QRS in both leads, which the 40
            // limit does not. The form changes only the code, not whether an infarction is found.
            const bool broad30 = v1.r.duration >= points(30) && v2.r.duration >= points(30) &&
                                 netQRSAmp(V1) > 0 && netQRSAmp(V2) > 0;
            secondForm = broad40 || broad30;
        }
    }
    return true;
}
