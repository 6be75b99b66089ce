// Infarction statements by region, level and age, and the ST-T group: pericarditis,
// subendocardial injury and ischemia, T-wave abnormality, non-specific ST elevation.
#include <gtest/gtest.h>

#include <array>

#include "InterpretationCases.h"

namespace interpretation_test {

namespace {
using B = RecordBuilder;

// The order matters: addRegion casts its loop counter to this type and uses the same number to
// pick the name and the grid row. The values therefore run opposite to the infarction level, with
// Strong as 0.
enum Strength { Strong, Medium, Weak };  // Q waves of infarction level 2, 1, 0

// Strong and Medium differ only in the Q of V3, 40 against 36 ms. V4 stays at 30 ms and -600,
// since 28 ms or a depth of -400 there is no infarction at all.
void anteriorQ(B& b, Strength strength)
{
    // The weak form has no Q wave; an R of only 90 in V4 is enough for 3113. Returning here keeps
    // the Q waves out of the record.
    if (strength == Weak) {
        b.r(V4, 90);
        return;
    }
    b.q(V4, -600, 30).q(V3, -600, strength == Strong ? 40 : 36);
}
// Time 0 is the highest ST elevation and time 1 a lower one, 50 less in each lead. Time 2 matches
// neither test and leaves the ST segment as the builder made it.
void anteriorST(B& b, int time)
{
    if (time == 0) b.st4060(V3, 310, 310).st4060(V4, 210, 210);
    if (time == 1) b.st4060(V3, 260, 260).st4060(V4, 160, 160);
}

// Only the width in V2 carries the strength, at 40, 36 or 30 ms; V1 has the same Q in all three.
void septalQ(B& b, Strength strength)
{
    b.q(V1, -400, 30).q(V2, -600, strength == Strong ? 40 : strength == Medium ? 36 : 30);
}
void septalST(B& b, int time)
{
    // Time 2 also computes 260 here, but the test on the next line keeps it from being applied.
    const int level = time == 0 ? 310 : 260;
    if (time < 2) b.st4060(V1, level, level).st4060(V2, level, level);
}

// The strength lies in the width of the Q in I, while V6 adds a constant second lead of 30 ms.
void lateralQ(B& b, Strength strength)
{
    b.q(I, -300, strength == Strong ? 40 : strength == Medium ? 36 : 30).q(V6, -400, 30);
}
// Raises all four lateral leads alike, to 210 or 160, and does nothing for time 2.
void lateralST(B& b, int time)
{
    const int level = time == 0 ? 210 : 160;
    if (time < 2)
        b.each({I, aVL, V5, V6}, [level](B& x, unsigned l) { x.st4060(l, level, level); });
}

// V1 without the broad R of a posterior extension.
void inferiorQ(B& b, Strength strength)
{
    // Both inferior leads get the same width, so neither of them can raise or lower the level on
    // its own.
    const uint32_t ms = strength == Strong ? 40 : strength == Medium ? 36 : 30;
    // The R in V1 is set to 30 ms on purpose: at 40 ms the same Q waves are reported with the
    // second form's codes.
    b.q(II, -400, ms).q(aVF, -300, ms).r(V1, 300, 30);
}
// Only II and aVF are raised, the two leads that inferiorQ gives a Q wave.
void inferiorST(B& b, int time)
{
    const int level = time == 0 ? 210 : 160;
    if (time < 2) b.st4060(II, level, level).st4060(aVF, level, level);
}

using Pattern = void (*)(B&, Strength);
using Elevation = void (*)(B&, int);
using CodeGrid = std::array<std::array<int32_t, 3>, 3>;  // [strength][time]

// Adds nine cases, one for each pairing of Q strength and ST time. For example, region "Anterior"
// with strength 2 and time 1 becomes AnteriorWeakQTime1 and expects 9140, 1100 and codes[2][1],
// which is 3132. The optional extra step lets a region be repeated with one more finding.
void addRegion(std::vector<StatementCase>& cases, const std::string& region, Pattern q, Elevation st,
               const CodeGrid& codes, const std::function<void(B&)>& extra = {})
{
    // Must stay in the order of Strength, because the counter below indexes this list and the enum
    // alike.
    const char* strengthNames[] = {"StrongQ", "MediumQ", "WeakQ"};
    for (int strength = 0; strength < 3; ++strength) {
        for (int time = 0; time < 3; ++time) {
            // The build function captures by value, since it runs long after this function has
            // returned and its counters and parameters are gone.
            cases.push_back({region + strengthNames[strength] + "Time" + std::to_string(time),
                             [=](B& b) {
                                 q(b, static_cast<Strength>(strength));
                                 st(b, time);
                                 // Runs last so that it can replace what the pattern set, such as
                                 // the R width in V1. The check is needed because calling an empty
                                 // std::function throws.
                                 if (extra) extra(b);
                             },
                             {9140, 1100, codes[strength][time]}});
        }
    }
}
}  // namespace

// The grids are written out code by code because the level is not simply the Q strength: ST
// elevation can raise it, and by a different amount in each region. The names of the generated and
// the single cases share one suite and must not collide.
std::vector<StatementCase> infarctionCases()
{
    std::vector<StatementCase> cases;
    // With ST elevation the weak row expects the same codes as the strong one, 3131 and 3132;
    // without it the level falls back to 3113.
    addRegion(cases, "Anterior", anteriorQ, anteriorST, {{{3131, 3132, 3133}, {3121, 3122, 3123}, {3131, 3132, 3113}}});
    // The septal grid is the regular one: each row keeps its own level at all three times, so 3411
    // stays weak even with the highest ST.
    addRegion(cases, "Septal", septalQ, septalST, {{{3431, 3432, 3433}, {3421, 3422, 3423}, {3411, 3412, 3413}}});
    // Elevation at time 0 lifts the weak Q to the strong code 3531, but the medium Q keeps 3521.
    // At time 1 it is the medium Q that reaches 3532, while the weak one stays at 3512.
    addRegion(cases, "Lateral", lateralQ, lateralST, {{{3531, 3532, 3533}, {3521, 3532, 3523}, {3531, 3512, 3513}}});
    addRegion(cases, "Inferior", inferiorQ, inferiorST, {{{3631, 3632, 3633}, {3621, 3632, 3623}, {3631, 3612, 3613}}});
    // Same Q waves and ST levels as the inferior grid; only the R in V1 is widened to 40 ms. Each
    // expected code is the one from that grid with a 2 appended, such as 3632 and 36322.
    addRegion(cases, "InferiorSecondForm", inferiorQ, inferiorST,
              {{{36312, 36322, 36332}, {36212, 36322, 36232}, {36312, 36122, 36132}}},
              [](B& b) { b.r(V1, 300, 40); });

    // Single cases for what the grids leave fixed: age, order of regions and the effect of other
    // findings. Below 16 a region has one code whatever the Q strength, so the same strong
    // anterior Q gives 31131 at 15 and 3133 at 16. An R of 1500 in aVL lowers the medium anterior
    // Q from 3123 to 3113.
    const std::vector<StatementCase> more = {
        {"ChildAnteriorInfarction", [](B& b) { b.age(15); anteriorQ(b, Strong); }, {9140, 1100, 31131}},
        {"ChildSeptalInfarction", [](B& b) { b.age(15); septalQ(b, Medium); }, {9140, 1100, 34131}},
        {"ChildLateralInfarction", [](B& b) { b.age(15); lateralQ(b, Weak); lateralST(b, 0); }, {9140, 1100, 35131}},
        {"ChildInferiorInfarctionEvenInTheSecondForm",
         [](B& b) { b.age(15); inferiorQ(b, Strong); b.r(V1, 300, 40); }, {9140, 1100, 36131}},
        {"AdultFrom16", [](B& b) { b.age(16); anteriorQ(b, Strong); }, {9140, 1100, 3133}},
        {"InfarctionsInRegionOrder",
         [](B& b) { inferiorQ(b, Strong); lateralQ(b, Strong); anteriorQ(b, Weak); },
         {9140, 1100, 3113, 3533, 3633}},
        {"LeftHypertrophyLowersAnteriorLevel",
         [](B& b) { anteriorQ(b, Medium); b.r(aVL, 1500); }, {9140, 1100, 3113, 5233}},
        {"SeptalInfarctionBehindRightBlockNeedsOnlyQInV2",
         [](B& b) { b.qrsMs(130).area(V1, 500).s(I, -300, 40).s(V6, -300, 40).q(V2, -600, 20); },
         {9140, 1100, 2450, 3413}},
        {"RightBlockStopsTheSecondInferiorForm",
         [](B& b) { inferiorQ(b, Strong); b.r(V1, 300, 40).qrsMs(130).area(V1, 500).s(I, -300, 40).s(V6, -300, 40); },
         {9140, 1100, 2450, 3633}},
        {"CompleteLeftBlockHidesAnteriorInfarction",
         [](B& b) {
             b.qrsMs(170).s(V1, -1000, 90).s(V2, -1400, 90).q(I, 0).q(V5, 0).r(I, 800, 100).r(V6, 1200, 60);
             b.area(I, 100, 0.3f).r(V4, 90);
         },
         {9140, 1100, 2550}},
        {"CompleteLeftBlockHidesSeptalInfarctionInjuryIschemiaAndTWaves",
         [](B& b) {
             b.qrsMs(170).s(V1, -1000, 90).s(V2, -1400, 90).q(I, 0).q(V5, 0).r(I, 800, 100).r(V6, 1200, 60);
             b.area(I, 100, 0.3f);
             septalQ(b, Strong);
             b.t(V3, 500, -400).t(V4, 450, -400).j(I, 250).j(aVL, 250).t(I, 50).t(II, 50).r(aVL, 1500);
         },
         {9140, 1100, 2550}},
        {"ShallowQIsNoInfarction", [](B& b) { b.q(V4, -400, 30).q(V3, -600, 40); }, {9110, 1100}},
        {"ShortQIsNoInfarction", [](B& b) { b.q(V4, -600, 28).q(V3, -600, 40); }, {9110, 1100}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

std::vector<StatementCase> sttCases()
{
    // Elevates five leads, which is just enough: the next rows clear the J of aVF and the
    // statement disappears. A J of 150 is also too low for subendocardial injury, so the pattern
    // gives 40304 alone.
    auto pericarditisPattern = [](B& b) {
        b.each({I, II, V4, V5}, [](B& x, unsigned l) { x.j(l, 150).t(l, 100).stMidEnd(l, 100, 50); });
        // Handled apart from the other four because aVF keeps the builder's own T wave.
        b.j(aVF, 150).stMidEnd(aVF, 100, 50);
    };
    // The injury and ischemia rows come in two degrees per region, with limits that differ by
    // region: a J of 250 is already the high code 4537 laterally but the lower code 4636
    // inferiorly. The other rows add one competing finding each, such as hypertrophy, a wide QRS
    // or a Q wave, and show which statement gives way.
    return {
        {"Pericarditis", pericarditisPattern, {9140, 1100, 40304}},
        {"NoPericarditisWithFourElevatedLeads", [=](B& b) { pericarditisPattern(b); b.j(aVF, 0); }, {9110, 1100}},
        {"NoPericarditisWithADepressedLead", [=](B& b) { pericarditisPattern(b); b.j(V1, -110); }, {9110, 1100}},
        {"PericarditisIgnoresAVR", [=](B& b) { pericarditisPattern(b); b.j(aVR, -200); }, {9140, 1100, 40304}},

        {"LateralSubendocardialInjury", [](B& b) { b.j(I, 200).j(aVL, 200); }, {9140, 1100, 4536}},
        {"LateralSubendocardialInjuryHigh", [](B& b) { b.j(I, 250).j(aVL, 250); }, {9140, 1100, 4537}},
        {"NoInjuryWithProminentT", [](B& b) { b.j(I, 200).j(aVL, 200).tProminent(I); }, {9110, 1100}},
        {"NoInjuryAtJ150", [](B& b) { b.j(I, 150).j(aVL, 150); }, {9110, 1100}},
        {"InferiorSubendocardialInjury", [](B& b) { b.j(II, 250).j(aVF, 250); }, {9140, 1100, 4636}},
        {"InferiorSubendocardialInjuryHigh", [](B& b) { b.j(II, 310).j(aVF, 310); }, {9140, 1100, 4637}},
        {"AnteriorAndSeptalSubendocardialInjury",
         [](B& b) { b.j(V1, 400).j(V2, 400).j(V3, 400); }, {9140, 1100, 4136, 4436}},
        {"AnteriorAndSeptalSubendocardialInjuryHigh",
         [](B& b) { b.j(V1, 510).j(V2, 510).j(V3, 510); }, {9140, 1100, 4137, 4437}},
        {"LeftHypertrophyHidesAnteriorAndSeptalInjury",
         [](B& b) { b.j(V1, 400).j(V2, 400).j(V3, 400).r(aVL, 1250); }, {9130, 1100, 5211}},
        {"LateralInjuryReportedWithLeftHypertrophy",
         [](B& b) { b.j(I, 250).j(V6, 250).r(aVL, 1250); }, {9140, 1100, 4536, 5211}},
        {"ConductionDelayExcludesInjury", [](B& b) { b.j(I, 250).j(aVL, 250).qrsMs(140); }, {9140, 1100, 2330}},
        {"InfarctedRegionGetsNoInjury",
         [](B& b) { lateralQ(b, Strong); b.j(I, 250).j(aVL, 250); }, {9140, 1100, 3533}},

        {"AnteriorIschemia", [](B& b) { b.t(V3, 500, -400).t(V4, 450, -400); }, {9140, 1100, 4164}},
        {"AnteriorIschemiaDeep", [](B& b) { b.t(V3, 500, -510).t(V4, 450, -400); }, {9140, 1100, 4165}},
        {"NoIschemiaAtMinus350", [](B& b) { b.t(V3, 500, -350).t(V4, 450, -400); }, {9110, 1100}},
        {"LateralIschemia", [](B& b) { b.t(I, 250, -400).t(V6, 300, -400); }, {9140, 1100, 4564}},
        {"LateralIschemiaDeep", [](B& b) { b.t(I, 250, -400).t(V6, 300, -510); }, {9140, 1100, 4565}},
        {"AVLNeedsTallRForIschemia", [](B& b) { b.t(I, 250, -400).t(aVL, 80, -400); }, {9110, 1100}},
        {"AVLWithTallRShowsIschemia",
         [](B& b) { b.t(I, 250, -400).t(aVL, 80, -400).r(aVL, 500); }, {9140, 1100, 4564}},
        {"InferiorIschemia", [](B& b) { b.t(II, 300, -400).t(III, 100, -400); }, {9140, 1100, 4664}},
        {"InferiorIschemiaDeep", [](B& b) { b.t(II, 300, -400).t(aVF, 100, -600); }, {9140, 1100, 4665}},
        {"LeftHypertrophyExcludesIschemia",
         [](B& b) { b.t(V3, 500, -400).t(V4, 450, -400).r(aVL, 1500); }, {9140, 1100, 5233}},

        {"FlatTWaves", [](B& b) { b.t(I, 50).t(II, 50); }, {9130, 1100, 4068}},
        {"OneFlatTIsNoAbnormality", [](B& b) { b.t(I, 50); }, {9110, 1100}},
        {"FlatTOverSmallRIsNotCounted", [](B& b) { b.t(I, 50).t(aVL, 50); }, {9110, 1100}},
        {"FlatTWithSTDepression",
         [](B& b) { b.t(I, 50).t(II, 50).st4060(V5, -150, 0).st4060(V6, -150, 0); }, {9140, 1100, 4048}},
        {"STElevationInAVRCountsAsDepression",
         [](B& b) { b.t(I, 50).t(II, 50).st4060(aVR, 150, 0).st4060(V6, -150, 0); }, {9140, 1100, 4048}},
        {"TallTWaves", [](B& b) { b.t(V2, 1600).t(V3, 1100).t(V4, 1100); }, {9140, 1100, 4050}},
        {"TallTWavesNeedOneAbove1500", [](B& b) { b.t(V2, 1500).t(V3, 1100).t(V4, 1100); }, {9110, 1100}},
        {"TallTWavesNeedQTcBelow450ms",
         [](B& b) { b.t(V2, 1600).t(V3, 1100).t(V4, 1100).qtcMs(450); }, {9110, 1100}},
        {"FlatAndTallTWavesTogether",
         [](B& b) { b.t(I, 50).t(II, 50).t(V2, 1600).t(V3, 1100).t(V4, 1100); }, {9140, 1100, 4068, 4050}},
        {"InfarctionExcludesTWaveAbnormality",
         [](B& b) { b.r(V4, 90).t(I, 50).t(II, 50); }, {9140, 1100, 3113}},

        {"NonSpecificSTElevation",
         [](B& b) { b.j(V3, 250).stMidEnd(V3, 250, 250).j(V4, 250).stMidEnd(V4, 250, 250); }, {9130, 1100, 4038}},
        {"NoNonSpecificSTElevationAtSTEnd200",
         [](B& b) { b.j(V3, 250).stMidEnd(V3, 250, 250).j(V4, 250).stMidEnd(V4, 250, 200); }, {9110, 1100}},
    };
}

}  // namespace interpretation_test

namespace {
using namespace interpretation_test;
// Serves the infarction and the ST-T table, whose prefixes keep their test names apart.
class InfarctionAndSTStatements : public StatementTable {};
TEST_P(InfarctionAndSTStatements, ProduceExactlyTheExpectedStatements)
{
    // An exact comparison matters here because neighbouring rules react to the same waves; a
    // second statement slipping in beside the right one would otherwise pass unnoticed.
    EXPECT_EQ(codesText(runCase(GetParam())), codesText(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Infarction, InfarctionAndSTStatements, ::testing::ValuesIn(infarctionCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(STT, InfarctionAndSTStatements, ::testing::ValuesIn(sttCases()), CaseName());
}  // namespace
