// Minnesota coding of hand-made measured records: every code, its boundary, the exclusions and
// the output order.
#include <gtest/gtest.h>

#include <set>

#include "InterpretationCases.h"
#include "analysis/interpretation/InterpretationStage.h"
#include "analysis/minnesota/MinnesotaCodes.h"

namespace {

using namespace interpretation_test;
using B = RecordBuilder;

// Feeds hand-made records to the Minnesota coding and compares the complete list of codes with the
// expected one. Each case holds a function that changes a fresh builder's default record, which on
// its own yields just 10. The parameterised suite runs the cases one at a time under the
// workstation settings; separate tests check repeated runs and the sample rate. The last test goes
// through the same table again, collects what it produces and holds that against the list of known
// codes, so a code added to that list needs a record here that yields it.
struct MinnesotaCase {
    std::string name;
    std::function<void(B&)> build;
    std::vector<int32_t> expected;
};
// gtest finds this by argument lookup when it prints a parameter; without it a failing case would
// show up as a dump of bytes.
void PrintTo(const MinnesotaCase& testCase, std::ostream* out) { *out << testCase.name; }

void qs(B& b, unsigned lead) { b.q(lead, -300, 10).r(lead, 0); }
void lowLimbVoltage(B& b)
{
    b.each({I, II, III}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 300, -100); });
}
// The course from J through the two later points picks the code, not the depth of J alone: -150,
// -150, -160 stays down and gives 412, while -150, -100, -60 climbs back and gives 44.
void stShape(B& b, unsigned lead, int j, int st40, int st80) { b.j(lead, j).stMidEnd(lead, st40, st80); }
void setQrsDurationOnly(B& b, uint32_t ms)
{
    // Written to the record's overall duration in points of 2 ms, 120 ms as 60, and not to any
    // lead's own width. That separates the limit on 841 from the bundle branch codes, whose cases
    // set the width of single leads.
    b.with([ms](CEcgData& r) { r.qrsDuration = ms / 2; });
}

// Built while gtest registers the tests, before any SetUp has run. The cases therefore hold
// functions and not finished records: each record is made inside its test, once the settings are
// in force.
std::vector<MinnesotaCase> minnesotaCases()
{
    // Many cases sit in pairs on either side of a limit, and their numbers lean on the builder's
    // default record. With S in V1 at -2000 the sum with R in V5 is 3500 and gives nothing, so the
    // default R there is 1500; at -2100 the sum is 3600 and 33 appears. A T of 75 in V5, a
    // twentieth of that R, gives 54, while 76 gives 55. Changing a default shifts such limits in
    // several cases at once.
    return {
        {"NothingCodable", [](B&) {}, {10}},

        {"Code111LargeLongQ", [](B& b) { b.q(I, -300, 30); }, {111, 122}},
        {"Code121LargeQOf28ms", [](B& b) { b.q(I, -300, 28); }, {121}},
        {"Code122QSmallAgainstR", [](B& b) { b.q(I, -260, 30); }, {122}},
        {"Code112LongQInV1", [](B& b) { b.q(V1, -100, 40); }, {112}},
        {"NoQCodeForQOf99", [](B& b) { b.q(V1, -99, 40); }, {10}},
        {"Code113QInAVL", [](B& b) { b.q(aVL, -100, 40); }, {113}},
        {"NoCode113WithSmallRInAVL", [](B& b) { b.q(aVL, -100, 40).r(aVL, 290); }, {10}},
        {"Code114LongQInIIIWithQInAVF", [](B& b) { b.q(III, -100, 50).q(aVF, -100); }, {114}},
        {"NoCode114WithoutQInAVF", [](B& b) { b.q(III, -100, 50); }, {10}},
        {"Code115LongQInAVF", [](B& b) { b.q(aVF, -100, 50); }, {115}},
        {"Code116QSAfterAnR", [](B& b) { qs(b, V2); }, {116}},
        {"NoCode116WithoutRBeforeTheQS", [](B& b) { qs(b, V2); b.r(V1, 0); }, {10}},
        {"Code117QSFromV1ToV4", [](B& b) { for (unsigned l : {V1, V2, V3, V4}) qs(b, l); }, {117, 127, 132}},
        {"Code123QSInI", [](B& b) { qs(b, I); }, {123}},
        {"Code124QInIIIOf40ms", [](B& b) { b.q(III, -100, 40).q(aVF, -100); }, {124}},
        {"Code125QInAVFOf40ms", [](B& b) { b.q(aVF, -100, 40); }, {125}},
        {"Code126DeepQInIII", [](B& b) { b.q(III, -500); }, {126}},
        {"NoCode126ForQOf499", [](B& b) { b.q(III, -499); }, {10}},
        {"Code127QSFromV1ToV3", [](B& b) { for (unsigned l : {V1, V2, V3}) qs(b, l); }, {127, 132}},
        {"Code128LostR", [](B& b) { b.r(V4, 150); }, {128}},
        {"NoCode128AtR200", [](B& b) { b.r(V4, 200); }, {10}},
        {"Code128ExcludedByCode32", [](B& b) { b.r(V4, 150).r(V1, 600).s(V1, -400); }, {32}},
        {"Code131ModerateQ", [](B& b) { b.q(I, -200, 28); }, {131}},
        {"Code132QSInV1AndV2", [](B& b) { qs(b, V1); qs(b, V2); }, {132}},
        {"Code132ExcludedByHighR", [](B& b) { qs(b, V1); qs(b, V2); b.r(aVL, 1300).t(aVL, 200); }, {31}},
        {"Code133QInAVLOf30ms", [](B& b) { b.q(aVL, -100, 30); }, {133}},
        {"Code134QInIIIOf30ms", [](B& b) { b.q(III, -100, 30).q(aVF, -100); }, {134}},
        {"Code135QInAVFOf30ms", [](B& b) { b.q(aVF, -100, 30); }, {135}},
        {"Code136QSInIIIAndAVF", [](B& b) { b.q(III, -200).r(III, 0).q(aVF, -200).r(aVF, 0); }, {136}},

        {"Code21AxisMinus31", [](B& b) { b.qrsAxis(-31); }, {21}},
        {"Code21AxisMinus90", [](B& b) { b.qrsAxis(-90); }, {21}},
        {"NoAxisCodeAtMinus30", [](B& b) { b.qrsAxis(-30); }, {10}},
        {"Code22Axis120", [](B& b) { b.qrsAxis(120); }, {22}},
        {"Code22Axis210", [](B& b) { b.qrsAxis(210); }, {22}},
        {"Code23Axis90", [](B& b) { b.qrsAxis(90); }, {23}},
        {"Code23Axis119", [](B& b) { b.qrsAxis(119); }, {23}},
        {"Code24Axis211", [](B& b) { b.qrsAxis(211); }, {24}},
        {"Code24Axis269", [](B& b) { b.qrsAxis(269); }, {24}},
        {"NoAxisCodeAt270", [](B& b) { b.qrsAxis(270); }, {10}},
        {"Code25BalancedLimbLeads",
         [](B& b) { b.each({I, II, III}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 600, -600); }); }, {25}},
        {"NoCode25WhenOneLeadIsOff",
         [](B& b) { b.each({I, II, III}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 600, -600); }); b.r(III, 621); },
         {10}},
        {"LowVoltageSuppressesAxisCodes", [](B& b) { lowLimbVoltage(b); b.qrsAxis(-45); }, {91}},

        {"Code31TallRInAVL", [](B& b) { b.r(aVL, 1300).t(aVL, 200); }, {31}},
        {"NoCode31AtRInAVLOf1200", [](B& b) { b.r(aVL, 1200).t(aVL, 200); }, {10}},
        {"Code31And33TallRInV5", [](B& b) { b.r(V5, 2700); }, {31, 33}},
        {"Code33RInIOf1999", [](B& b) { b.r(I, 1999); }, {33}},
        {"NoHighRCodeForRInIOf2000", [](B& b) { b.r(I, 2000); }, {10}},
        {"Code31RInIOf2001", [](B& b) { b.r(I, 2001); }, {31}},
        {"Code33BySumOfSV1AndRV5", [](B& b) { b.s(V1, -2100); }, {33}},
        {"NoCode33AtSumOf3500", [](B& b) { b.s(V1, -2000); }, {10}},
        {"Code32TallRInV1", [](B& b) { b.r(V1, 600).s(V1, -400); }, {32}},
        {"NoCode32WithRInV1Of499", [](B& b) { b.r(V1, 499).s(V1, -400); }, {10}},
        {"Code34BothHighR", [](B& b) { b.r(V1, 600).s(V1, -400).r(aVL, 1300).t(aVL, 200); }, {31, 32, 34}},

        {"Code411DeepSTDepression", [](B& b) { stShape(b, V5, -200, -200, -200); }, {411}},
        {"Code412STDepression", [](B& b) { stShape(b, V5, -150, -150, -160); }, {412}},
        {"Code42MildSTDepression", [](B& b) { stShape(b, V5, -60, -70, -80); }, {42}},
        {"NoSTCodeForJOfMinus49", [](B& b) { stShape(b, V5, -49, -70, -80); }, {10}},
        {"Code43LateSTDepression", [](B& b) { stShape(b, V5, 0, -100, -120); }, {43}},
        {"Code44UpslopingSTDepression", [](B& b) { stShape(b, V5, -150, -100, -60); }, {44}},
        {"NoSTCodeInAVR", [](B& b) { stShape(b, aVR, -300, -300, -300); }, {10}},

        {"Code51DeepNegativeT", [](B& b) { b.t(V5, 350, -500); }, {51}},
        {"NoTCodeForNegativeTInAVLOverSmallR", [](B& b) { b.t(aVL, 80, -500); }, {10}},
        {"Code51NegativeTInAVLOverTallR", [](B& b) { b.t(aVL, 80, -500).r(aVL, 500); }, {51}},
        {"Code51NegativeTInAVFOverPositiveQRS", [](B& b) { b.t(aVF, 200, -500); }, {51}},
        {"Code52NegativeT", [](B& b) { b.t(V5, 350, -100); }, {52}},
        {"NoTCodeForUprightTWithSmallNegativePart", [](B& b) { b.t(V5, 350, -99); }, {10}},
        {"Code53FlatBiphasicT", [](B& b) { b.t(V5, 50, -50); }, {53}},
        {"Code54LowT", [](B& b) { b.t(V5, 75); }, {54}},
        {"Code55TJustAboveAnEighteenth", [](B& b) { b.t(V5, 76); }, {55}},
        {"Code55LowishT", [](B& b) { b.t(V5, 100); }, {55}},
        {"NoTCodeForTOfATenthOfR", [](B& b) { b.t(V5, 150); }, {10}},

        {"Code61SlowAVDissociation", [](B& b) { b.pStatus(7).heartRate(50); }, {61}},
        {"NoCode61At60bpm", [](B& b) { b.pStatus(7).heartRate(60); }, {10}},
        {"Code621", [](B& b) { b.pStatus(6); }, {621}},
        {"Code622", [](B& b) { b.pStatus(4); }, {622}},
        {"Code623", [](B& b) { b.pStatus(5); }, {623}},
        {"Code63LongPR", [](B& b) { b.leadPRMs(I, 220); }, {63}},
        {"NoCode63AtPR218", [](B& b) { b.leadPRMs(I, 218); }, {10}},
        {"Code65ShortPR", [](B& b) { b.leadPRMs(aVF, 118); }, {65}},
        {"NoCode65AtPR120", [](B& b) { b.leadPRMs(aVF, 120); }, {10}},

        {"Code711CompleteLeftBlock", [](B& b) { b.leadQrsWidthMs(II, 120).r(V5, 1500, 60); }, {711}},
        {"NoBlockCodeForQRSOf118ms", [](B& b) { b.leadQrsWidthMs(II, 118).r(V5, 1500, 60); }, {10}},
        {"Code721CompleteRightBlock", [](B& b) { b.leadQrsWidthMs(II, 120).rPrime(V1, 400); }, {721}},
        {"Code73IncompleteRightBlock", [](B& b) { b.rPrime(V1, 400); }, {73, 75}},
        {"Code74WideWithoutBlockPattern",
         [](B& b) {
             // In other cases of the table an axis of -45 gives 21, an R of 1300 in aVL gives 31
             // and a T of 1300 in V2 gives 95. Beside 74 none of the three appears.
             b.leadQrsWidthMs(II, 120).qrsAxis(-45).r(aVL, 1300).t(V2, 1300);
             // An ST level deeper than the -200 that gives 411 elsewhere, and beside 74 it stays
             // uncoded as well.
             stShape(b, V5, -250, -250, -250);
         },
         {74, 32}},
        {"Code76IncompleteLeftBlock",
         [](B& b) { b.leadQrsWidthMs(I, 110).leadQrsWidthMs(aVL, 110).leadQrsWidthMs(V5, 110); }, {76}},
        {"NoCode76WithAQWaveCode",
         [](B& b) { b.leadQrsWidthMs(I, 110).leadQrsWidthMs(aVL, 110).leadQrsWidthMs(V5, 110).q(I, -300, 30); },
         {111, 122}},
        {"Code77LeftAnteriorHemiblock", [](B& b) { b.q(I, -260, 20).r(I, 1400).qrsAxis(-50); }, {21, 77}},
        {"NoCode77AtAxisMinus45", [](B& b) { b.q(I, -260, 20).r(I, 1400).qrsAxis(-45); }, {21}},
        {"Code78HemiblockWithRightBlock",
         [](B& b) { b.q(I, -260, 20).r(I, 1400).qrsAxis(-50).leadQrsWidthMs(II, 120).rPrime(V1, 400); },
         {721, 77, 78}},

        {"Code811FrequentSupraventricular", [](B& b) { b.beats(beatsWith({{3, 1}, {6, 1}})); }, {811}},
        {"Code8911OccasionalSupraventricular", [](B& b) { b.beats(beatsWith({{3, 1}})); }, {8911}},
        {"Code8911CountsOtherEctopicBeats", [](B& b) { b.beats(beatsWith({{3, 3}})); }, {8911}},
        {"SupraventricularAndEctopicAt15PercentAre811Only",
         [](B& b) { b.beats(beatsWith({{3, 1}, {9, 1}, {15, 3}}, 21)); }, {811}},
        {"SupraventricularAndEctopicAt10PercentAre8911",
         [](B& b) { b.beats(beatsWith({{3, 1}, {15, 3}}, 21)); }, {8911}},
        {"Code812FrequentVentricular", [](B& b) { b.beats(beatsWith({{3, 2}, {6, 2}})); }, {812}},
        {"Code8912OccasionalVentricular", [](B& b) { b.beats(beatsWith({{3, 2}})); }, {8912}},
        {"Code813FrequentTogether", [](B& b) { b.beats(beatsWith({{3, 1}, {6, 2}})); }, {813, 8911, 8912}},
        {"EctopicBeatsAtTheEndsAreNotCounted", [](B& b) { b.beats(beatsWith({{0, 2}, {11, 1}})); }, {10}},
        // A re-measured averaged beat comes without a beat list: no intervals, no premature beats.
        {"NoBeatListGivesNoPrematureBeatCodes", [](B& b) { b.beats(std::vector<int>{}); }, {10}},
        {"SingleBeatGivesNoPrematureBeatCodes", [](B& b) { b.beats(std::vector<int>{0}); }, {10}},
        {"Code831AtrialFibrillation", [](B& b) { b.pStatus(2); }, {831}},
        {"Code832AtrialFlutter", [](B& b) { b.pStatus(3); }, {832}},
        {"Code841EctopicAtrialRhythm", [](B& b) { b.pAxis(-45); }, {841}},
        {"NoCode841WithQRSOf120ms", [](B& b) { b.pAxis(-45); setQrsDurationOnly(b, 120); }, {10}},
        {"Code87SinusTachycardiaAt100", [](B& b) { b.heartRate(100); }, {87}},
        {"NoCode87At99", [](B& b) { b.heartRate(99); }, {10}},
        {"Code88SinusBradycardiaAt50", [](B& b) { b.heartRate(50); }, {88}},
        {"NoCode88At51", [](B& b) { b.heartRate(51); }, {10}},
        {"Code892SinusArrhythmia", [](B& b) { b.beatRR(5, 549); }, {892}},
        {"NoCode892AtSpreadOf240ms", [](B& b) { b.beatRR(5, 548); }, {10}},
        {"NoCode892WithoutTwoConsecutiveNormalBeats",
         [](B& b) { b.beats({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}).beatRR(4, 700); }, {811}},
        {"LongRRIntervalsCountFrom2000ms", [](B& b) { b.beats(std::vector<int>(12, 0), 1250); }, {892}},
        {"Code897EctopicAtrialTachycardia", [](B& b) { b.pAxis(-45).heartRate(101); }, {841, 897}},
        {"NoCode897At100", [](B& b) { b.pAxis(-45).heartRate(100); }, {841}},
        {"Code898EctopicAtrialBradycardia", [](B& b) { b.pAxis(-45).heartRate(49); }, {841, 898}},
        {"NoCode898At50", [](B& b) { b.pAxis(-45).heartRate(50); }, {841}},

        {"Code921STElevationInII", [](B& b) { stShape(b, II, 110, 110, 110); }, {921}},
        {"NoCode921AtJ100", [](B& b) { stShape(b, II, 100, 100, 100); }, {10}},
        {"Code922STElevationInV1", [](B& b) { stShape(b, V1, 210, 210, 210); }, {922}},
        {"NoCode922InV1AtJ200", [](B& b) { stShape(b, V1, 200, 200, 200); }, {10}},
        {"Code922InV5AboveJ100", [](B& b) { stShape(b, V5, 110, 110, 110); }, {922}},
        {"NoCode922InV5AtJ100", [](B& b) { stShape(b, V5, 100, 100, 100); }, {10}},
        {"Code91LowLimbVoltage", lowLimbVoltage, {91}},
        {"Code91LowChestVoltage",
         [](B& b) { b.each({V1, V2, V3, V4, V5, V6}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 400, -500); }); }, {91}},
        {"NoCode91WhenOneChestLeadReaches1000",
         [](B& b) {
             b.each({V1, V2, V3, V4, V5, V6}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 400, -500); });
             // Must follow the loop, which would overwrite it. R 500 and S -500 span 1000 in V6,
             // and one lead at the limit is enough to drop the code, although the other five stay
             // at 900.
             b.r(V6, 500);
         },
         {10}},
        {"Code931TallP", [](B& b) { b.pPos(II, 260); }, {931}},
        {"NoCode931AtP250", [](B& b) { b.pPos(II, 250); }, {10}},
        {"FastEctopicAtrialRhythmSuppressesCode931",
         [](B& b) { b.pAxis(-45).heartRate(140).pPos(II, 260); }, {841, 897}},
        {"Code932BroadP", [](B& b) { b.pDurationMs(122); }, {932}},
        {"NoCode932AtP120ms", [](B& b) { b.pDurationMs(120); }, {10}},
        {"Code95TallT", [](B& b) { b.t(V2, 1300); }, {95}},
        {"NoCode95AtT1200", [](B& b) { b.t(V2, 1200); }, {10}},
        {"NoCode95InAVR", [](B& b) { b.t(aVR, 1300); }, {10}},
        {"Code97Dextrocardia",
         [](B& b) { b.qrsAxis(100).pAxis(100).r(I, 100).r(V6, 400).s(V6, -500).pPos(V6, 0).pNeg(V6, -30); },
         {23, 97}},
        {"NoCode97WithUprightPInV6",
         [](B& b) { b.qrsAxis(100).pAxis(100).r(I, 100).r(V6, 400).s(V6, -500).pPos(V6, 0).pNeg(V6, -19); },
         {23}},

        {"SlowAVDissociationSuppressesBlockAndVoltageCodes",
         [](B& b) {
             // At 50 bpm status 7 gives 61, and that changes the rest: the wide QRS, the 60 ms R
             // in V5 and the R' in V1 end as 74 and 75 in place of 711 and 721.
             b.pStatus(7).heartRate(50).leadQrsWidthMs(II, 120).r(V5, 1500, 60).rPrime(V1, 400).t(V2, 1300);
             lowLimbVoltage(b);
         },
         {61, 74, 32, 75}},
        {"SameRecordAt60bpmGetsTheBlockCodes",
         [](B& b) {
             // The heart rate is the one difference from the case above. 61 asks for less than 60
             // bpm, so at exactly 60 it falls away, and the block codes and 91 come through.
             b.pStatus(7).heartRate(60).leadQrsWidthMs(II, 120).r(V5, 1500, 60).rPrime(V1, 400).t(V2, 1300);
             lowLimbVoltage(b);
         },
         {711, 721, 91}},
    };
}

class MinnesotaCoding : public ::testing::TestWithParam<MinnesotaCase> {
protected:
    void SetUp() override { useWorkstationSettings(); }
    // gtest calls this even after a failed check, so a failing case cannot carry the workstation
    // settings into the tests below that run under the library defaults.
    void TearDown() override { restoreLibraryDefaults(); }
};

TEST_P(MinnesotaCoding, ProducesExactlyTheExpectedCodes)
{
    RecordBuilder builder;
    GetParam().build(builder);
    // Comparing text makes the order count and shows both lists in a failure message. The order is
    // the coding's own and not numeric, 74 before 32 for example, and a missing, extra or
    // misplaced code fails the case.
    EXPECT_EQ(codesText(minnesotaOf(builder)), codesText(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, MinnesotaCoding, ::testing::ValuesIn(minnesotaCases()), CaseName());

TEST(MinnesotaCodingRun, SecondRunGivesTheSameList)
{
    RecordBuilder builder;
    builder.q(I, -300, 30).pAxis(-45);
    CMinnesotaCode coding(builder.record().getDMBI(), builder.record().beatInfo, builder.record().msPerPoint);
    coding.calcCodes();
    const std::vector<int32_t> first = coding.getCodes();
    // A run has to drop the codes of the one before; if it appended, six codes would stand here
    // instead of three.
    coding.calcCodes();
    EXPECT_EQ(codesText(coding.getCodes()), codesText(first));
    // Fixes the content too, as two empty lists would also be equal.
    EXPECT_EQ(codesText(first), "[111, 122, 841]");
}

TEST(MinnesotaCodingRun, CriteriaReadDurationsAtTheRecordsRate)
{
    // At 4 ms per point a 15-point Q lasts 60 ms.
    RecordBuilder builder;
    builder.q(V1, -100, 30);  // 15 points
    // The record stores points, and the rate handed over here decides how long they last. The
    // builder wrote 30 ms as 15 points of 2 ms; read at 4 ms they make 60 ms, beyond the 40 ms
    // with which the table gets 112.
    CMinnesotaCode coding(builder.record().getDMBI(), builder.record().beatInfo, 4);
    coding.calcCodes();
    // Only membership is checked, because doubling the point length stretches the other durations
    // in the record as well and may bring further codes.
    EXPECT_TRUE(containsCode(coding.getCodes(), 112));
}

TEST(MinnesotaCodingRun, EveryListedCodeIsProducedByARecordAndNothingElse)
{
    useWorkstationSettings();
    std::set<int32_t> produced;
    for (const MinnesotaCase& testCase : minnesotaCases()) {
        RecordBuilder builder;
        testCase.build(builder);
        for (int32_t code : minnesotaOf(builder))
            produced.insert(code);
    }
    RecordBuilder paced;
    // Paced codes go straight into the record's own list, outside the table's path through
    // minnesotaOf, hence the separate record; atrial pacing is enough to complete the set.
    brennix::interpretation::appendPacedCodes(paced.record(), PACE_ATRIAL);
    produced.insert(paced.record().minnesotaCode.begin(), paced.record().minnesotaCode.end());
    restoreLibraryDefaults();

    const std::set<int32_t> listed(std::begin(brennix::minnesota::kMinnesotaCodes),
                                   std::end(brennix::minnesota::kMinnesotaCodes));
    // A code listed twice would merge in the set and leave it short of the declared count.
    EXPECT_EQ(listed.size(), brennix::minnesota::kMinnesotaCodeCount);
    // Works in both directions: a listed code that no record yields fails, and so does a yielded
    // code that the list lacks. Both sets are sorted, so the output order plays no part here.
    EXPECT_EQ(codesText({produced.begin(), produced.end()}), codesText({listed.begin(), listed.end()}));
}

}  // namespace
