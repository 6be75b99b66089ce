// The statement machinery around the rules: result lists, judgement levels, the output forms,
// the age-dependent limits, the lead measures, and the stage that fills the record's lists.
#include <gtest/gtest.h>

#include <cmath>

#include "InterpretationRecordBuilder.h"
#include "analysis/interpretation/InterpretationStage.h"

using namespace interpretation_test;

namespace {

// Opens the protected parts of CEcgDiag to the tests.
class DiagProbe : public CEcgDiag {
public:
    using CEcgDiag::CEcgDiag;
    using CEcgDiag::addResult;
    using CEcgDiag::removeResult;
    using CEcgDiag::findResultExist;
    using CEcgDiag::getHeartRateThres;
    using CEcgDiag::getPRIntervalThres;
    using CEcgDiag::getQRSDurationThres;
    using CEcgDiag::getRDL20;
    using CEcgDiag::getSDL40;
    using CEcgDiag::getSDL60;
    using CEcgDiag::getRDL60;
    using CEcgDiag::getRDL100;
    using CEcgDiag::getRAXD90;
    using CEcgDiag::getRAXD100;
    using CEcgDiag::getRV1;
    using CEcgDiag::getSV6;
    using CEcgDiag::QDuration;
    using CEcgDiag::netQRSAmp;
    using CEcgDiag::totalQRSAmp;
    using CEcgDiag::rightAxisDev;
    using CEcgDiag::moderateRightAxisDev;
    using CEcgDiag::indeterminateAxis;
    using CEcgDiag::rhythmResults;
    using CEcgDiag::conductionResults;
    using CEcgDiag::judgement;
    using CEcgDiag::tachyLimit;
    using CEcgDiag::bradyLimit;
    using CEcgDiag::rrIrregularity;
    using CEcgDiag::ventricularCount;
    using CEcgDiag::supraventricularCount;
    using CEcgDiag::otherEctopicCount;
};

// The settings are shared by all records, and several tests switch the analysis mode halfway.
// Restoring the defaults after each test keeps a mode such as 1 from leaking into the next one.
class StatementMachinery : public ::testing::Test {
protected:
    void SetUp() override { useWorkstationSettings(); }
    void TearDown() override { restoreLibraryDefaults(); }
};

// A code found in none of the tables counts as 9140, the highest level. A code added to the
// library without a table entry will therefore raise the judgement that far.
TEST_F(StatementMachinery, JudgementLevelsComeFromTheThreeTables)
{
    for (int32_t code : {1100, 1102, 40303, 7102, 7202})
        EXPECT_EQ(CEcgDiag::findItemJudgement(code), 9110) << code;
    for (int32_t code : {16006, 16007, 16008, 16009, 1901, 1902, 2210, 8101, 8102, 8200})
        EXPECT_EQ(CEcgDiag::findItemJudgement(code), 9120) << code;
    for (int32_t code : {1103, 1470, 1570, 1970, 2320, 2420, 2440, 5120, 5211, 5222, 40302, 40116, 4011,
                         4023, 4021, 4068, 40686, 4038, 7100, 7200, 7400, 7500, 4720, 3700, 3710, 3720})
        EXPECT_EQ(CEcgDiag::findItemJudgement(code), 9130) << code;
    // These codes are in no table. Even 0 gets the highest level, not the normal one.
    for (int32_t code : {2231, 5234, 101, 1120, 3113, 0})
        EXPECT_EQ(CEcgDiag::findItemJudgement(code), 9140) << code;
}

// The judgement only climbs: 1100 gives 9110, 1470 raises it to 9130, and recording 1100 again
// neither moves the entry nor lowers the level.
TEST_F(StatementMachinery, RecordingTwiceKeepsOneEntryInPlace)
{
    RecordBuilder builder;
    DiagProbe diag(builder.record());
    diag.init();
    diag.addResult(diag.rhythmResults, 1100);
    diag.addResult(diag.rhythmResults, 1470);
    diag.addResult(diag.rhythmResults, 1100);
    EXPECT_EQ(codesText(diag.rhythmResults), "[1100, 1470]");
    EXPECT_EQ(diag.judgement, 9130);
}

// Removal closes the gap and keeps the order of the remaining codes. The judgement stays at 9140,
// the level that 2231 has as well.
TEST_F(StatementMachinery, RemovingACodeKeepsTheJudgementRaised)
{
    RecordBuilder builder;
    DiagProbe diag(builder.record());
    diag.init();
    diag.addResult(diag.conductionResults, 2210);
    diag.addResult(diag.conductionResults, 2540);
    diag.addResult(diag.conductionResults, 2231);
    diag.removeResult(diag.conductionResults, 2540);
    // Removing a code that was never recorded changes nothing.
    diag.removeResult(diag.conductionResults, 9999);
    EXPECT_EQ(codesText(diag.conductionResults), "[2210, 2231]");
    EXPECT_EQ(diag.judgement, 9140);
}

// The output vector starts with old values to show that saving replaces its contents. With nothing
// recorded, the full form holds just the judgement, while the reduced form adds 1100.
TEST_F(StatementMachinery, NothingRecordedGivesNormalInBothForms)
{
    RecordBuilder builder;
    DiagProbe diag(builder.record());
    diag.init();
    std::vector<int32_t> out{1, 2, 3};
    diag.saveDiagResult(out);
    EXPECT_EQ(codesText(out), "[9110]");
    // The mode is read when the result is saved, so the same object gives the other form without
    // being run again.
    SetECGAnalysisMode(1);
    diag.saveDiagResult(out);
    EXPECT_EQ(codesText(out), "[9110, 1100]");
}

// The judgement must fit the codes that are written out. Here 2450 causes the 9140 of the full
// form; the reduced form drops it, and the remaining 1100 and 7102 are both of level 9110.
TEST_F(StatementMachinery, ReducedFormJudgesOnlyTheKeptCodes)
{
    auto rightBlockWithAxis = [](RecordBuilder& b) {
        b.qrsMs(130).area(V1, 500).s(I, -300, 40).s(V6, -300, 40).qrsAxis(100);
    };
    RecordBuilder full;
    rightBlockWithAxis(full);
    EXPECT_EQ(codesText(statementsOf(full)), "[9140, 1100, 2450, 7102]");

    // Must be set before statementsOf runs on the second record. The findings are the same, so the
    // difference comes from the mode alone.
    SetECGAnalysisMode(1);
    RecordBuilder reduced;
    rightBlockWithAxis(reduced);
    EXPECT_EQ(codesText(statementsOf(reduced)), "[9110, 1100, 7102]");
}

// One finding from each group makes the order visible. The full form puts conduction (2210) before
// axis (7200), and the reduced form swaps them.
TEST_F(StatementMachinery, ReducedFormOrdersRhythmAxisConductionMiscellaneous)
{
    auto findings = [](RecordBuilder& b) {
        b.prMs(110).qrsAxis(-45);
        // Gives these leads an R of 300 and an S of -100, so a total of only 400, which leads to
        // the low voltage code 8101.
        b.each({I, II, III, aVL, aVF}, [](RecordBuilder& x, unsigned l) { x.qrsOnly(l, 0, 300, -100); });
        // The lead aVR gets the mirrored shape with the same total of 400, so it does not break
        // the low voltage finding.
        b.qrsOnly(aVR, 0, 100, -300);
    };
    RecordBuilder full;
    findings(full);
    EXPECT_EQ(codesText(statementsOf(full)), "[9130, 1100, 2210, 7200, 8101]");

    // These three modes share one reduced form; 3 is left out because it belongs to the full
    // modes.
    for (int mode : {1, 2, 4}) {
        SetECGAnalysisMode(mode);
        RecordBuilder reduced;
        findings(reduced);
        EXPECT_EQ(codesText(statementsOf(reduced)), "[9130, 1100, 7200, 2210, 8101]") << "mode " << mode;
    }
}

// The code 5233 is the proof, since the reduced run skips the hypertrophy rules and could not
// deliver it.
TEST_F(StatementMachinery, Mode3IsAFullMode)
{
    SetECGAnalysisMode(3);
    RecordBuilder builder;
    builder.r(aVL, 1500);
    EXPECT_EQ(codesText(statementsOf(builder)), "[9140, 1100, 5233]");
}

// The record holds a finding for each skipped group: in a full run they would be 5233, 3113, 4068
// and 6130. Because the full output form hides no list, their absence shows that the rules did not
// run.
TEST_F(StatementMachinery, ReducedRunSkipsHypertrophyInfarctionSTAndAtrialRules)
{
    RecordBuilder builder;
    builder.r(aVL, 1500).r(V4, 90).t(I, 50).t(II, 50).pPos(II, 310);
    CEcgDiag diag(builder.record());
    diag.init();
    diag.runDiag(false);
    std::vector<int32_t> out;
    diag.saveDiagResult(out);  // mode 0: every list is written out
    EXPECT_EQ(codesText(out), "[9110, 1100]");
}

// Two delta waves, a PR of 110 ms and a positive V1 give 2216 in either run. The full run drops
// the rhythm code 1100 in this situation, while the reduced run keeps it beside 2216.
TEST_F(StatementMachinery, ReducedRunStillRecordsPreExcitationThroughShortPR)
{
    RecordBuilder builder;
    builder.delta(V1).delta(V2).prMs(110).area(V1, 300);
    CEcgDiag diag(builder.record());
    diag.init();
    diag.runDiag(false);
    std::vector<int32_t> out;
    diag.saveDiagResult(out);
    EXPECT_EQ(codesText(out), "[9140, 1100, 2216]");
}

// The refusal is checked at each level: the stage returns false, and the two classes used directly
// record nothing of their own.
TEST_F(StatementMachinery, RecordWithoutTwelveLeadsIsNotInterpreted)
{
    RecordBuilder builder;
    builder.record().leads.resize(11);
    // Fills in old results first, so that the test can tell clearing from leaving alone. A refused
    // record must not keep statements from an earlier run.
    builder.record().diagResult = {9110, 1100};
    builder.record().minnesotaCode = {10};
    EXPECT_FALSE(brennix::interpretation::produceStatementsAndCodes(builder.record()));
    EXPECT_TRUE(builder.record().diagResult.empty());
    EXPECT_TRUE(builder.record().minnesotaCode.empty());

    CEcgDiag diag(builder.record());
    diag.init();
    diag.runDiag(true);  // refused: records nothing
    std::vector<int32_t> out;
    diag.saveDiagResult(out);
    EXPECT_EQ(codesText(out), "[9110]");
    CMinnesotaCode coding(builder.record().getDMBI(), builder.record().beatInfo, 2);
    coding.calcCodes();
    EXPECT_TRUE(coding.getCodes().empty());
}

// The old lists are longer than the new ones, so values left over at the end would show up as well
// as values appended to them.
TEST_F(StatementMachinery, StageReplacesTheStatementsAndCodesAsAWhole)
{
    RecordBuilder builder;
    builder.record().diagResult = {1, 2, 3, 4};
    builder.record().minnesotaCode = {5, 6};
    EXPECT_TRUE(brennix::interpretation::produceStatementsAndCodes(builder.record()));
    EXPECT_EQ(codesText(builder.record().diagResult), "[9110, 1100]");
    EXPECT_EQ(codesText(builder.record().minnesotaCode), "[10]");
}

// Success is still reported in this mode, so a caller cannot take the return value as a sign that
// Minnesota codes were produced.
TEST_F(StatementMachinery, ReducedModeStageLeavesMinnesotaCodesAlone)
{
    SetECGAnalysisMode(1);
    RecordBuilder builder;
    EXPECT_TRUE(brennix::interpretation::produceStatementsAndCodes(builder.record()));
    EXPECT_EQ(codesText(builder.record().diagResult), "[9110, 1100]");
    EXPECT_TRUE(builder.record().minnesotaCode.empty());
}

// Paced records get their codes directly, with the judgement in front: 16007 and 16009 both belong
// to level 9120. In the reduced mode the statement is still written, but the Minnesota code 68 is
// not.
TEST_F(StatementMachinery, PacedRecordGetsPacedJudgementAndMinnesota68)
{
    RecordBuilder builder;
    brennix::interpretation::appendPacedCodes(builder.record(), PACE_VENTRICULAR);
    EXPECT_EQ(codesText(builder.record().diagResult), "[9120, 16007]");
    EXPECT_EQ(codesText(builder.record().minnesotaCode), "[68]");

    SetECGAnalysisMode(1);
    RecordBuilder reduced;
    brennix::interpretation::appendPacedCodes(reduced.record(), PACE_UNCLASSIFIED);
    EXPECT_EQ(codesText(reduced.record().diagResult), "[9120, 16009]");
    EXPECT_TRUE(reduced.record().minnesotaCode.empty());
}

// The first and last beat are left out of the counts. Of the seven beats only 1, 2, 3, 0 and 4
// remain, so each counter reaches 1; with the outer beats the values 1 and 2 would occur twice.
// The irregularity is 100 / 400 = 0.25.
TEST_F(StatementMachinery, InitCountsInnerBeatsAndRRIrregularity)
{
    RecordBuilder builder;
    builder.beats({2, 1, 2, 3, 0, 4, 1}).rr(400, 100);
    DiagProbe diag(builder.record());
    diag.init();
    EXPECT_EQ(diag.supraventricularCount, 1);
    EXPECT_EQ(diag.ventricularCount, 1);
    EXPECT_EQ(diag.otherEctopicCount, 1);
    EXPECT_FLOAT_EQ(diag.rrIrregularity, 0.25f);

    // Two beats leave no inner beat, so the counter must return to 0 on the second init. With a
    // first RR value of 0 the quotient is reported as NaN, which compares false with every limit.
    builder.beats({2, 2}).rr(0, 10);
    diag.init();
    EXPECT_EQ(diag.ventricularCount, 0);
    EXPECT_TRUE(std::isnan(diag.rrIrregularity));
}

// The ages stand at both ends of each band, so shifting a band by one year fails: 5 still has 140,
// 6 has 135, and 17 is the first age with the adult limit of 100. The bradycardia limit does not
// depend on age but on the setting.
TEST_F(StatementMachinery, HeartRateLimitsByAgeAndTheBradycardiaSetting)
{
    const std::pair<int, int32_t> tachy[] = {{0, 140}, {5, 140}, {6, 135}, {8, 135}, {9, 130},
                                             {12, 130}, {13, 120}, {16, 120}, {17, 100}, {80, 100}};
    for (auto [age, limit] : tachy) {
        int32_t brady = 0, tachyLimit = 0;
        DiagProbe::getHeartRateThres(age, brady, tachyLimit);
        EXPECT_EQ(tachyLimit, limit) << "age " << age;
        EXPECT_EQ(brady, 50);
    }
    // Switches to the library's defaults within the test, which moves the bradycardia limit from
    // 50 to 60. A rate of 59 is then reported as 1130.
    restoreLibraryDefaults();
    int32_t brady = 0, tachyLimit = 0;
    DiagProbe::getHeartRateThres(40, brady, tachyLimit);
    EXPECT_EQ(brady, 60);
    RecordBuilder builder;
    builder.heartRate(59);
    EXPECT_EQ(codesText(statementsOf(builder)), "[9140, 1130]");
}

// Without this rule -1 would count as below every age limit and select the youngest column. The
// adult values are a tachycardia limit of 100 and an unscaled PR limit of 120 ms, which is 60
// points.
TEST_F(StatementMachinery, UnknownNegativeAgeReadsAsAdult)
{
    RecordBuilder builder;
    builder.age(-1);
    DiagProbe diag(builder.record());
    diag.init();
    EXPECT_EQ(diag.tachyLimit, 100u);
    EXPECT_EQ(diag.getPRIntervalThres(120), 60u);
}

// One row of expected limits. The durations are counted in sample points of 2 ms, not in
// milliseconds; the last four members are axis limits in degrees and wave amplitudes.
struct AgeLimits {
    int age;
    int gender;
    uint32_t pr120, qrs120, rdl20, sdl40, sdl60, rdl60, rdl100;
    int16_t raxd90, raxd100, rv1, sv6;
};

// A row of age 3 expects 45 points for a PR of 120 ms, a factor of 0.75 or 90 ms. The rows for 18
// and 19 stand on both sides of the step to the adult column, where the factor becomes 1 and the
// limit 60 points. The gender changes only some of the amplitude limits, such as 300 against 400
// for getSV6 at 19.
TEST_F(StatementMachinery, AgeDependentLimitsFallIntoTheirColumns)
{
    // At 2 ms per point: PR and QRS limits of 120 ms are 60 points scaled by the age's factor.
    const AgeLimits table[] = {
        {3, 1, 45, 49, 8, 15, 23, 25, 41, 97, 107, 2200, 540},
        {5, 0, 45, 49, 8, 15, 23, 25, 41, 101, 111, 1750, 540},
        {6, 0, 49, 51, 8, 17, 25, 26, 43, 97, 107, 1600, 600},
        {6, 1, 49, 51, 8, 17, 25, 26, 43, 97, 107, 1650, 650},
        {11, 1, 51, 51, 9, 18, 28, 27, 45, 92, 102, 1600, 610},
        {14, 0, 52, 55, 10, 19, 29, 29, 48, 97, 107, 1200, 350},
        {15, 1, 54, 57, 10, 19, 29, 30, 50, 99, 109, 1400, 500},
        {18, 1, 54, 57, 10, 19, 29, 30, 50, 99, 109, 1400, 500},
        {19, 1, 60, 60, 10, 19, 29, 30, 50, 90, 100, 1000, 400},
        {19, 0, 60, 60, 10, 19, 29, 30, 50, 90, 100, 1000, 300},
    };
    for (const AgeLimits& row : table) {
        RecordBuilder builder;
        builder.age(row.age).gender(row.gender);
        DiagProbe diag(builder.record());
        diag.init();
        // Names the row in a failure message, since the checks below are the same lines for every
        // row.
        SCOPED_TRACE("age " + std::to_string(row.age) + " gender " + std::to_string(row.gender));
        EXPECT_EQ(diag.getPRIntervalThres(120), row.pr120);
        EXPECT_EQ(diag.getQRSDurationThres(120), row.qrs120);
        EXPECT_EQ(diag.getRDL20(), row.rdl20);
        EXPECT_EQ(diag.getSDL40(), row.sdl40);
        EXPECT_EQ(diag.getSDL60(), row.sdl60);
        EXPECT_EQ(diag.getRDL60(), row.rdl60);
        EXPECT_EQ(diag.getRDL100(), row.rdl100);
        EXPECT_EQ(diag.getRAXD90(), row.raxd90);
        EXPECT_EQ(diag.getRAXD100(), row.raxd100);
        EXPECT_EQ(diag.getRV1(), row.rv1);
        EXPECT_EQ(diag.getSV6(), row.sv6);
    }
}

// A Q wave must pass three tests at once: the given duration, a depth of at least 100, and a depth
// of at least a quarter of the whole complex.
TEST_F(StatementMachinery, QWaveTestScalesWithTheComplex)
{
    RecordBuilder builder;
    // The complex spans 300, and a quarter of it is 75, so here the fixed minimum of 100 decides.
    // The depth and the 30 ms both lie exactly on their limits and still count.
    builder.qrsOnly(V3, -100, 200, 0).q(V3, -100, 30);
    DiagProbe diag(builder.record());
    diag.init();
    EXPECT_TRUE(diag.QDuration(V3, 30));
    EXPECT_FALSE(diag.QDuration(V3, 32));
    // One unit short of the minimum depth, although still more than a quarter of the complex.
    builder.q(V3, -99, 30);
    EXPECT_FALSE(diag.QDuration(V3, 30));
    builder.qrsOnly(V3, -400, 2000, 0).q(V3, -400, 30);  // needs a quarter of 2400
    EXPECT_FALSE(diag.QDuration(V3, 30));
    builder.q(V3, -700, 30);  // a quarter of 2700 is 675
    EXPECT_TRUE(diag.QDuration(V3, 30));
}

// The diag object reads the builder's record directly, so the later changes take effect without
// another init.
TEST_F(StatementMachinery, LeadMeasuresAndAxisTests)
{
    RecordBuilder builder;
    // Both measures use the larger wave of each direction: R' with 600 beats R with 500, and S'
    // with -400 beats S with -300. The net is 600 - 400 = 200 and the total 600 + 400 = 1000.
    builder.qrsOnly(I, -100, 500, -300).sPrime(I, -400).rPrime(I, 600);
    DiagProbe diag(builder.record());
    diag.init();
    EXPECT_EQ(diag.netQRSAmp(I), 200);
    EXPECT_EQ(diag.totalQRSAmp(I), 1000);

    builder.qrsAxis(100);  // adult: moderate from 91, right from 100
    EXPECT_TRUE(diag.rightAxisDev());
    EXPECT_FALSE(diag.moderateRightAxisDev());
    builder.qrsAxis(95);
    EXPECT_FALSE(diag.rightAxisDev());
    EXPECT_TRUE(diag.moderateRightAxisDev());
    // An axis beyond -90 is counted as right, since on the circle it lies past 180 degrees from
    // the right side.
    builder.qrsAxis(-91);
    EXPECT_TRUE(diag.rightAxisDev());

    EXPECT_FALSE(diag.indeterminateAxis());
    builder.each({I, II, III}, [](RecordBuilder& x, unsigned l) { x.qrsOnly(l, 0, 500, -400).sPrime(l, 0).rPrime(l, 0); });
    EXPECT_TRUE(diag.indeterminateAxis());
}

// Age 5 is chosen because its tachycardia limit of 140 differs from the adult 100, so a copy that
// fell back to adult limits would be noticed.
TEST_F(StatementMachinery, CopyKeepsListsJudgementAndLimits)
{
    RecordBuilder builder;
    builder.age(5);
    DiagProbe diag(builder.record());
    diag.init();
    diag.addResult(diag.rhythmResults, 1570);
    // The copy is used without its own init, so what it holds can only come from the original.
    DiagProbe copy(diag);
    EXPECT_EQ(codesText(copy.rhythmResults), "[1570]");
    EXPECT_EQ(copy.judgement, 9130);
    EXPECT_EQ(copy.tachyLimit, 140u);
}

}  // namespace
