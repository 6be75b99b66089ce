// Conduction statements: pre-excitation, short PR, first-degree AV block, bundle-branch and
// fascicular blocks, intraventricular conduction delay.
#include <gtest/gtest.h>

#include "InterpretationCases.h"

namespace interpretation_test {

namespace {
using B = RecordBuilder;

// Marks the first leads by index, because the cases differ in how many leads carry a delta wave,
// not in which ones. The count sets how long the PR may be: with a V1 area of 300, two leads give
// 2216 at 110 ms but not at 140, three still do at 140, and five do even at 200.
void deltaWaves(B& b, int leads)
{
    for (int lead = 0; lead < leads; ++lead)
        b.delta(static_cast<unsigned>(lead));
}

// Complete right bundle-branch block: wide QRS, positive V1 area, broad S in two lateral leads.
void completeRightBlock(B& b)
{
    // The cases call this first and then change one value, so a later setting for the same lead
    // has to replace the earlier one. Setting the V1 area back to 0 leaves only the 130 ms QRS,
    // and 2450 gives way to the plain delay code 2320.
    b.qrsMs(130).area(V1, 500).s(I, -300, 40).s(V6, -300, 40);
}

// Right ventricular conduction delay: rSR' in V1.
void rsrPrimeV1(B& b)
{
    b.r(V1, 300, 40).rPrime(V1, 400, 30);
}

// Left bundle-branch block base pattern: broad negative V1 and V2, no septal q, broad R.
void leftBlockBase(B& b, uint32_t qrsMs)
{
    // The S in V1 lasts 90 ms because 80 ms is already too short for a left block. The R waves
    // stay at 60 ms, so the base alone gives the incomplete code 2540 at 130 ms; cases that expect
    // 2550 must lengthen the R waves and set an area afterwards. At 104 ms the same shape gives
    // nothing.
    b.qrsMs(qrsMs).s(V1, -1000, 90).s(V2, -1400, 90).q(I, 0).q(V5, 0).r(I, 800, 60).r(V6, 1200, 60);
}
}  // namespace

// Most limits are held by a pair of neighbouring values, so moving a limit by one 2 ms step breaks
// a row. An adult PR of 110 ms gives 2210 and 112 does not. At age 3 the limit shrinks by the
// factor 45/60 to 84 ms, so 82 is short and 84 is not. Rows with pre-excitation expect no 1100
// beside it.
std::vector<StatementCase> conductionCases()
{
    // The P axis rows fix an open gap: at a PR of 110 ms the code 2210 is present at -60 and -120
    // and absent at -61 and -119. Both edges need their own row, since the rule accepts axes on
    // either side of the gap.
    return {
        {"PreExcitationWithPositiveV1", [](B& b) { deltaWaves(b, 2); b.prMs(110).area(V1, 300); }, {9140, 2216}},
        {"PreExcitationWithNegativeV1", [](B& b) { deltaWaves(b, 2); b.prMs(110).area(V1, -300); }, {9140, 2217}},
        {"PreExcitationWithBalancedV1AndShortPR", [](B& b) { deltaWaves(b, 2); b.prMs(110); }, {9140, 2218}},
        {"NoPreExcitationWithBalancedV1AndPR140",
         [](B& b) { deltaWaves(b, 3); b.prMs(140); }, {9110, 1100}},
        {"OneDeltaWaveIsNoPreExcitation", [](B& b) { deltaWaves(b, 1); b.prMs(110).area(V1, 300); },
         {9120, 1100, 2210}},
        {"ThreeDeltaWavesAllowPRUpTo140", [](B& b) { deltaWaves(b, 3); b.prMs(140).area(V1, 300); }, {9140, 2216}},
        {"TwoDeltaWavesNeedPRUpTo120", [](B& b) { deltaWaves(b, 2); b.prMs(140).area(V1, 300); }, {9110, 1100}},
        {"FiveDeltaWavesWhateverThePR", [](B& b) { deltaWaves(b, 5); b.prMs(200).area(V1, 300); }, {9140, 2216}},
        {"PreExcitationNeedsConstantP", [](B& b) { deltaWaves(b, 5); b.pStatus(0).area(V1, 300); }, {9110, 1100}},

        {"ShortPR", [](B& b) { b.prMs(110); }, {9120, 1100, 2210}},
        {"NoShortPRAt112ms", [](B& b) { b.prMs(112); }, {9110, 1100}},
        {"ShortPRLimitOfAThreeYearOldIs82ms", [](B& b) { b.age(3).prMs(82); }, {9120, 1100, 2210}},
        {"NoShortPRAt84msForAThreeYearOld", [](B& b) { b.age(3).prMs(84); }, {9110, 1100}},
        {"ShortPRWithPAxisMinus60", [](B& b) { b.prMs(110).pAxis(-60); }, {9140, 1220, 2210}},
        {"NoShortPRWithPAxisMinus61", [](B& b) { b.prMs(110).pAxis(-61); }, {9140, 1300}},
        {"NoShortPRWithPAxisMinus119", [](B& b) { b.prMs(110).pAxis(-119); }, {9140, 1300}},
        {"ShortPRWithPAxisMinus120", [](B& b) { b.prMs(110).pAxis(-120); }, {9140, 1300, 2210}},

        {"FirstDegreeAVBlock", [](B& b) { b.prMs(220); }, {9140, 1100, 2231}},
        {"NoFirstDegreeAVBlockAt218ms", [](B& b) { b.prMs(218); }, {9110, 1100}},
        {"FirstDegreeAVBlockWithPAxisMinus60", [](B& b) { b.prMs(220).pAxis(-60); }, {9140, 1220, 2231}},
        {"NoFirstDegreeAVBlockWithPAxisMinus61", [](B& b) { b.prMs(220).pAxis(-61); }, {9110, 1100}},
        {"FirstDegreeAVBlockStopsQTcStatement", [](B& b) { b.prMs(220).qtcMs(482); }, {9140, 1100, 2231}},

        {"CompleteRightBundleBranchBlock", completeRightBlock, {9140, 1100, 2450}},
        {"RightBlockNeedsPositiveV1Area", [](B& b) { completeRightBlock(b); b.area(V1, 0); }, {9130, 1100, 2320}},
        {"RightBlockWithTallRAndRightAxis",
         [](B& b) { completeRightBlock(b); b.r(V1, 1600).qrsAxis(111); }, {9140, 1100, 24501, 7100}},
        {"RightBlockWithTallRAndAxis110IsPlain",
         [](B& b) { completeRightBlock(b); b.r(V1, 1600).qrsAxis(110); }, {9140, 1100, 2450, 7102}},
        {"RightBlockInAChildNeedsAxisAbove120",
         [](B& b) { completeRightBlock(b); b.age(14).r(V1, 1600).qrsAxis(115); }, {9140, 1100, 2450, 7100}},
        {"RightBlockSecondPatternWithBroadRInV1",
         [](B& b) {
             // A QRS of 110 ms is too narrow for the first pattern's rows, so the block must be
             // found through 62 ms waves in V1, I, V5 and V6.
             b.qrsMs(110).area(V1, 500).r(V1, 300, 62).s(I, -300, 62).s(V5, -300, 62).s(V6, -300, 62);
         },
         {9140, 1100, 2450}},
        {"RightBlockSecondPatternNeedsRInV1Above60ms",
         [](B& b) {
             // Differs from the row before only in the R of V1, 60 ms instead of 62. That one step
             // loses the whole statement, which shows that the limit itself does not count.
             b.qrsMs(110).area(V1, 500).r(V1, 300, 60).s(I, -300, 62).s(V5, -300, 62).s(V6, -300, 62);
         },
         {9110, 1100}},
        {"IncompleteRightBlock",
         [](B& b) { rsrPrimeV1(b); b.qrsMs(100).s(I, -300, 40).s(V6, -300, 40); }, {9130, 1100, 2440}},
        {"RightConductionDelayWithNarrowQRS", [](B& b) { rsrPrimeV1(b); b.qrsMs(90); }, {9130, 1100, 2420}},
        {"RightConductionDelayFoundInV2", [](B& b) { b.r(V2, 600, 40).rPrime(V2, 400, 30); }, {9130, 1100, 2420}},
        {"NoRightConductionDelayWithShortRPrime",
         [](B& b) { b.r(V1, 300, 40).rPrime(V1, 400, 20); }, {9110, 1100}},
        {"NoRightConductionDelayWhenRPrimeNearJ",
         [](B& b) { rsrPrimeV1(b); b.j(V1, 300); }, {9110, 1100}},

        {"IncompleteLeftBundleBranchBlock", [](B& b) { leftBlockBase(b, 130); }, {9140, 1100, 2540}},
        {"LeftBlockNeedsSInV1Above80ms",
         [](B& b) { leftBlockBase(b, 130); b.s(V1, -1000, 80); }, {9130, 1100, 2320}},
        {"LeftBlockNeedsQRSAboveScaled105ms", [](B& b) { leftBlockBase(b, 104); }, {9110, 1100}},
        {"CompleteLeftBlockAbove160ms",
         [](B& b) { leftBlockBase(b, 170); b.r(I, 800, 100).area(I, 100, 0.3f); }, {9140, 1100, 2550}},
        {"LeftBlockAt160msWithoutBroadRIsIncomplete",
         [](B& b) { leftBlockBase(b, 160); b.r(I, 800, 100).area(I, 100, 0.3f); }, {9140, 1100, 2540}},
        {"CompleteLeftBlockAbove140msWithBroadAverageR",
         [](B& b) { leftBlockBase(b, 150); b.r(I, 800, 100).r(V6, 1200, 100).r(aVL, 300, 60).area(V6, 100, 0.3f); },
         {9140, 1100, 2550}},
        {"CompleteLeftBlockAbove120msWithTwoFullAreas",
         [](B& b) {
             // At 130 ms the width alone gives only the incomplete form. The next line must follow
             // this call, because it replaces the 60 ms R waves set here.
             leftBlockBase(b, 130);
             b.r(I, 800, 100).r(V6, 1200, 100).r(aVL, 300, 60).area(I, 100, 0.25f).area(V6, 100, 0.3f);
         },
         {9140, 1100, 2550}},
        {"LeftBlockWideRCheckNeedsAreaRatioAboveQuarter",
         [](B& b) { leftBlockBase(b, 170); b.r(I, 800, 100).area(I, 100, 0.25f); }, {9140, 1100, 2540}},

        {"LeftAnteriorFascicularBlock",
         [](B& b) { b.qrsAxis(-45).q(I, -100).q(aVL, -100).s(II, -1100); }, {9140, 1100, 2630, 7200}},
        {"NoFascicularBlockWithShallowQInAVL",
         [](B& b) { b.qrsAxis(-45).q(I, -100).q(aVL, -60).s(II, -1100); }, {9130, 1100, 7200}},
        {"NoFascicularBlockAtAxisMinus29",
         [](B& b) { b.qrsAxis(-29).q(I, -100).q(aVL, -100).s(II, -1100); }, {9110, 1100}},
        {"LeftPosteriorFascicularBlock",
         [](B& b) { b.qrsAxis(115).q(III, -100).q(aVF, -100); }, {9140, 1100, 2730, 7100}},
        {"NoPosteriorFascicularBlockAtAxis110", [](B& b) { b.qrsAxis(110).q(III, -100).q(aVF, -100); },
         {9110, 1100, 7102}},
        {"NoPosteriorFascicularBlockAt115ForAChild",
         [](B& b) { b.age(14).qrsAxis(115).q(III, -100).q(aVF, -100); }, {9130, 1100, 7100}},

        {"IntraventricularConductionDelayFrom140ms", [](B& b) { b.qrsMs(140); }, {9140, 1100, 2330}},
        {"ConductionDelayFrom130ms", [](B& b) { b.qrsMs(130); }, {9130, 1100, 2320}},
        {"NoConductionDelayAt128ms", [](B& b) { b.qrsMs(128); }, {9110, 1100}},
        {"ConductionDelayOfATenYearOldFrom110ms", [](B& b) { b.age(10).qrsMs(110); }, {9130, 1100, 2320}},
    };
}

}  // namespace interpretation_test

namespace {
using namespace interpretation_test;
// GoogleTest ties tests to their value lists by suite, so a class of its own keeps these rows out
// of the other tables' tests.
class ConductionStatements : public StatementTable {};
TEST_P(ConductionStatements, ProduceExactlyTheExpectedStatements)
{
    // Compares the complete lists as text, so an extra code, a missing one or a different order
    // fails, and the message shows both lists in readable form.
    EXPECT_EQ(codesText(runCase(GetParam())), codesText(GetParam().expected));
}
// The rows are created when the tests are registered, before any SetUp, so the table must not
// depend on the settings; the build functions run later, inside runCase. Case names must be unique
// within the table and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConductionStatements, ::testing::ValuesIn(conductionCases()), CaseName());
}  // namespace
