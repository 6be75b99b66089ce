// Axis statements (deviation, S1-S2-S3) and the miscellaneous ones: arm-lead reversal, low
// voltage, dextrocardia, long and short QTc.
#include <gtest/gtest.h>

#include "InterpretationCases.h"

namespace interpretation_test {

namespace {
using B = RecordBuilder;

// In each of the three leads S is deeper than R is high, which gives the pattern at these depths.
// The table shows a second way, with S smaller than R but 10 µV deeper than here, and a lower
// bound: R 100 with S -199 in III is not enough.
void s1s2s3(B& b)
{
    b.r(I, 200).s(I, -300).r(II, 300).s(II, -400).r(III, 200).s(III, -700);
}

void reversedArms(B& b)
{
    b.r(I, 200).s(I, -800).t(I, 0, -200).pPos(I, 0).pNeg(I, -80);
}

// Every QRS small: limb leads 400 µV, chest leads 900 µV peak to peak.
void lowLimbVoltage(B& b)
{
    // R 300 and S -100 give 400 µV peak to peak. The case that raises R in II to 401 makes 501 and
    // loses the statement, so one larger limb lead is enough.
    b.each({I, II, III, aVL, aVF}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 300, -100); });
    b.qrsOnly(aVR, 0, 100, -300);
}
void lowChestVoltage(B& b)
{
    // R 400 and S -500 give 900 µV in each chest lead, with the limb leads left as the builder set
    // them.
    b.each({V1, V2, V3, V4, V5, V6}, [](B& x, unsigned l) { x.qrsOnly(l, 0, 400, -500); });
}

// The QRS axis of 120 also meets the right axis rule, so 7100 is expected next to 8200 and stays
// when a changed P takes 8200 away.
void dextrocardiaPattern(B& b)
{
    b.qrsAxis(120).pAxis(100).r(I, 100).r(V6, 400).s(V6, -500).pPos(V6, 0).pNeg(V6, -30);
}
}  // namespace

// Most limits are tested from both sides, such as axis 110 and 111 or QTc 480 and 482 ms. Cases
// that combine a pattern with a change call the helper first, because a later call on the builder
// replaces the earlier value.
std::vector<StatementCase> axisAndMiscellaneousCases()
{
    // An expected list starts with the judgement, followed by the rhythm and then the finding.
    // Arm-lead reversal is the exception: it ends the run, so 101 stands there without a rhythm
    // statement.
    return {
        {"NorthwestAxisAbove180", [](B& b) { b.qrsAxis(181); }, {9140, 1100, 7300}},
        {"RightAxisDeviationAt180", [](B& b) { b.qrsAxis(180); }, {9130, 1100, 7100}},
        {"RightAxisDeviationFrom111", [](B& b) { b.qrsAxis(111); }, {9130, 1100, 7100}},
        {"ModerateRightAxisAt110", [](B& b) { b.qrsAxis(110); }, {9110, 1100, 7102}},
        {"ModerateRightAxisFrom91", [](B& b) { b.qrsAxis(91); }, {9110, 1100, 7102}},
        {"NoAxisStatementAt90", [](B& b) { b.qrsAxis(90); }, {9110, 1100}},
        {"NoAxisStatementAtMinus30", [](B& b) { b.qrsAxis(-30); }, {9110, 1100}},
        {"LeftAxisDeviationBelowMinus30", [](B& b) { b.qrsAxis(-31); }, {9130, 1100, 7200}},

        {"S1S2S3Pattern", s1s2s3, {9130, 1100, 7400}},
        {"S1S2S3PatternByDeepS",
         [](B& b) { b.r(I, 500).s(I, -310).r(II, 500).s(II, -410).r(III, 800).s(III, -710); }, {9130, 1100, 7400}},
        {"NoS1S2S3PatternBefore17", [](B& b) { s1s2s3(b); b.age(16); }, {9110, 1100}},
        {"NoS1S2S3PatternWithShallowS", [](B& b) { s1s2s3(b); b.r(III, 100).s(III, -199); }, {9110, 1100}},
        {"NoS1S2S3PatternWithRPrime", [](B& b) { s1s2s3(b); b.rPrime(II, 100); }, {9110, 1100}},

        {"ArmLeadsReversedEndsTheRun", reversedArms, {9140, 101}},
        {"ArmLeadsReversedHidesEveryOtherFinding", [](B& b) { reversedArms(b); b.prMs(220).qrsAxis(-45); },
         {9140, 101}},
        {"ArmLeadsReversedNeedsNegativePInIWithConstantP",
         [](B& b) { reversedArms(b); b.pPos(I, 80).pNeg(I, -80); }, {9110, 1100}},
        {"ArmLeadsReversedIgnoresPWithoutConstantP",
         [](B& b) { reversedArms(b); b.pPos(I, 80).pNeg(I, 0).pStatus(2); }, {9140, 101}},
        {"ArmLeadsReversedNeedsLargeV6", [](B& b) { reversedArms(b); b.r(V6, 399); }, {9110, 1100}},

        {"LowVoltageEverywhere", [](B& b) { lowLimbVoltage(b); lowChestVoltage(b); }, {9140, 1100, 8100}},
        {"LowVoltageInLimbLeads", lowLimbVoltage, {9120, 1100, 8101}},
        {"LowVoltageInChestLeads", lowChestVoltage, {9120, 1100, 8102}},
        {"LimbVoltageOf501IsNotLow", [](B& b) { lowLimbVoltage(b); b.r(II, 401); }, {9110, 1100}},
        {"NoLowVoltageWithQRSOnePointAboveTheLimit",
         [](B& b) { lowLimbVoltage(b); lowChestVoltage(b); b.qrsMs(122); }, {9110, 1100}},

        {"Dextrocardia", dextrocardiaPattern, {9130, 1100, 7100, 8200}},
        {"NoDextrocardiaWithUprightPInV6", [](B& b) { dextrocardiaPattern(b); b.pNeg(V6, -19); },
         {9130, 1100, 7100}},
        {"NoDextrocardiaWithPAxis90", [](B& b) { dextrocardiaPattern(b); b.pAxis(90); }, {9130, 1100, 7100}},

        {"LongQTcAbove480ms", [](B& b) { b.qtcMs(482); }, {9140, 1100, 8304}},
        {"NoLongQTcAt480ms", [](B& b) { b.qtcMs(480); }, {9110, 1100}},
        {"ShortQTcBelow320ms", [](B& b) { b.qtcMs(318); }, {9140, 1100, 8305}},
        {"NoShortQTcAt320ms", [](B& b) { b.qtcMs(320); }, {9110, 1100}},
        {"ShortQTcBelow140bpm", [](B& b) { b.qtcMs(318).heartRate(139); }, {9140, 1120, 8305}},
        {"NoShortQTcAt140bpm", [](B& b) { b.qtcMs(318).heartRate(140); }, {9140, 1120}},
        {"NoQTcStatementWithABundleBranchBlock", [](B& b) { b.qtcMs(482).qrsMs(130); }, {9130, 1100, 2320}},
    };
}

}  // namespace interpretation_test

namespace {
using namespace interpretation_test;
// Adds nothing to StatementTable; it gives this table a suite name of its own for TEST_P and the
// instantiation.
class AxisAndMiscellaneousStatements : public StatementTable {};
TEST_P(AxisAndMiscellaneousStatements, ProduceExactlyTheExpectedStatements)
{
    // The complete list is compared, so an unexpected extra statement fails a case just as a
    // missing one does, and a mismatch prints both lists as text.
    EXPECT_EQ(codesText(runCase(GetParam())), codesText(GetParam().expected));
}
// ValuesIn copies the cases, so the temporary vector returned by the function need not outlive
// this statement.
INSTANTIATE_TEST_SUITE_P(Table, AxisAndMiscellaneousStatements, ::testing::ValuesIn(axisAndMiscellaneousCases()),
                         CaseName());
}  // namespace
