// CMinnesotaCode: construction and the coding run, code by code in table order.
#include "analysis/MinnesotaCode.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/interpretation/PrematureCounts.h"
#include "analysis/minnesota/LeadView.h"

using namespace brennix::minnesota;

// Builds a new LeadView at each use from the members leadRecords and msPerPoint, so it works only
// inside the class's methods. The index is not checked here; calcCodes makes sure there are enough
// leads.
#define LEAD(index) viewOf(leadRecords[index], msPerPoint)

// Only counts premature beats and intervals; the codes come from calcCodes. An empty beat list
// gives an intervalCount of -1, which appendArrhythmiaCodes has to handle.
CMinnesotaCode::CMinnesotaCode(const tagDOMINANTBEATINFO& dominantBeat_, const std::vector<tagBEATINFO>& beats_,
                               uint32_t msPerPoint_)
    : dominantBeat(dominantBeat_),
      leadRecords(dominantBeat_.leads),
      beats(beats_),
      msPerPoint(msPerPoint_),
      ventricularCount(0),
      supraventricularCount(0),
      otherEctopicCount(0),
      intervalCount(static_cast<int32_t>(beats_.size()) - 1)
{
    const brennix::interpretation::PrematureCounts premature = brennix::interpretation::countPrematureBeats(beats);
    ventricularCount = premature.ventricular;
    supraventricularCount = premature.supraventricular;
    otherEctopicCount = premature.otherEctopic;
}

CMinnesotaCode::~CMinnesotaCode() = default;

int64_t CMinnesotaCode::ms(uint32_t points) const
{
    // Widened before the multiplication, so a large point count does not overflow 32 bits.
    return static_cast<int64_t>(points) * msPerPoint;
}

// A lead's own marks; a mark order that makes no sense gives a negative width, never a huge one.
int64_t CMinnesotaCode::leadQrsWidthMs(unsigned lead) const
{
    const uint32_t* marks = leadRecords[lead].wavePos;
    return (static_cast<int64_t>(marks[WAVEPOS_QRS_OFFSET]) - marks[WAVEPOS_QRS_ONSET]) * msPerPoint;
}

int64_t CMinnesotaCode::leadPRMs(unsigned lead) const
{
    const uint32_t* marks = leadRecords[lead].wavePos;
    // Marks 300 and 390 at 2 ms per point give 180 ms.
    return (static_cast<int64_t>(marks[WAVEPOS_QRS_ONSET]) - marks[WAVEPOS_P_ONSET]) * msPerPoint;
}

// Spread of the RR intervals between consecutive normal beats; the smallest counts as no more
// than 2000 ms. Without such a pair there is no spread.
bool CMinnesotaCode::rrSpreadAbove(int64_t limitMs) const
{
    bool anyPair = false;
    // Starting at 2000 caps the smallest interval: a single pair at 2300 ms already yields a
    // spread of 300, while a single pair at 800 ms yields 0.
    int64_t smallest = 2000;
    int64_t largest = 0;
    for (std::size_t k = 0; k + 1 < beats.size(); ++k) {
        if (beats[k].rhythmClass != 0 || beats[k + 1].rhythmClass != 0)
            continue;
        // The interval is read from the later beat of the pair, and both beats have to be normal,
        // so intervals next to a premature beat do not widen the spread.
        const int64_t rr = ms(beats[k + 1].rrInterval);
        smallest = std::min(smallest, rr);
        largest = std::max(largest, rr);
        anyPair = true;
    }
    return anyPair && largest - smallest > limitMs;
}

void CMinnesotaCode::append(int32_t code)
{
    // Keeps the first position of a code that several rules produce, such as 32. Codes are the
    // Minnesota numbers without hyphens: 7-1-1 is 711.
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
}

void CMinnesotaCode::calcCodes()
{
    // Clearing first lets the run be repeated. With too few leads the list stays empty, which
    // differs from the single code 10 for a full run that found nothing; the steps below index
    // leads without checking.
    codes.clear();
    if (leadRecords.size() < kLeadCount)
        return;

    appendQWaveCodes();
    appendAxisAndVoltageCodes();
    appendSTTCodes();
    appendConductionCodes();
    appendArrhythmiaCodes();
    appendMiscellaneousCodes();
    if (codes.empty())
        codes.push_back(10);
}

void CMinnesotaCode::appendQWaveCodes()
{
    // Codes 123, 127, 128, 132 and 136 are withheld when 711 or 721 applies. 128 and 132 also give
    // way to the high-R codes, and 128 to 73.
    const bool notBundleBlock = !checkCode711() && !checkCode721();
    if (checkCode111()) append(111);
    if (checkCode112()) append(112);
    if (checkCode113()) append(113);
    if (checkCode114()) append(114);
    if (checkCode115()) append(115);
    if (checkCode116()) append(116);
    if (checkCode117()) append(117);
    if (checkCode121()) append(121);
    if (checkCode122()) append(122);
    if (checkCode123() && notBundleBlock) append(123);
    if (checkCode124()) append(124);
    if (checkCode125()) append(125);
    if (checkCode126()) append(126);
    if (checkCode127() && notBundleBlock) append(127);
    if (checkCode128() && !checkCode32() && notBundleBlock && !checkCode73()) append(128);
    if (checkCode131()) append(131);
    if (checkCode132() && notBundleBlock && !checkCode31()) append(132);
    if (checkCode133()) append(133);
    if (checkCode134()) append(134);
    if (checkCode135()) append(135);
    if (checkCode136() && notBundleBlock) append(136);
}

void CMinnesotaCode::appendAxisAndVoltageCodes()
{
    // Despite its name, a true result lets the codes through, here and in the later groups.
    const bool x = exclusionX();
    if (x && !checkCode91()) {
        // The ranges expect an axis written from -90 to 269 and meet without gaps in whole
        // degrees; -30 to 89 gives no code. An axis of 100 gives 23.
        const int32_t axis = dominantBeat.qrsAxis;
        if (axis >= -90 && axis <= -31) append(21);
        if (axis >= 120 && axis <= 210) append(22);
        if (axis >= 90 && axis <= 119) append(23);
        if (axis >= 211 && axis <= 269) append(24);
        bool indeterminate = true;
        for (unsigned lead : {I, II, III})
            indeterminate = indeterminate && std::abs(LEAD(lead).rMax() + LEAD(lead).deepest()) <= 20;
        // Requires near-zero net QRS in all three leads, for example R 400 with a deepest wave of
        // -390. It can stand beside one of the axis codes above.
        if (indeterminate) append(25);
    }

    const bool highR = checkCode31();
    const bool rightHighR = checkCode32();
    if (highR) append(31);
    if (rightHighR) append(32);
    if (x) {
        const LeadView leadI = LEAD(I);
        const int tallestLeftR = std::max(LEAD(V5).rMax(), LEAD(V6).rMax());
        if ((leadI.rMax() >= 1501 && leadI.rMax() <= 1999) || std::abs(LEAD(V1).sMin()) + tallestLeftR > 3500)
            append(33);
        if (highR && rightHighR) append(34);
    }
}

void CMinnesotaCode::appendSTTCodes()
{
    if (!exclusionX())
        return;

    constexpr unsigned kSTLeads[] = {I, II, aVL, aVF, V1, V2, V3, V4, V5, V6};
    // A level ST segment also counts, since equal values pass. The J bands do not overlap, but
    // different leads may fall in different ones, so J at -210 in one lead and -120 in another can
    // give both 411 and 412.
    auto anyDownsloping = [&](int jLow, int jHigh) {
        for (unsigned lead : kSTLeads) {
            const LeadView v = LEAD(lead);
            if (v.j >= jLow && v.j <= jHigh && v.st40 <= v.j && v.st80 <= v.st40)
                return true;
        }
        return false;
    };
    if (anyDownsloping(-32768, -200)) append(411);
    if (anyDownsloping(-199, -100)) append(412);
    if (anyDownsloping(-99, -50)) append(42);

    for (unsigned lead : {I, II, aVL, V2, V3, V4, V5, V6}) {
        const LeadView v = LEAD(lead);
        // J is still near the baseline and the depression develops after it, as in -20, -110,
        // -130.
        if (v.j >= -50 && v.st40 <= -100 && v.st80 <= v.st40) {
            append(43);
            break;
        }
    }
    for (unsigned lead : {I, II, aVL, V1, V2, V3, V4, V5, V6}) {
        const LeadView v = LEAD(lead);
        // The opposite shape: a deep J that rises but is still depressed 80 ms later, as in -150,
        // -90, -60.
        if (v.j <= -100 && v.j < v.st40 && v.st40 <= -50 && v.st40 < v.st80 && v.st80 <= -50) {
            append(44);
            break;
        }
    }

    // Negative T: in aVL only over a sizeable R, in aVF only over a positive QRS.
    auto anyNegativeT = [&](int tLow, int tHigh) {
        auto inRange = [&](const LeadView& v) { return v.tNeg >= tLow && v.tNeg <= tHigh; };
        for (unsigned lead : {I, II, V2, V3, V4, V5, V6})
            if (inRange(LEAD(lead)))
                return true;
        const LeadView avl = LEAD(aVL);
        if (inRange(avl) && avl.rMax() >= 500)
            return true;
        const LeadView avf = LEAD(aVF);
        return inRange(avf) && avf.rMax() + avf.deepest() > 0;
    };
    if (anyNegativeT(-32768, -500)) append(51);
    if (anyNegativeT(-499, -100)) append(52);

    // A lead with a positive T of 100 or more is not flat, even when it also has a shallow
    // negative part.
    auto flatOrShallow = [](const LeadView& v) { return v.tPos < 100 && v.tNeg >= -99 && v.tNeg <= -1; };
    bool code53 = false;
    for (unsigned lead : {I, II, V3, V4, V5, V6})
        code53 = code53 || flatOrShallow(LEAD(lead));
    const LeadView avl = LEAD(aVL);
    code53 = code53 || (flatOrShallow(avl) && avl.rMax() >= 500);
    if (code53) append(53);

    bool code54 = false, code55 = false;
    for (unsigned lead : {I, II, aVL, V3, V4, V5, V6}) {
        const LeadView v = LEAD(lead);
        if (v.rMax() <= 1000 || v.tNeg != 0)
            continue;
        // T is compared with 1/20 and 1/10 of R by multiplying, which avoids integer division. For
        // R = 1200, a T of 60 gives 54, a T of 100 gives 55, and a T of 120 gives neither.
        if (20 * v.tPos <= v.rMax()) code54 = true;
        if (10 * v.tPos < v.rMax() && v.rMax() < 20 * v.tPos) code55 = true;
    }
    if (code54) append(54);
    if (code55) append(55);
}

void CMinnesotaCode::appendConductionCodes()
{
    const int32_t status = dominantBeat.pStatus;
    if (slowAVDissociation()) append(61);
    if (status == 6) append(621);
    if (status == 4) append(622);
    if (status == 5) append(623);
    if (status == 1) {
        bool longPR = false, shortPR = false;
        // One lead is enough for either code, so leads that disagree, such as 230 and 110 ms,
        // yield both 63 and 65. From 120 to 219 ms there is none.
        for (unsigned lead : {I, II, III, aVL, aVF}) {
            const int64_t pr = leadPRMs(lead);
            longPR = longPR || pr >= 220;
            shortPR = shortPR || pr < 120;
        }
        if (longPR) append(63);
        if (shortPR) append(65);
    }

    const bool code721 = checkCode721();
    if (checkCode711()) append(711);
    if (code721) append(721);
    if (checkCode73()) append(73);
    if (checkCode74()) {
        append(74);
        // 74 brings 32 with it; append drops the repeat if the voltage codes already added it.
        append(32);
    }
    if (!code721) {
        for (unsigned lead : {V1, V2}) {
            const LeadView v = LEAD(lead);
            if (v.r < v.rPrime) {
                append(75);
                break;
            }
        }
    }
    auto incomplete = [&](unsigned lead) {
        const int64_t width = leadQrsWidthMs(lead);
        return width >= 100 && width <= 119;
    };
    if (incomplete(I) && incomplete(aVL) && (incomplete(V5) || incomplete(V6)) && !anyQWaveCode())
        append(76);
    const LeadView leadI = LEAD(I);
    const bool leftAnterior = leadI.absQ() > 250 && leadI.qMs < 30 && dominantBeat.qrsAxis < -45;
    if (leftAnterior) append(77);
    // 78 is added to 77 and 721, not put in their place.
    if (leftAnterior && code721) append(78);
}

void CMinnesotaCode::appendArrhythmiaCodes()
{
    const int32_t n = intervalCount;
    const int32_t supraventricular = supraventricularCount + otherEctopicCount;
    const int32_t ventricular = ventricularCount;
    // Without an interval (a re-measured averaged beat has no beat list, and then n is -1) there
    // is no rhythm to judge, and n < 10 x count would hold without a single premature beat.
    const bool hasIntervals = n >= 1;
    // The test means more than one premature beat per ten intervals. With n = 50, six of one kind
    // give 811 or 812, five do not; three of each give 813, because only their sum of six passes.
    if (hasIntervals && n < 10 * supraventricular) append(811);
    if (hasIntervals && n < 10 * ventricular) append(812);
    if (hasIntervals && 10 * supraventricular <= n && 10 * ventricular <= n &&
        n < 10 * (supraventricular + ventricular))
        append(813);

    const int32_t status = dominantBeat.pStatus;
    if (status == 2) append(831);
    if (status == 3) append(832);

    const int32_t pAxis = dominantBeat.pAxis;
    const uint32_t rate = dominantBeat.heartRate;
    const bool sinusAxis = pAxis >= -30 && pAxis <= 120;
    if (isAbnormalPAxisNarrowQrs()) append(841);
    if (status == 1 && sinusAxis && rate >= 100) append(87);
    if (status == 1 && sinusAxis && rate <= 50) append(88);
    // Covers the rarer premature beats that 811 and 812 leave out, so one kind never gets both.
    // They can still accompany 813.
    if (hasIntervals && supraventricular > 0 && 10 * supraventricular <= n) append(8911);
    if (hasIntervals && ventricular > 0 && 10 * ventricular <= n) append(8912);
    if (status == 1 && sinusAxis && rrSpreadAbove(240)) append(892);
    // With an abnormal P axis the rate limits are strict: exactly 100 or 50 codes only under a
    // sinus axis.
    if (status == 1 && !sinusAxis && rate > 100) append(897);
    if (status == 1 && !sinusAxis && rate < 50) append(898);
}

void CMinnesotaCode::appendMiscellaneousCodes()
{
    const bool x = exclusionX();
    const bool e = exclusionE();
    if (x && !checkRbbbWithLeftAxis()) {
        // J must exceed its limit and the ST segment must stay less than 50 below J: J 220 with
        // 180 and 171 passes, with 170 it fails.
        auto elevated = [](const LeadView& v, int jLimit) {
            return v.j > jLimit && v.st40 - v.j > -50 && v.st80 - v.j > -50;
        };
        for (unsigned lead : {I, II, III, aVL, aVF, V6}) {
            if (elevated(LEAD(lead), 100)) {
                append(921);
                break;
            }
        }
        for (unsigned lead : {V1, V2, V3, V4, V5}) {
            // V5 uses the lower limit of the limb leads and V6; V1 to V4 need more than 200.
            if (elevated(LEAD(lead), lead == V5 ? 100 : 200)) {
                append(922);
                break;
            }
        }
    }
    if (checkCode91()) append(91);

    const int32_t status = dominantBeat.pStatus;
    if (status == 1 && e) {
        if (LEAD(II).pPos > 250 || LEAD(III).pPos > 250 || LEAD(aVF).pPos > 250) append(931);
        // Widened before subtracting, so reversed P marks give a negative duration that fails the
        // test, not a huge one.
        const int64_t pDuration = (static_cast<int64_t>(dominantBeat.pOffset) - dominantBeat.pOnset) * msPerPoint;
        if (pDuration > 120) append(932);
    }
    if (x && e) {
        for (unsigned lead = 0; lead < kLeadCount; ++lead) {
            // aVR is left out of the tall T search.
            if (lead != aVR && LEAD(lead).tPos > 1200) {
                append(95);
                break;
            }
        }
    }

    const LeadView leadI = LEAD(I);
    const LeadView v6 = LEAD(V6);
    // All conditions must hold together: both axes at 91 or more, a PR of at least 111 ms, a Q or
    // a small R in lead I, and in V6 an R no larger than S over a mainly negative P, for example R
    // 300, S -400, P -40.
    if (e && dominantBeat.qrsAxis >= 91 && status == 1 && dominantBeat.pAxis >= 91 &&
        ms(dominantBeat.prInterval) >= 111 && (leadI.qMs != 0 || leadI.r <= 150) && v6.r <= 500 &&
        v6.r <= std::abs(v6.s) && v6.pPos <= 20 && v6.pNeg <= -20)
        append(97);
}
