// CEcgDiag: the ST-T group: pericarditis, subendocardial injury and ischemia, T-wave
// abnormality and non-specific ST elevation.
#include <cstdlib>

#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// The lead lists for injury and ischemia differ on purpose of the tests that use them: V2 and the
// septal pair appear only for injury, and III only for ischemia.
constexpr unsigned kAnteriorInjury[] = {V2, V3, V4, V5};
constexpr unsigned kSeptalInjury[] = {V1, V2};
constexpr unsigned kLateralInjury[] = {I, aVL, V5, V6};
constexpr unsigned kInferiorInjury[] = {II, aVF};

constexpr unsigned kAnteriorIschemia[] = {V3, V4, V5};
constexpr unsigned kLateralIschemia[] = {I, aVL, V5, V6};
constexpr unsigned kInferiorIschemia[] = {II, III, aVF};

// Takes the length from the array type, so a count passed along with a list stays right when leads
// are added or removed.
template <std::size_t N>
constexpr unsigned countOf(const unsigned (&)[N])
{
    return N;
}

}  // namespace

bool CEcgDiag::pericarditis()
{
    if (anyConduction({2450, 24501, 2550, 2330}) || anyHypertrophy({5234, 5233}) || hasInfarction())
        return false;

    // Compares the J point with the positive T of the same lead; equality counts. Four of these
    // five leads must qualify.
    int jAboveT = 0;
    for (unsigned lead : {I, II, V4, V5, V6})
        if (leadRecords[lead].jAmplitude >= leadRecords[lead].tPosAmplitude)
            ++jAboveT;
    // J point and mid-ST must both exceed 85 in the same lead, in at least five of these eight
    // leads, so the elevation has to be widespread.
    int elevated = 0;
    for (unsigned lead : {I, II, aVF, V2, V3, V4, V5, V6})
        if (leadRecords[lead].jAmplitude > 85 && leadRecords[lead].stMid > 85)
            ++elevated;
    // Depression below -100 in one lead is enough to reject the finding. aVR is exempt because it
    // views the heart from the opposite side and normally mirrors the other leads.
    for (unsigned lead = 0; lead < kLeadCount; ++lead) {
        if (lead == aVR)
            continue;
        if (leadRecords[lead].jAmplitude < -100 || leadRecords[lead].stMid < -100)
            return false;
    }
    if (jAboveT < 4 || elevated < 5)
        return false;
    addResult(stResults, 40304);
    return true;
}

bool CEcgDiag::subendocardialInjurySTLimit(const unsigned* leads, unsigned count) const
{
    int elevated = 0;
    for (unsigned i = 0; i < count; ++i) {
        const tagDMLEADINFO& record = leadRecords[leads[i]];
        // A mostly negative QRS needs more elevation: a J point of 180 counts in a lead with a net
        // amplitude of 300, but not in one with -300. Leads with a prominent T are not counted at
        // all.
        const int limit = netQRSAmp(leads[i]) < 0 ? 200 : 150;
        if (record.jAmplitude > limit && !record.tProminent)
            ++elevated;
    }
    return elevated >= 2;
}

// Measures the J point against the size of the QRS, so a larger divisor is the easier test. With a
// total QRS of 1200, a J point of 250 passes divisor 6 (limit 200) but not divisor 4 (limit 300).
bool CEcgDiag::subendocardialInjuryQRSAmp(const unsigned* leads, unsigned count, int divisor) const
{
    int elevated = 0;
    for (unsigned i = 0; i < count; ++i)
        if (leadRecords[leads[i]].jAmplitude > totalQRSAmp(leads[i]) / divisor)
            ++elevated;
    return elevated >= 2;
}

bool CEcgDiag::subendocardialInjury()
{
    if (anyConduction({2330, 2450, 24501, 2550}))
        return false;

    _MI_TIME time = MI_TIME_2;
    _MI_LEVEL level = MI_LEVEL_0;
    bool secondForm = false;
    bool recorded = false;
    // A region is reported only without an infarction there, and only if the fixed limits and the
    // QRS-relative limit are each met in two leads, not necessarily the same two. Passing divisor
    // 4 as well raises the code by one, for example 4136 to 4137.
    auto region = [&](bool infarct, const unsigned* leads, unsigned count, int32_t baseCode) {
        if (infarct || !subendocardialInjurySTLimit(leads, count) || !subendocardialInjuryQRSAmp(leads, count, 6))
            return;
        addResult(stResults, subendocardialInjuryQRSAmp(leads, count, 4) ? baseCode + 1 : baseCode);
        recorded = true;
    };

    // Left ventricular hypertrophy explains ST elevation in the right chest leads.
    if (!leftVentricularHypertrophy()) {
        region(myocardialInfarctionAnterior(time, level), kAnteriorInjury, countOf(kAnteriorInjury), 4136);
        region(myocardialInfarctionSeptal(time, level), kSeptalInjury, countOf(kSeptalInjury), 4436);
    }
    // The infarction test runs while the arguments are evaluated, before region is entered. It
    // only supplies the exclusion; the time, level and form it writes are not used.
    region(myocardialInfarctionLateral(time, level), kLateralInjury, countOf(kLateralInjury), 4536);
    region(myocardialInfarctionInferior(time, level, secondForm), kInferiorInjury, countOf(kInferiorInjury), 4636);
    return recorded;
}

// Returns 0 for fewer than two inverted leads, 1 for two or more, and 2 if one of them is deep. T
// waves of -400 and -600 give 2, two of -400 give 1, and a single -600 gives 0.
int32_t CEcgDiag::subendocardialIschemiaFind(const unsigned* leads, unsigned count) const
{
    int inverted = 0;
    bool deep = false;
    for (unsigned i = 0; i < count; ++i) {
        const tagDMLEADINFO& record = leadRecords[leads[i]];
        // With a small R an inverted T in aVL can be normal, so the lead is passed over for both
        // the count and the depth.
        if (leads[i] == aVL && record.qrs.r.amplitude < 500)
            continue;
        if (record.tNegAmplitude < -350)
            ++inverted;
        if (record.tNegAmplitude < -500)
            deep = true;
    }
    if (inverted < 2)
        return 0;
    return deep ? 2 : 1;
}

bool CEcgDiag::subendocardialIschemia()
{
    if (anyHypertrophy({5234, 5233, 5134, 5130}) || findResultExist(conductionResults, 2550))
        return false;

    _MI_TIME time = MI_TIME_2;
    _MI_LEVEL level = MI_LEVEL_0;
    bool secondForm = false;
    bool recorded = false;
    // An infarction suppresses only its own region; the others are still examined. Depth 2 adds
    // one to the code, for example 4164 to 4165.
    auto region = [&](bool infarct, const unsigned* leads, unsigned count, int32_t levelOneCode) {
        if (infarct)
            return;
        const int32_t found = subendocardialIschemiaFind(leads, count);
        if (found == 0)
            return;
        addResult(stResults, found == 2 ? levelOneCode + 1 : levelOneCode);
        recorded = true;
    };
    region(myocardialInfarctionAnterior(time, level), kAnteriorIschemia, countOf(kAnteriorIschemia), 4164);
    region(myocardialInfarctionLateral(time, level), kLateralIschemia, countOf(kLateralIschemia), 4564);
    region(myocardialInfarctionInferior(time, level, secondForm), kInferiorIschemia, countOf(kInferiorIschemia), 4664);
    return recorded;
}

bool CEcgDiag::TWaveAbnormality()
{
    if (anyConduction({2330, 2450, 24501, 2550}) || hasInfarction() ||
        anyHypertrophy({5134, 5130, 5234, 5233}))
        return false;

    bool found = false;

    // Flat T in at least two leads with a sizeable QRS.
    int flat = 0;
    // Only the positive part of the T wave is tested, so a lead without one counts as flat too.
    // The R limit keeps out leads whose T is small merely because the QRS is small.
    for (unsigned lead : {I, II, aVL, aVF, V3, V4, V5, V6})
        if (leadRecords[lead].tPosAmplitude < 100 && rMax(leadRecords[lead]) > 500)
            ++flat;
    if (flat >= 2) {
        int depressed = 0;
        for (unsigned lead = 0; lead < kLeadCount; ++lead) {
            const int16_t st40 = leadRecords[lead].st40;
            // The sign is turned round for aVR, where ST depression of the other leads shows as
            // elevation. Two such leads change the statement from 4068 to 4048.
            if (lead == aVR ? st40 > 100 : st40 < -100)
                ++depressed;
        }
        addResult(stResults, depressed >= 2 ? 4048 : 4068);
        found = true;
    }

    // Tall T in at least three leads, one of them very tall.
    if (dominantBeat.qtcInterval < points(450)) {
        int tall = 0;
        bool veryTall = false;
        for (unsigned lead : {I, II, V1, V2, V3, V4, V5, V6}) {
            const tagDMLEADINFO& record = leadRecords[lead];
            // The T must also exceed half the R: with an R of 2400 the limit is 1200, so a T of
            // 1100 does not count and one of 1300 does.
            if (record.tPosAmplitude > 1000 && record.tPosAmplitude > rMax(record) / 2) {
                ++tall;
                if (record.tPosAmplitude > 1500)
                    veryTall = true;
            }
        }
        if (tall >= 3 && veryTall) {
            addResult(stResults, 4050);
            found = true;
        }
    }
    // Flat and tall T waves are judged separately, so both codes can be added. Either one keeps
    // runDiag from trying the non-specific ST elevation.
    return found;
}

bool CEcgDiag::noSpecificSTElevation()
{
    if (anyConduction({2450, 24501, 2550, 2330}) || anyHypertrophy({5234, 5233}) || hasInfarction())
        return false;
    int elevated = 0;
    for (unsigned lead : {I, II, III, aVF, V3, V4, V5, V6}) {
        const tagDMLEADINFO& record = leadRecords[lead];
        // The elevation must hold at the J point, the middle and the end of the ST segment of the
        // same lead, with a positive T after it, and two leads must show it.
        if (record.jAmplitude > 200 && record.stMid > 200 && record.stEnd > 200 && record.tPosAmplitude > 0)
            ++elevated;
    }
    if (elevated < 2)
        return false;
    addResult(stResults, 4038);
    return true;
}
