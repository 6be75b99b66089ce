// CEcgDiag: the rhythm group (sinus, atrial, junctional, supraventricular rhythm, atrial
// fibrillation and flutter, premature complexes) and second- and third-degree AV block.
#include <algorithm>

#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// P axis < -30, short PR and, in both II and III, a purely negative P: the atria are
// activated from below.
bool junctionalPattern(const tagDOMINANTBEATINFO& beat, uint32_t prLimitPoints)
{
    // The axis limit is exclusive and the PR limit inclusive: an axis of -30 fails, a PR equal to
    // the limit passes.
    if (!(beat.pAxis < -30 && beat.prInterval <= prLimitPoints))
        return false;
    for (unsigned lead : {II, III}) {
        const tagDMLEADINFO& record = beat.leads[lead];
        if (!(record.pPos.amplitude == 0 && record.pNeg.amplitude < -30))
            return false;
    }
    return true;
}

// The rhythm statement by rate: 1120 above the age's tachycardia limit, 1130 below the bradycardia
// limit, 1100 between.
int32_t rateStatement(uint32_t rate, uint32_t tachyLimit, uint32_t bradyLimit)
{
    // Both limits are exclusive, so a rate equal to either one gives 1100.
    if (rate > tachyLimit)
        return 1120;
    if (rate < bradyLimit)
        return 1130;
    return 1100;
}

}  // namespace

// The first rhythm test that returns true has already added its code and ends the chain, so the
// order of the tests decides which rhythm is reported. Premature complexes are added afterwards,
// with a choice that depends on the rhythm found.
void CEcgDiag::arrhythmia()
{
    if (atrialFlutter()) {
        supraventricularPrematureComplex();
        ectopicPrematureComplex();
    } else if (atrialFibrillation()) {
        // Ventricular beats are already expressed in the fibrillation code, for example 12103
        // instead of 1210, so they get no statement of their own.
        ectopicPrematureComplex();
    } else if (AVBlockTwoDegree()) {
        ventricularPrematureComplex();
        ectopicPrematureComplex();
    } else if (sinusRhythm() || atrialRhythm() || junctionalRhythm() || supraventricularRhythm()) {
        // Sinus rhythm comes first and the supraventricular test last, because the latter looks
        // only at the QRS width and would claim narrow beats that belong to the others.
        supraventricularPrematureComplex();
        ventricularPrematureComplex();
        ectopicPrematureComplex();
    } else {
        supraventricularPrematureComplex();
        ventricularPrematureComplex();
        ectopicPrematureComplex();
        // A NaN ratio fails the comparison and counts as irregular.
        addResult(rhythmResults, rrIrregularity < 0.125f ? 1901 : 1902);
    }
}

bool CEcgDiag::atrialFlutter()
{
    const uint32_t rate = dominantBeat.heartRate;
    // A regular rate from 140 to 155, both ends included, is reported as flutter even though the P
    // status is 0 and not 3. Children under two are left out of this route.
    if (rate >= 140 && rate <= 155 && rrIrregularity < 0.125f && ageYears() >= 2 &&
        dominantBeat.pStatus == 0) {
        addResult(rhythmResults, 12505);
        return true;
    }
    if (dominantBeat.pStatus == 3) {
        addResult(rhythmResults, ventricularCount > 0 ? 12503 : 1250);
        return true;
    }
    return false;
}

bool CEcgDiag::atrialFibrillation()
{
    if (dominantBeat.pStatus != 2)
        return false;
    const bool ventricular = ventricularCount > 0;
    const uint32_t rate = dominantBeat.heartRate;
    if (rate > tachyLimit)
        addResult(rhythmResults, ventricular ? 12108 : 12101);
    else if (rate < bradyLimit)
        addResult(rhythmResults, ventricular ? 12109 : 12102);
    else
        addResult(rhythmResults, ventricular ? 12103 : 1210);
    return true;
}

bool CEcgDiag::sinusRhythm()
{
    // An axis from -30 to 120, ends included, is accepted. Other axes are left to the atrial and
    // junctional tests that follow.
    if (dominantBeat.pStatus != 1 || dominantBeat.pAxis < -30 || dominantBeat.pAxis > 120)
        return false;

    // Spread of the RR intervals between consecutive normal beats, around the average RR.
    uint32_t rrMin = ecgData.avrRRInterval;
    // Both extremes start at the average, so rrMax cannot fall below rrMin and the unsigned
    // difference cannot wrap. Without any pair of normal beats the spread is 0.
    uint32_t rrMax = ecgData.avrRRInterval;
    for (std::size_t i = 1; i < beatList.size(); ++i) {
        // Both beats must be normal, since a premature beat distorts the interval before it and
        // the one after it.
        if (beatList[i].rhythmClass == 0 && beatList[i - 1].rhythmClass == 0) {
            rrMin = std::min(rrMin, beatList[i].rrInterval);
            rrMax = std::max(rrMax, beatList[i].rrInterval);
        }
    }
    const uint32_t spread = rrMax - rrMin;

    // Irregularity takes precedence over rate: a sinus rhythm reported as 1103 or 1102 gets no
    // tachycardia or bradycardia statement. A NaN ratio fails this test and leaves the decision to
    // the spread.
    if (rrIrregularity > 0.4f)
        addResult(rhythmResults, 1103);
    else if (spread > points(240))
        addResult(rhythmResults, 1102);
    else
        addResult(rhythmResults, rateStatement(dominantBeat.heartRate, tachyLimit, bradyLimit));
    return true;
}

bool CEcgDiag::atrialRhythm()
{
    // The junctional pattern is refused here because this test runs before junctionalRhythm and
    // would otherwise take its beats.
    if (dominantBeat.pStatus != 1 || junctionalPattern(dominantBeat, points(120)))
        return false;
    const int32_t axis = dominantBeat.pAxis;
    // The range -60 to -31 adjoins the sinus range. An axis from -120 to -61 is left to
    // junctionalRhythm: at -90 a PR of 130 ms is reported there, while 160 ms falls through to the
    // supraventricular test.
    if (axis < -120 || axis > 120 || (axis >= -60 && axis <= -31)) {
        addResult(rhythmResults, dominantBeat.heartRate < 70 ? 1200 : 1220);
        return true;
    }
    return false;
}

bool CEcgDiag::junctionalRhythm()
{
    if (dominantBeat.pStatus != 1)
        return false;
    const int32_t axis = dominantBeat.pAxis;
    const bool lowAtrialAxis = axis >= -120 && axis <= -61 && dominantBeat.prInterval <= points(140);
    if (!junctionalPattern(dominantBeat, points(120)) && !lowAtrialAxis)
        return false;
    addResult(rhythmResults, dominantBeat.heartRate <= 70 ? 1300 : 1320);
    return true;
}

bool CEcgDiag::supraventricularRhythm()
{
    // No P wave is examined. The codes are those sinusRhythm uses for rate, but 1102 and 1103 are
    // not given here.
    if (dominantBeat.qrsDuration > getQRSDurationThres(120))
        return false;
    addResult(rhythmResults, rateStatement(dominantBeat.heartRate, tachyLimit, bradyLimit));
    return true;
}

bool CEcgDiag::ventricularRhythm()
{
    return false;
}

bool CEcgDiag::supraventricularPrematureComplex()
{
    return prematureComplex(1, supraventricularCount, 1470);
}

bool CEcgDiag::ventricularPrematureComplex()
{
    return prematureComplex(2, ventricularCount, 1570);
}

bool CEcgDiag::ectopicPrematureComplex()
{
    return prematureComplex(3, otherEctopicCount, 1970);
}

// Codes from the base: +0 single, +4 frequent, +5 bigeminy, +6 trigeminy, +7 couplet, +8 run.
bool CEcgDiag::prematureComplex(int32_t beatClass, int32_t count, int32_t baseCode)
{
    const int32_t single = baseCode, frequent = baseCode + 4, bigeminy = baseCode + 5,
                  trigeminy = baseCode + 6, couplet = baseCode + 7, run = baseCode + 8;
    // The count selects between the short cases and the pattern search, while the patterns
    // themselves are looked for in the whole beat list.
    if (count <= 0)
        return false;
    const std::size_t beats = beatList.size();
    auto isClass = [&](std::size_t i) { return beatList[i].rhythmClass == beatClass; };
    auto isNormal = [&](std::size_t i) { return beatList[i].rhythmClass == 0; };

    if (count == 1) {
        addResult(rhythmResults, single);
        return true;
    }
    // Two beats give one statement: next to each other they are a couplet, for class 2 code 1577,
    // otherwise they are reported like a single one, 1570.
    if (count == 2) {
        bool adjacent = false;
        for (std::size_t i = 1; i < beats && !adjacent; ++i)
            adjacent = isClass(i) && isClass(i - 1);
        addResult(rhythmResults, adjacent ? couplet : single);
        return true;
    }

    // Repeating patterns: N c (bigeminy) or N N c (trigeminy), three times in a row.
    auto findPattern = [&](std::size_t normalsBefore) {
        // For bigeminy the period is 2 and the window 6 beats, N c N c N c; for trigeminy it is 3
        // and 9, with the premature beat where k % 3 is 2. The bound on start keeps the window
        // inside the list, so a list shorter than the window gives no match.
        const std::size_t period = normalsBefore + 1;
        const std::size_t length = 3 * period;
        for (std::size_t start = 0; start + length <= beats; ++start) {
            bool match = true;
            for (std::size_t k = 0; k < length && match; ++k)
                match = (k % period == normalsBefore) ? isClass(start + k) : isNormal(start + k);
            if (match)
                return true;
        }
        return false;
    };
    const bool foundBigeminy = findPattern(1);
    const bool foundTrigeminy = findPattern(2);

    bool foundCouplet = false;
    bool foundRun = false;
    for (std::size_t i = 0; i < beats;) {
        if (!isClass(i)) {
            ++i;
            continue;
        }
        // Each unbroken stretch is measured to its end and then skipped as a whole, so four beats
        // in a row count as a run and not also as couplets.
        std::size_t end = i;
        while (end < beats && isClass(end))
            ++end;
        const std::size_t length = end - i;
        if (length == 2)
            foundCouplet = true;
        else if (length >= 4)
            foundRun = true;
        i = end;
    }

    // The patterns do not exclude each other, so a record may receive several of these codes. The
    // frequent code is added only if none was found.
    if (foundBigeminy) addResult(rhythmResults, bigeminy);
    if (foundTrigeminy) addResult(rhythmResults, trigeminy);
    if (foundCouplet) addResult(rhythmResults, couplet);
    if (foundRun) addResult(rhythmResults, run);
    if (!foundBigeminy && !foundTrigeminy && !foundCouplet && !foundRun)
        addResult(rhythmResults, frequent);
    return true;
}

bool CEcgDiag::AVBlockTwoDegree()
{
    // Reached only after flutter and fibrillation have been ruled out. The code goes to the
    // conduction list, so the base rhythm gets no statement. The codes do not follow the order of
    // the status: 4 gives 2234 but 5 gives 2232.
    switch (dominantBeat.pStatus) {
    case 4: addResult(conductionResults, 2234); return true;
    case 5: addResult(conductionResults, 2232); return true;
    case 6: addResult(conductionResults, 2233); return true;
    case 7: addResult(conductionResults, 2235); return true;
    default: return false;
    }
}
