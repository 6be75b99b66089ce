// Rhythm statements: sinus, atrial, junctional and supraventricular rhythm, atrial fibrillation
// and flutter, premature complexes, no identified rhythm, and second-degree AV block.
#include <gtest/gtest.h>

#include "InterpretationCases.h"

namespace interpretation_test {

namespace {
using B = RecordBuilder;
}  // namespace

// Each row holds a name, a change to the normal record and the full list of codes expected after
// it. Ectopic beats use the classes 1, 2 and 3, whose codes start with 147, 157 and 197 and share
// the last digit per pattern: 0 for separate beats, 7 for a couplet, 4 for three in a row or
// scattered ones, 5 for every second beat, 6 for every third and 8 for four in a row. Beats 0 and
// 11 are the ends of the default list, and the row with ectopic beats only there expects none to
// be reported.
std::vector<StatementCase> rhythmCases()
{
    // Many rows come in pairs on both sides of a limit. An interval of 549 against 428 points is a
    // spread of 121 points, or 242 ms, and gives 1102; 548 gives exactly 240 ms and stays 1100.
    // Deviation over average works alike: 176 / 428 is about 0.41 and gives 1103, while 200 / 500
    // is exactly 0.4 and does not. Without a P wave and with a wide QRS the limit is one eighth,
    // and here equality counts: 100 / 800 gives 1902, 99 / 800 gives 1901. An average of 0 has no
    // ratio and expects 1902.
    return {
        {"SinusRhythm", [](B&) {}, {9110, 1100}},
        {"SinusArrhythmiaWhenRRSpreadAbove240ms", [](B& b) { b.beatRR(5, 549); }, {9110, 1102}},
        {"NoSinusArrhythmiaAtRRSpreadOf240ms", [](B& b) { b.beatRR(5, 548); }, {9110, 1100}},
        {"RRSpreadIgnoresIntervalsAfterEctopicBeats",
         [](B& b) { b.beats(beatsWith({{5, 1}})).beatRR(6, 600); }, {9130, 1100, 1470}},
        {"IrregularSinusWhenIrregularityAbove04", [](B& b) { b.rr(428, 176); }, {9130, 1103}},
        {"IrregularSinusEvenWhenFast", [](B& b) { b.rr(428, 176).heartRate(130); }, {9130, 1103}},
        {"NoIrregularSinusAtIrregularity04", [](B& b) { b.rr(500, 200); }, {9110, 1100}},
        {"SinusTachycardiaAbove100", [](B& b) { b.heartRate(101); }, {9140, 1120}},
        {"NoSinusTachycardiaAt100", [](B& b) { b.heartRate(100); }, {9110, 1100}},
        {"SinusTachycardiaLimitOfAFiveYearOldIs140", [](B& b) { b.age(5).heartRate(141); }, {9140, 1120}},
        {"NoSinusTachycardiaAt140ForAFiveYearOld", [](B& b) { b.age(5).heartRate(140); }, {9110, 1100}},
        {"SinusTachycardiaLimitOfASixYearOldIs135", [](B& b) { b.age(6).heartRate(136); }, {9140, 1120}},
        {"SinusBradycardiaBelowTheWorkstationLimitOf50", [](B& b) { b.heartRate(49); }, {9140, 1130}},
        {"NoSinusBradycardiaAt50", [](B& b) { b.heartRate(50); }, {9110, 1100}},
        {"SinusNeedsPAxisFromMinus30", [](B& b) { b.pAxis(-30); }, {9110, 1100}},
        {"SinusNeedsPAxisUpTo120", [](B& b) { b.pAxis(120); }, {9110, 1100}},

        {"SlowAtrialRhythmForPAxisMinus45", [](B& b) { b.pAxis(-45).heartRate(69); }, {9140, 1200}},
        {"AtrialRhythmAt70", [](B& b) { b.pAxis(-45); }, {9140, 1220}},
        {"AtrialRhythmForPAxisAbove120", [](B& b) { b.pAxis(121); }, {9140, 1220}},
        {"AtrialRhythmForPAxisBelowMinus120", [](B& b) { b.pAxis(-121); }, {9140, 1220}},
        {"AtrialRhythmUpToPAxisMinus60", [](B& b) { b.pAxis(-60); }, {9140, 1220}},
        {"JunctionalRhythmForLowAtrialAxisAndPRUpTo140", [](B& b) { b.pAxis(-61).prMs(140); }, {9140, 1300}},
        {"FastJunctionalRhythmAbove70", [](B& b) { b.pAxis(-90).prMs(140).heartRate(71); }, {9140, 1320}},
        {"LowAtrialAxisWithLongPRFallsBackToSupraventricularRhythm",
         [](B& b) { b.pAxis(-90).prMs(142); }, {9110, 1100}},
        {"JunctionalPatternIsNotAtrialRhythm",
         [](B& b) { b.pAxis(-40).prMs(120).pPos(II, 0).pNeg(II, -40).pPos(III, 0).pNeg(III, -40); },
         {9140, 1300}},
        {"ShallowNegativePIsNoJunctionalPattern",
         [](B& b) { b.pAxis(-40).prMs(120).pPos(II, 0).pNeg(II, -40).pPos(III, 0).pNeg(III, -30); },
         {9140, 1220}},

        {"SupraventricularTachycardiaWithoutP", [](B& b) { b.pStatus(0).heartRate(120); }, {9140, 1120}},
        {"SupraventricularBradycardiaWithoutP", [](B& b) { b.pStatus(0).heartRate(45); }, {9140, 1130}},
        {"SupraventricularRhythmWithoutP", [](B& b) { b.pStatus(0); }, {9110, 1100}},
        {"NoRhythmIdentifiedRegular", [](B& b) { b.pStatus(0).qrsMs(122); }, {9120, 1901}},
        {"NoRhythmIdentifiedIrregular", [](B& b) { b.pStatus(0).qrsMs(122).rr(800, 100); }, {9120, 1902}},
        {"NoRhythmIdentifiedRegularJustBelowOneEighth", [](B& b) { b.pStatus(0).qrsMs(122).rr(800, 99); }, {9120, 1901}},
        {"NoRhythmIdentifiedWithoutAverageRRIsIrregular", [](B& b) { b.pStatus(0).qrsMs(122).rr(0, 0); }, {9120, 1902}},

        {"AtrialFibrillation", [](B& b) { b.pStatus(2); }, {9140, 1210}},
        {"AtrialFibrillationFast", [](B& b) { b.pStatus(2).heartRate(101); }, {9140, 12101}},
        {"AtrialFibrillationSlow", [](B& b) { b.pStatus(2).heartRate(49); }, {9140, 12102}},
        {"AtrialFibrillationWithVentricularBeats",
         [](B& b) { b.pStatus(2).beats(beatsWith({{4, 2}})); }, {9140, 12103}},
        {"AtrialFibrillationFastWithVentricularBeats",
         [](B& b) { b.pStatus(2).heartRate(101).beats(beatsWith({{4, 2}})); }, {9140, 12108}},
        {"AtrialFibrillationSlowWithVentricularBeats",
         [](B& b) { b.pStatus(2).heartRate(49).beats(beatsWith({{4, 2}})); }, {9140, 12109}},
        {"AtrialFibrillationReportsOtherEctopicBeatsOnly",
         [](B& b) { b.pStatus(2).beats(beatsWith({{3, 1}, {6, 3}})); }, {9140, 1210, 1970}},

        {"AtrialFlutter", [](B& b) { b.pStatus(3); }, {9140, 1250}},
        {"AtrialFlutterWithVentricularBeats", [](B& b) { b.pStatus(3).beats(beatsWith({{4, 2}})); }, {9140, 12503}},
        {"AtrialFlutterReportsSupraventricularBeats",
         [](B& b) { b.pStatus(3).beats(beatsWith({{4, 1}})); }, {9140, 1250, 1470}},
        {"RegularNarrowTachycardiaAt140WithoutPIsFlutter",
         [](B& b) { b.pStatus(0).heartRate(140); }, {9140, 12505}},
        {"RegularNarrowTachycardiaAt155WithoutPIsFlutter",
         [](B& b) { b.pStatus(0).heartRate(155); }, {9140, 12505}},
        {"RegularNarrowTachycardiaAt156IsNoFlutter",
         [](B& b) { b.pStatus(0).heartRate(156); }, {9140, 1120}},
        {"NoFlutterUnderTwoYears", [](B& b) { b.pStatus(0).heartRate(140).age(1); }, {9110, 1100}},

        {"SingleVentricularPrematureComplex", [](B& b) { b.beats(beatsWith({{4, 2}})); }, {9130, 1100, 1570}},
        {"TwoSeparateVentricularPrematureComplexes",
         [](B& b) { b.beats(beatsWith({{3, 2}, {7, 2}})); }, {9130, 1100, 1570}},
        {"VentricularCouplet", [](B& b) { b.beats(beatsWith({{3, 2}, {4, 2}})); }, {9140, 1100, 1577}},
        {"EctopicBeatsAtTheRecordEndsAreNotCounted",
         [](B& b) { b.beats(beatsWith({{0, 2}, {11, 2}})); }, {9110, 1100}},
        {"ThreeVentricularInARowAreFrequent",
         [](B& b) { b.beats(beatsWith({{3, 2}, {4, 2}, {5, 2}})); }, {9140, 1100, 1574}},
        {"FourVentricularInARowAreARun",
         [](B& b) { b.beats(beatsWith({{3, 2}, {4, 2}, {5, 2}, {6, 2}})); }, {9140, 1100, 1578}},
        {"VentricularBigeminy",
         [](B& b) { b.beats(beatsWith({{1, 2}, {3, 2}, {5, 2}})); }, {9140, 1100, 1575}},
        {"VentricularBigeminyFoundTwiceIsRecordedOnce",
         [](B& b) { b.beats(beatsWith({{1, 2}, {3, 2}, {5, 2}, {7, 2}, {9, 2}})); }, {9140, 1100, 1575}},
        {"VentricularTrigeminy",
         [](B& b) { b.beats(beatsWith({{2, 2}, {5, 2}, {8, 2}})); }, {9140, 1100, 1576}},
        {"ScatteredVentricularBeatsAreFrequent",
         [](B& b) { b.beats(beatsWith({{1, 2}, {5, 2}, {10, 2}})); }, {9140, 1100, 1574}},
        {"VentricularCoupletAndRunInOrder",
         [](B& b) { b.beats(beatsWith({{1, 2}, {2, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}})); },
         {9140, 1100, 1577, 1578}},
        {"SingleSupraventricularPrematureComplex", [](B& b) { b.beats(beatsWith({{4, 1}})); }, {9130, 1100, 1470}},
        {"SupraventricularCouplet", [](B& b) { b.beats(beatsWith({{3, 1}, {4, 1}})); }, {9140, 1100, 1477}},
        {"FrequentSupraventricular", [](B& b) { b.beats(beatsWith({{3, 1}, {4, 1}, {5, 1}})); }, {9140, 1100, 1474}},
        {"SupraventricularBigeminy", [](B& b) { b.beats(beatsWith({{1, 1}, {3, 1}, {5, 1}})); }, {9140, 1100, 1475}},
        {"SupraventricularTrigeminy", [](B& b) { b.beats(beatsWith({{2, 1}, {5, 1}, {8, 1}})); }, {9140, 1100, 1476}},
        {"SupraventricularRun", [](B& b) { b.beats(beatsWith({{3, 1}, {4, 1}, {5, 1}, {6, 1}})); }, {9140, 1100, 1478}},
        {"SingleOtherEctopicComplex", [](B& b) { b.beats(beatsWith({{4, 3}})); }, {9130, 1100, 1970}},
        {"OtherEctopicCouplet", [](B& b) { b.beats(beatsWith({{3, 3}, {4, 3}})); }, {9140, 1100, 1977}},
        {"FrequentOtherEctopic", [](B& b) { b.beats(beatsWith({{3, 3}, {4, 3}, {5, 3}})); }, {9140, 1100, 1974}},
        {"OtherEctopicBigeminy", [](B& b) { b.beats(beatsWith({{1, 3}, {3, 3}, {5, 3}})); }, {9140, 1100, 1975}},
        {"OtherEctopicTrigeminy", [](B& b) { b.beats(beatsWith({{2, 3}, {5, 3}, {8, 3}})); }, {9140, 1100, 1976}},
        {"OtherEctopicRun", [](B& b) { b.beats(beatsWith({{3, 3}, {4, 3}, {5, 3}, {6, 3}})); }, {9140, 1100, 1978}},
        {"PrematureComplexesInTheirRuleOrder",
         [](B& b) { b.beats(beatsWith({{2, 3}, {5, 2}, {8, 1}})); }, {9130, 1100, 1470, 1570, 1970}},

        {"AVBlockSecondDegreeStatus4", [](B& b) { b.pStatus(4); }, {9140, 2234}},
        {"AVBlockSecondDegreeStatus5", [](B& b) { b.pStatus(5); }, {9140, 2232}},
        {"AVBlockSecondDegreeStatus6", [](B& b) { b.pStatus(6); }, {9140, 2233}},
        {"AVBlockThirdDegree", [](B& b) { b.pStatus(7); }, {9140, 2235}},
        {"AVBlockReportsVentricularButNotSupraventricularBeats",
         [](B& b) { b.pStatus(7).beats(beatsWith({{3, 1}, {7, 2}})); }, {9140, 1570, 2235}},
    };
}

}  // namespace interpretation_test

namespace {
using namespace interpretation_test;
// The empty subclass gives the rhythm rows a suite name of their own, apart from other suites
// built on StatementTable. The rows rely on the workstation settings: a rate of 50 must not give
// 1130, though the library's default value is 60. Neither runCase nor this class applies those
// settings, so they have to come from the base class. Keep that base when changing the fixture, or
// the bradycardia rows lose their footing.
class RhythmStatements : public StatementTable {};
// Google Test runs this body once for each row, as a separate test with a new fixture object, so
// one failing row does not hide the others. Rows can run alone or in any order, because runCase
// starts each time from a new normal record.
TEST_P(RhythmStatements, ProduceExactlyTheExpectedStatements)
{
    // The whole list must match, order included, so an extra code fails the row just as a missing
    // one does. This is what makes the rows at a limit useful: they show that the neighbouring
    // statement stays away. The codes do not show which rule produced them, though: a normal sinus
    // record and one without a P wave both expect [9110, 1100].
    EXPECT_EQ(codesText(runCase(GetParam())), codesText(GetParam().expected));
}
// The table is built when Google Test registers the tests, before any fixture is set up, so
// rhythmCases() must not depend on the library settings. The changes inside the rows run later,
// from runCase. ValuesIn copies the rows, so the temporary vector may go away. A new row in the
// table becomes a test with no further code, but the names CaseName() yields must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RhythmStatements, ::testing::ValuesIn(rhythmCases()), CaseName());
}  // namespace
