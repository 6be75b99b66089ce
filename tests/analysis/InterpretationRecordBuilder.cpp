/*
 * Fills a complete measured ECG record in memory and runs the library's statement or Minnesota
 * stage on it, so a test states only what differs from a healthy adult. The constructor writes the
 * global values, the beat list and all twelve leads; the setters then overwrite single values and
 * return the same builder for chaining. Related fields are mostly not recomputed, so a later call
 * wins and a test must change every value its rule reads. Library settings live outside the record
 * and must be in place before statementsOf runs.
 */
#include "InterpretationRecordBuilder.h"

#include <algorithm>
#include <sstream>

#include "analysis/AnalysisGlobals.h"

namespace interpretation_test {

namespace {

// One row of starting amplitudes in µV, with negative waves carrying a minus sign. The rows must
// follow the order of the Lead enum, because the constructor uses the row number as the lead
// index.
struct NormalLead {
    int q, r, s;
    int tPos, tNeg;
    int pPos, pNeg;
};

// A healthy adult: R growing from V1 to V5, upright T and P except in aVR.
constexpr NormalLead kNormal[12] = {
    {-50, 800, -150, 250, 0, 80, 0},    // I
    {-50, 1000, -200, 300, 0, 120, 0},  // II
    {0, 400, -200, 100, 0, 60, 0},      // III
    {0, 100, -800, 0, -250, 0, -90},    // aVR
    {0, 300, -300, 80, 0, 30, 0},       // aVL
    {0, 700, -200, 200, 0, 90, 0},      // aVF
    {0, 300, -1000, 100, 0, 60, -40},   // V1
    {0, 600, -1400, 500, 0, 80, 0},     // V2
    {0, 900, -900, 500, 0, 80, 0},      // V3
    {-80, 1400, -600, 450, 0, 80, 0},   // V4
    {-80, 1500, -400, 350, 0, 80, 0},   // V5
    {-60, 1200, -200, 300, 0, 80, 0},   // V6
};

// Marks in points of 2 ms. They have to agree with the intervals set in the constructor: PR is 180
// - 100 = 80 points (160 ms), QRS is 225 - 180 = 45 (90 ms) and QT is 370 - 180 = 190 (380 ms).
constexpr uint32_t kPOnset = 100, kPOffset = 150, kQrsOnset = 180, kQrsOffset = 225, kTOffset = 370;

}  // namespace

RecordBuilder::RecordBuilder()
{
    record_.init(12, 500, 10, 50, true, true, true);
    record_.pStatus = 1;
    record_.heartRate = 70;
    record_.prInterval = points(160);
    record_.qrsDuration = points(90);
    record_.qtInterval = points(380);
    record_.qtcInterval = points(410);
    record_.pAxis = 60;
    record_.qrsAxis = 60;
    record_.tAxis = 45;
    record_.pOnset = kPOnset;
    record_.pOffset = kPOffset;
    record_.qrsOnset = kQrsOnset;
    record_.qrsOffset = kQrsOffset;
    record_.tOffset = kTOffset;
    // 428 points are 856 ms, which fits the rate of 70 bpm, as 60000 / 856 is about 70.1.
    rr(428, 5);
    // The explicit vector gives twelve beats of class 0. A braced {12, 0} would pick the
    // initializer_list overload and give two beats, of classes 12 and 0.
    beats(std::vector<int>(12, 0));

    for (unsigned index = 0; index < 12; ++index) {
        const NormalLead& normal = kNormal[index];
        tagDMLEADINFO& leadRecord = record_.leads[index];
        if (normal.q != 0)
            q(index, normal.q, 10);
        r(index, normal.r, 40);
        s(index, normal.s, 20);
        leadRecord.tPosAmplitude = static_cast<int16_t>(normal.tPos);
        leadRecord.tNegAmplitude = static_cast<int16_t>(normal.tNeg);
        if (normal.pPos != 0)
            pPos(index, normal.pPos, 40);
        if (normal.pNeg != 0)
            pNeg(index, normal.pNeg, 20);
        // The order must match the WAVEPOS_ indices, which qrsMs, leadQrsWidthMs and leadPRMs
        // later use on the same array.
        const uint32_t marks[5] = {kPOnset, kPOffset, kQrsOnset, kQrsOffset, kTOffset};
        std::copy(std::begin(marks), std::end(marks), leadRecord.wavePos);
    }
}

RecordBuilder& RecordBuilder::age(int years) { record_.age = static_cast<int16_t>(years); return *this; }
RecordBuilder& RecordBuilder::gender(int male) { record_.gender = static_cast<uint8_t>(male); return *this; }
RecordBuilder& RecordBuilder::pStatus(int status) { record_.pStatus = status; return *this; }
// Changes the rate alone. The RR average and the beat intervals stay, so a rate limit can be
// tested without touching regularity.
RecordBuilder& RecordBuilder::heartRate(uint32_t bpm) { record_.heartRate = bpm; return *this; }
RecordBuilder& RecordBuilder::prMs(uint32_t ms) { record_.prInterval = points(ms); return *this; }
RecordBuilder& RecordBuilder::qtcMs(uint32_t ms) { record_.qtcInterval = points(ms); return *this; }
RecordBuilder& RecordBuilder::pAxis(int32_t degrees) { record_.pAxis = degrees; return *this; }
RecordBuilder& RecordBuilder::qrsAxis(int32_t degrees) { record_.qrsAxis = degrees; return *this; }

// Keeps the QRS onsets and moves the offsets, so duration and marks stay in step. For 122 ms, 61
// points put the offset at 180 + 61 = 241. The QT interval and the T offset do not move.
RecordBuilder& RecordBuilder::qrsMs(uint32_t ms)
{
    record_.qrsDuration = points(ms);
    record_.qrsOffset = record_.qrsOnset + points(ms);
    for (tagDMLEADINFO& leadRecord : record_.leads)
        leadRecord.wavePos[WAVEPOS_QRS_OFFSET] = leadRecord.wavePos[WAVEPOS_QRS_ONSET] + points(ms);
    return *this;
}

// Moves the global P offset only; the P marks in the leads keep their 50 points.
RecordBuilder& RecordBuilder::pDurationMs(uint32_t ms)
{
    record_.pOffset = record_.pOnset + points(ms);
    return *this;
}

RecordBuilder& RecordBuilder::rr(uint32_t averagePoints, uint32_t deviationPoints)
{
    record_.avrRRInterval = averagePoints;
    record_.rrDeviation = deviationPoints;
    return *this;
}

RecordBuilder& RecordBuilder::beats(std::initializer_list<int> classes, uint32_t rrPoints)
{
    return beats(std::vector<int>(classes), rrPoints);
}

RecordBuilder& RecordBuilder::beats(const std::vector<int>& classes, uint32_t rrPoints)
{
    // Replaces the whole list, so beatRR has to come after beats or its change is lost.
    record_.beatInfo.assign(classes.size(), tagBEATINFO{});
    for (std::size_t i = 0; i < classes.size(); ++i) {
        tagBEATINFO& beat = record_.beatInfo[i];
        beat.rhythmClass = classes[i];
        beat.morphClass = classes[i] == 0 ? 0 : 1;
        beat.rrInterval = rrPoints;
        // Evenly spaced onsets: with 428 points, beat 2 lies at 200 + 856 = 1056. A later beatRR
        // changes the interval but leaves the onsets where they are.
        beat.qrsOnset = 200 + static_cast<uint32_t>(i) * rrPoints;
    }
    return *this;
}

RecordBuilder& RecordBuilder::beatRR(std::size_t beat, uint32_t rrPoints)
{
    // at() throws std::out_of_range for a beat outside the list.
    record_.beatInfo.at(beat).rrInterval = rrPoints;
    return *this;
}

namespace {
void setWave(tagWAVEPART& wave, int amplitude, uint32_t points)
{
    wave.amplitude = static_cast<int16_t>(amplitude);
    // Amplitude 0 means the wave is absent, so its width is cleared too and no rule can read a
    // duration without a wave.
    wave.duration = amplitude == 0 ? 0 : points;
}
}  // namespace

RecordBuilder& RecordBuilder::q(unsigned l, int a, uint32_t ms) { setWave(lead(l).qrs.q, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::r(unsigned l, int a, uint32_t ms) { setWave(lead(l).qrs.r, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::s(unsigned l, int a, uint32_t ms) { setWave(lead(l).qrs.s, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::rPrime(unsigned l, int a, uint32_t ms) { setWave(lead(l).qrs.rPrime, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::sPrime(unsigned l, int a, uint32_t ms) { setWave(lead(l).qrs.sPrime, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::pPos(unsigned l, int a, uint32_t ms) { setWave(lead(l).pPos, a, points(ms)); return *this; }
RecordBuilder& RecordBuilder::pNeg(unsigned l, int a, uint32_t ms) { setWave(lead(l).pNeg, a, points(ms)); return *this; }

RecordBuilder& RecordBuilder::qrsOnly(unsigned l, int qa, int ra, int sa)
{
    // 10 ms is the Q width of the starting record; q() by itself would default to 20 ms.
    q(l, qa, 10);
    r(l, ra);
    return s(l, sa);
}

RecordBuilder& RecordBuilder::t(unsigned l, int positive, int negative)
{
    lead(l).tPosAmplitude = static_cast<int16_t>(positive);
    lead(l).tNegAmplitude = static_cast<int16_t>(negative);
    return *this;
}

RecordBuilder& RecordBuilder::j(unsigned l, int amplitude)
{
    lead(l).jAmplitude = static_cast<int16_t>(amplitude);
    return *this;
}

RecordBuilder& RecordBuilder::stMidEnd(unsigned l, int mid, int end)
{
    lead(l).stMid = static_cast<int16_t>(mid);
    lead(l).stEnd = static_cast<int16_t>(end);
    return *this;
}

RecordBuilder& RecordBuilder::st4060(unsigned l, int st40, int st60)
{
    lead(l).st40 = static_cast<int16_t>(st40);
    lead(l).st60 = static_cast<int16_t>(st60);
    return *this;
}

RecordBuilder& RecordBuilder::area(unsigned l, int32_t value, float ratio)
{
    lead(l).qrs.area = value;
    lead(l).qrs.areaRatio = ratio;
    return *this;
}

RecordBuilder& RecordBuilder::delta(unsigned l) { lead(l).deltaWave = true; return *this; }
RecordBuilder& RecordBuilder::tProminent(unsigned l) { lead(l).tProminent = true; return *this; }

RecordBuilder& RecordBuilder::leadQrsWidthMs(unsigned l, uint32_t ms)
{
    lead(l).wavePos[WAVEPOS_QRS_OFFSET] = lead(l).wavePos[WAVEPOS_QRS_ONSET] + points(ms);
    return *this;
}

// Moves this lead's P onset back from its QRS onset: 200 ms gives 180 - 100 = 80. The subtraction
// is unsigned, so with the onset at 180 the PR must not exceed 180 points. The global prInterval
// is unchanged.
RecordBuilder& RecordBuilder::leadPRMs(unsigned l, uint32_t ms)
{
    lead(l).wavePos[WAVEPOS_P_ONSET] = lead(l).wavePos[WAVEPOS_QRS_ONSET] - points(ms);
    return *this;
}

RecordBuilder& RecordBuilder::each(std::initializer_list<unsigned> leads,
                                   const std::function<void(RecordBuilder&, unsigned)>& change)
{
    for (unsigned l : leads)
        change(*this, l);
    return *this;
}

// Hands over the raw record without converting ms, so intervals written here must already be in
// points.
RecordBuilder& RecordBuilder::with(const std::function<void(CEcgData&)>& change)
{
    change(record_);
    return *this;
}

std::vector<int32_t> statementsOf(RecordBuilder& builder)
{
    CEcgData& rec = builder.record();
    CEcgDiag diag(rec);
    diag.init();
    // The mode is asked from the library at this moment, so it must be set before the call.
    diag.runDiag(brennix::isFullAnalysisMode());
    diag.saveDiagResult(rec.diagResult);
    return rec.diagResult;
}

std::vector<int32_t> minnesotaOf(RecordBuilder& builder)
{
    CMinnesotaCode coding(builder.record().getDMBI(), builder.record().beatInfo, builder.record().msPerPoint);
    coding.calcCodes();
    return coding.getCodes();
}

// Each index must lie below count, as it is not checked. For a repeated index the last pair wins.
std::vector<int> beatsWith(std::initializer_list<std::pair<int, int>> ectopic, int count)
{
    std::vector<int> classes(count, 0);
    for (auto [index, beatClass] : ectopic)
        classes[index] = beatClass;
    return classes;
}

// Turning the list into text lets a failed comparison print both lists whole; an empty list gives
// "[]".
std::string codesText(const std::vector<int32_t>& codes)
{
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < codes.size(); ++i)
        text << (i ? ", " : "") << codes[i];
    text << "]";
    return text.str();
}

bool containsCode(const std::vector<int32_t>& codes, int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Differs from the library defaults only in the second value, 50 instead of 60. The settings
// outlast the test, so each call needs restoreLibraryDefaults afterwards.
void useWorkstationSettings()
{
    const AnalyParamEx workstation{1, 50, 320};
    SetAnalysisParamEx(&workstation);
    SetECGAnalysisMode(0);
}

void restoreLibraryDefaults()
{
    const AnalyParamEx defaults{1, 60, 320};
    SetAnalysisParamEx(&defaults);
    SetECGAnalysisMode(0);
}

}  // namespace interpretation_test

#include "InterpretationCases.h"

namespace interpretation_test {

// A new builder for each case keeps one case's changes out of the next. The library settings are
// left to the caller.
std::vector<int32_t> runCase(const StatementCase& testCase)
{
    RecordBuilder builder;
    testCase.build(builder);
    return statementsOf(builder);
}

}  // namespace interpretation_test
