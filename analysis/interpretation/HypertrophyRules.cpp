// CEcgDiag: right and left ventricular hypertrophy.
#include <algorithm>
#include <cstdlib>

#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// Left ventricular hypertrophy voltage limits by gender (row) and age (column).
constexpr int16_t kLVHRV5[2][6] = {{3500, 3500, 3500, 3000, 3000, 3000}, {3500, 3500, 3750, 3750, 3750, 3750}};
constexpr int16_t kLVHSV1[2][6] = {{2500, 2750, 3000, 3000, 3000, 3000}, {2500, 2750, 3000, 3750, 3750, 3750}};
// The rows and columns must keep the same meaning in all three tables, because getValueByAgeGender
// picks the limit from each of them.
constexpr int16_t kLVHSum[2][6] = {{6000, 6000, 5300, 4800, 4500, 4500}, {6000, 6000, 6000, 6000, 6000, 5550}};

}  // namespace

bool CEcgDiag::rightVentricularHypertrophy()
{
    // Needs the bundle-branch results, so the conduction rules must have run: with a complete
    // block recorded, no right hypertrophy is looked for.
    if (anyConduction({2450, 24501, 2550}))
        return false;
    if (dominantBeat.qrsDuration > points(140) || netQRSAmp(V1) < 0 || rMax(leadRecords[V1]) < 1000 ||
        rMax(leadRecords[aVR]) < 500)
        return false;

    // A patient of exactly 16 is scored by the younger rule. Both scores share the limit of 4,
    // although they are built from different signs.
    const int32_t score = ageYears() > 16 ? RVHAgeOver16() : RVHAgeUnder16();
    if (score < 4)
        return false;

    // Right ventricular strain: one and the same ST-T sign in all of V1, V2 and V3.
    auto inRightChest = [&](auto sign) {
        // The same sign has to hold in all three leads. A low stMid in V1 and V2 with a low stEnd
        // in V3 is not strain.
        return sign(leadRecords[V1]) && sign(leadRecords[V2]) && sign(leadRecords[V3]);
    };
    const bool strain =
        inRightChest([](const tagDMLEADINFO& l) { return l.jAmplitude > l.stMid && l.stMid > l.stEnd; }) ||
        inRightChest([](const tagDMLEADINFO& l) { return l.stMid < -100; }) ||
        inRightChest([](const tagDMLEADINFO& l) { return l.stEnd < -100; }) ||
        inRightChest([](const tagDMLEADINFO& l) { return l.tPosAmplitude < -100 || l.tNegAmplitude < -100; });

    // Strain with a QRS under 120 ms takes precedence over the score. A wider QRS falls back to
    // the score, where 4 and 5 give 5120 and 6 or more gives 5130.
    if (strain && dominantBeat.qrsDuration < points(120))
        addResult(hypertrophyResults, 5134);
    else
        addResult(hypertrophyResults, score >= 6 ? 5130 : 5120);
    return true;
}

int32_t CEcgDiag::RVHAgeOver16()
{
    const tagQRSINFO& leadI = leadRecords[I].qrs;
    // The first three tests are conditions rather than points: failing one gives 0, whatever the
    // other signs show, and the two pattern rules further down are then not called.
    if (!(leadI.q.amplitude <= -250 || leadI.s.amplitude <= -250))
        return 0;
    const int32_t axis = dominantBeat.qrsAxis;
    if (axis < 60)
        return 0;
    if (qsMin(leadRecords[V1]) < -1000)
        return 0;

    const tagQRSINFO& v1 = leadRecords[V1].qrs;
    const int16_t netV1 = netQRSAmp(V1), netV5 = netQRSAmp(V5), netV6 = netQRSAmp(V6);
    int32_t score = 0;
    if (v1.r.amplitude > 500 || v1.rPrime.amplitude > 500) ++score;
    if (netV1 > 0) ++score;
    // The steps add up: a net V1 of 600 earns two points, and an axis of 112 earns three through
    // the limits 90, 100 and 110.
    if (netV1 > 500) ++score;
    if (netV5 < 0 || netV6 < 0) ++score;
    if (netV5 < -500 || netV6 < -500) ++score;
    if (axis >= 90) ++score;
    if (axis >= 100) ++score;
    if (axis >= 110) ++score;
    // Both patterns record their own statements, so both are always evaluated.
    if (rightAtrialEnlargement()) ++score;
    if (S1_S2_S3Pattern()) ++score;
    if (ageYears() > 30) ++score;
    if (indeterminateAxis()) ++score;
    return score;
}

int32_t CEcgDiag::RVHAgeUnder16()
{
    const tagQRSINFO& v1 = leadRecords[V1].qrs;
    const tagQRSINFO& v5 = leadRecords[V5].qrs;
    const tagQRSINFO& v6 = leadRecords[V6].qrs;
    int32_t score = 0;
    if (v1.q.amplitude < -40 && v1.r.amplitude > 700 && v1.s.amplitude > -500) score += 3;
    if (v1.r.amplitude > getRV1()) score += 3;
    if (v6.s.amplitude < -getSV6()) score += 3;
    if (v1.s.amplitude > -500 && v1.rPrime.amplitude > 1000) score += 2;
    // S values are negative, so each difference adds two heights. V1 with R 900 and V5 with S -600
    // give 1500; V5 with R 800 and V1 with S -500 give 1300, so the right side outweighs the left
    // and earns two points.
    if (diff16(v1.r.amplitude, v5.s.amplitude) > diff16(v5.r.amplitude, v1.s.amplitude)) score += 2;
    if (rightAxisDev() || moderateRightAxisDev()) {
        score += 1;
        // Counts only together with a right axis, and relies on rightBundleBranchBlock having
        // recorded 2440 before.
        if (findResultExist(conductionResults, 2440))
            score += 1;
    }
    return score;
}

bool CEcgDiag::leftVentricularHypertrophy()
{
    // A complete left block rules this out, so leftBundleBranchBlock has to run first. The
    // incomplete form, 2540, does not stop it and may be removed below.
    if (findResultExist(conductionResults, 2550))
        return false;
    const bool adult = ageYears() > 16;
    // Amplitude steps that earn one more point, d for a single wave and e for the sum. Younger
    // patients need larger steps.
    const int d = adult ? 200 : 300;
    const int e = adult ? 300 : 450;

    int score = 0;
    const int rAVL = rMax(leadRecords[aVL]);
    // Passing a limit earns 2 points at once, plus one for each full step: an R of 1201 gives 2,
    // and 1450 gives 250 / 100 + 2 = 4.
    if (rAVL > 1200)
        score = (rAVL - 1200) / 100 + 2;

    const int16_t sV1 = static_cast<int16_t>(std::abs(static_cast<int>(sMin(leadRecords[V1]))));
    const int sV1Limit = getValueByAgeGender(kLVHSV1);
    // For an adult with a limit of 3000, an S of 3450 adds 450 / 200 + 2 = 4 points to those
    // already earned in aVL.
    if (sV1 > sV1Limit)
        score += (sV1 - sV1Limit) / d + 2;

    const int rV5 = rMax(leadRecords[V5]);
    const int rV5Limit = getValueByAgeGender(kLVHRV5);
    if (rV5 > rV5Limit)
        score += (rV5 - rV5Limit) / d + 2;

    // The sum uses the taller R of V5 and V6, while the single-lead test above looks at V5 alone.
    const int16_t rLeft = std::max(rMax(leadRecords[V5]), rMax(leadRecords[V6]));
    const int sum = sum16(rLeft, sV1);
    const int sumLimit = getValueByAgeGender(kLVHSum);
    if (sum > sumLimit)
        score += (sum - sumLimit) / e + 2;

    // Since every exceeded limit is worth at least 2, one of the four is enough to go on.
    if (score < 2)
        return false;

    // Left ventricular strain; atrial fibrillation makes the ST-T unreadable for it.
    bool strain = false;
    if (!atrialFibrillation()) {
        // The T wave in V1 must be more than 200 above that in V6: with 300 in V6, V1 has to
        // exceed 500.
        strain = leadRecords[V1].tPosAmplitude > sum16(leadRecords[V6].tPosAmplitude, 200);
        for (unsigned lead : {I, aVL, V4, V5, V6}) {
            const tagDMLEADINFO& record = leadRecords[lead];
            // A single left-sided lead is enough, with the ST falling from J to an end below -50
            // and an R under 1100 in that same lead.
            if (record.jAmplitude > record.stEnd && record.stEnd < -50 && record.qrs.r.amplitude < 1100)
                strain = true;
        }
    }

    if (strain) {
        addResult(hypertrophyResults, 5234);
        // The hypertrophy statement replaces the incomplete left block and the milder conduction
        // delay, so both codes are withdrawn.
        removeResult(conductionResults, 2540);
        removeResult(conductionResults, 2320);
    } else if (score >= 5) {
        // Strain comes before the score, and the atrial rule is called only when both have failed,
        // so from here it records its own code only in that case.
        addResult(hypertrophyResults, 5233);
    } else if (leftAtrialEnlargement()) {
        addResult(hypertrophyResults, 5220);
        removeResult(conductionResults, 2540);
        removeResult(conductionResults, 2320);
    } else {
        // Only scores from 2 to 4 get this far: 2 gives 5211, 3 and 4 give 5222.
        addResult(hypertrophyResults, score < 3 ? 5211 : 5222);
    }
    return true;
}
