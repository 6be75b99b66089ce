// Ventricular hypertrophy and atrial enlargement statements.
#include <gtest/gtest.h>

#include "InterpretationCases.h"

namespace interpretation_test {

namespace {
using B = RecordBuilder;

// Tall R in V1 and aVR with a deep S in I: the prerequisites and a score of 4 at age 50.
void rightHypertrophy(B& b)
{
    // The score also depends on the age: setting it to 30 lowers the score to 3 and nothing is
    // reported. The R in aVR is a prerequisite, not just points, since 490 instead of 600 removes
    // the statement. An axis of 100 raises the score to 6 and the code from 5120 to 5130.
    b.r(V1, 1200).s(V1, -200).r(aVR, 600).s(I, -300);
}

// Adds only the ST depression, so it must be combined with the pattern above to have something to
// qualify. It turns 5120 into 5134, but at a QRS of 120 ms it is ignored and 5120 returns.
void rightStrain(B& b)
{
    b.each({V1, V2, V3}, [](B& x, unsigned l) { x.stMidEnd(l, -150, -50); });
}
}  // namespace

// The R in aVL climbs through the left-sided scores: 1200 gives nothing, 1250 gives 5211, 1300
// gives 5222 and 1500 gives 5233. Rows that test strain or exclusion start from 1250, the value
// with the lowest code, so that a change of code comes from the added finding.
std::vector<StatementCase> hypertrophyCases()
{
    // The two rows on atrial code order differ only in the R of aVR. With 600 the right-sided
    // scoring runs and 6120 comes before 6220; without it the atrial rules alone give 6220 before
    // 6120. The order within an expected list is therefore part of the check.
    return {
        {"RightVentricularHypertrophy", rightHypertrophy, {9130, 1100, 5120}},
        {"NoRightHypertrophyWithScore3", [](B& b) { rightHypertrophy(b); b.age(30); }, {9110, 1100}},
        {"NoRightHypertrophyWithSmallRInAVR", [](B& b) { rightHypertrophy(b); b.r(aVR, 490); }, {9110, 1100}},
        {"RightHypertrophyWithScore6", [](B& b) { rightHypertrophy(b); b.qrsAxis(100); }, {9140, 1100, 5130, 7102}},
        {"RightHypertrophyWithStrain", [](B& b) { rightHypertrophy(b); rightStrain(b); }, {9140, 1100, 5134}},
        {"RightStrainNeedsQRSBelow120ms",
         [](B& b) { rightHypertrophy(b); rightStrain(b); b.qrsMs(120); }, {9130, 1100, 5120}},
        {"RightHypertrophyExcludedByRightBundleBranchBlock",
         [](B& b) { rightHypertrophy(b); b.qrsMs(130).area(V1, 500).s(I, -300, 40).s(V6, -300, 40); },
         {9140, 1100, 2450}},
        {"RightHypertrophyOfAChild", [](B& b) { b.age(10).r(V1, 1700).s(V1, -200).r(aVR, 600); },
         {9130, 1100, 5120}},
        {"RightHypertrophyOfAChildWithRightAxis",
         [](B& b) { b.age(10).r(V1, 1700).s(V1, -200).r(aVR, 600).qrsAxis(103); }, {9140, 1100, 5130, 7102}},
        {"RightAtrialCodeOfTheScoringPrecedesTheLeftOne",
         [](B& b) { b.age(25).r(V1, 1000).s(V1, -600).r(aVR, 600).s(I, -300).pPos(II, 260).pNeg(V1, -110, 80); },
         {9140, 1100, 6120, 6220}},
        {"AtrialCodesInRuleOrderWithoutTheScoring",
         [](B& b) { b.age(25).r(V1, 1000).s(V1, -600).s(I, -300).pPos(II, 260).pNeg(V1, -110, 80); },
         {9140, 1100, 6220, 6120}},

        {"LeftVentricularHypertrophyScore2", [](B& b) { b.r(aVL, 1250); }, {9130, 1100, 5211}},
        {"NoLeftHypertrophyWithRInAVLOf1200", [](B& b) { b.r(aVL, 1200); }, {9110, 1100}},
        {"LeftVentricularHypertrophyScore3", [](B& b) { b.r(aVL, 1300); }, {9130, 1100, 5222}},
        {"LeftVentricularHypertrophyScore5", [](B& b) { b.r(aVL, 1500); }, {9140, 1100, 5233}},
        {"LeftHypertrophyWithStrainByTallTInV1", [](B& b) { b.r(aVL, 1250).t(V1, 600); }, {9140, 1100, 5234}},
        {"NoLeftStrainWithTInV1Of500", [](B& b) { b.r(aVL, 1250).t(V1, 500); }, {9130, 1100, 5211}},
        {"LeftHypertrophyWithStrainByLateralST",
         [](B& b) { b.r(aVL, 1250).stMidEnd(I, -30, -60); }, {9140, 1100, 5234}},
        {"LeftHypertrophyWithLeftAtrialEnlargement",
         [](B& b) { b.r(aVL, 1250).pNeg(V1, -160, 80); }, {9140, 1100, 5220, 6230}},
        {"LeftStrainRemovesConductionDelay",
         [](B& b) { b.qrsMs(130).r(aVL, 1250).t(V1, 600); }, {9140, 1100, 5234}},
        {"LeftStrainRemovesIncompleteLeftBlock",
         [](B& b) {
             // The incomplete left block shape at 130 ms, which gives 2540 when nothing else is
             // present.
             b.qrsMs(130).s(V1, -1000, 90).s(V2, -1400, 90).q(I, 0).q(V5, 0).r(I, 800, 60).r(V6, 1200, 60);
             // The T of 600 in V1 lies above the 500 that is still no strain, so the hypertrophy
             // becomes 5234 and the block's 2540 must vanish from the list.
             b.r(aVL, 1250).t(V1, 600);
         },
         {9140, 1100, 5234}},
        {"CompleteLeftBlockExcludesLeftHypertrophy",
         [](B& b) {
             b.qrsMs(170).s(V1, -1000, 90).s(V2, -1400, 90).q(I, 0).q(V5, 0).r(I, 800, 100).r(V6, 1200, 60);
             b.area(I, 100, 0.3f).r(aVL, 1250);
         },
         {9140, 1100, 2550}},
        {"AtrialFibrillationHidesLeftStrain",
         [](B& b) { b.pStatus(2).r(aVL, 1250).t(V1, 600); }, {9140, 1210, 5211}},
        {"LeftHypertrophyBySumOfRV5AndSV1", [](B& b) { b.r(V5, 3000).s(V1, -2600); }, {9130, 1100, 5211}},
        {"NoLeftHypertrophyAtTheSumLimit", [](B& b) { b.r(V5, 3000).s(V1, -2550); }, {9110, 1100}},
        {"LeftHypertrophyBySV1", [](B& b) { b.s(V1, -3800); }, {9130, 1100, 5211}},
        {"LeftHypertrophyByRV5", [](B& b) { b.r(V5, 3800); }, {9130, 1100, 5211}},
        {"WomenHaveALowerRV5Limit", [](B& b) { b.gender(0).r(V5, 3100); }, {9130, 1100, 5211}},
        {"MenHaveAHigherRV5Limit", [](B& b) { b.r(V5, 3100); }, {9110, 1100}},
    };
}

// On the left side depth comes first: -160 for 80 ms gives 6230, 74 ms lowers it to 6220, and -100
// gives nothing even when it lasts 100 ms. On the right side 310 gives 6130, 260 gives 6120 and
// 250 nothing.
std::vector<StatementCase> atrialCases()
{
    // In the last row the judgement 9140 comes from the rate code 1120 and not from the P wave,
    // which is as tall as in the 6130 row.
    return {
        {"LeftAtrialEnlargementDeepAndBroad", [](B& b) { b.pNeg(V1, -160, 80); }, {9140, 1100, 6230}},
        {"LeftAtrialEnlargementInV2", [](B& b) { b.pNeg(V2, -160, 80); }, {9140, 1100, 6230}},
        {"LeftAtrialEnlargementWithSmallerArea", [](B& b) { b.pNeg(V1, -160, 74); }, {9140, 1100, 6220}},
        {"NoLeftAtrialEnlargementAtMinus100", [](B& b) { b.pNeg(V1, -100, 100); }, {9110, 1100}},
        {"NoLeftAtrialEnlargementWithoutConstantP",
         [](B& b) { b.pStatus(0).pNeg(V1, -160, 80); }, {9110, 1100}},
        {"RightAtrialEnlargementTall", [](B& b) { b.pPos(II, 310); }, {9140, 1100, 6130}},
        {"RightAtrialEnlargement", [](B& b) { b.pPos(aVF, 260); }, {9140, 1100, 6120}},
        {"NoRightAtrialEnlargementAt250", [](B& b) { b.pPos(V2, 250); }, {9110, 1100}},
        {"NoRightAtrialEnlargementFrom120bpm", [](B& b) { b.pPos(II, 310).heartRate(120); }, {9140, 1120}},
    };
}

}  // namespace interpretation_test

namespace {
using namespace interpretation_test;
// One suite serves both tables, so the single test body below runs the rows of each.
class HypertrophyAndAtrialStatements : public StatementTable {};
TEST_P(HypertrophyAndAtrialStatements, ProduceExactlyTheExpectedStatements)
{
    EXPECT_EQ(codesText(runCase(GetParam())), codesText(GetParam().expected));
}
// The first argument becomes a prefix of the test names, which keeps this table's rows apart from
// the atrial ones although both belong to one suite.
INSTANTIATE_TEST_SUITE_P(Hypertrophy, HypertrophyAndAtrialStatements, ::testing::ValuesIn(hypertrophyCases()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Atrial, HypertrophyAndAtrialStatements, ::testing::ValuesIn(atrialCases()), CaseName());
}  // namespace
