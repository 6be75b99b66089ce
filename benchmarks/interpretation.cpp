// Speed of the statement stage and the Minnesota coding on one measured 12-lead record: left
// ventricular hypertrophy with strain, a first-degree AV block and occasional ventricular
// premature beats, so that most rules run to their end.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/EcgData.h"
#include "analysis/interpretation/InterpretationStage.h"

namespace {

struct LeadValues {
    int16_t q, r, s, tPos, tNeg, pPos, pNeg, j, stMid, stEnd;
};

// Measured values of the averaged beat per lead (µV), at 500 samples per second.
constexpr LeadValues kLeads[12] = {
    {-60, 1100, -150, 150, 0, 90, 0, -30, -50, -80},     // I
    {-50, 1300, -200, 250, 0, 130, 0, 0, 0, 20},         // II
    {0, 450, -250, 120, 0, 60, 0, 0, 10, 30},            // III
    {0, 120, -1100, 0, -200, 0, -100, 10, 10, 10},       // aVR
    {0, 1300, -200, 60, -80, 40, 0, -40, -60, -90},      // aVL
    {0, 800, -250, 200, 0, 100, 0, 0, 0, 20},            // aVF
    {0, 300, -2400, 500, 0, 70, -120, 80, 100, 120},     // V1
    {0, 500, -2600, 700, 0, 80, 0, 100, 150, 180},       // V2
    {0, 1100, -1600, 500, 0, 80, 0, 50, 80, 100},        // V3
    {-90, 2200, -800, 300, -60, 80, 0, -20, -40, -70},   // V4
    {-100, 3200, -400, 150, -150, 80, 0, -50, -90, -120},// V5
    {-80, 2600, -200, 100, -180, 80, 0, -50, -80, -110}, // V6
};

CEcgData measuredRecord()
{
    CEcgData record;
    record.init(12, 500, 10, 64, true, true, true);
    record.pStatus = 1;
    record.heartRate = 72;
    record.prInterval = 112;  // 224 ms
    record.qrsDuration = 52;
    record.qtInterval = 200;
    record.qtcInterval = 215;
    record.pAxis = 55;
    record.qrsAxis = -10;
    record.tAxis = 150;
    record.pOnset = 100;
    record.pOffset = 155;
    record.qrsOnset = 212;
    record.qrsOffset = 264;
    record.tOffset = 412;
    record.avrRRInterval = 416;
    record.rrDeviation = 20;
    record.beatInfo.resize(12);
    for (std::size_t i = 0; i < record.beatInfo.size(); ++i) {
        record.beatInfo[i].rhythmClass = (i == 4 || i == 8) ? 2 : 0;
        record.beatInfo[i].rrInterval = 416;
    }
    for (unsigned lead = 0; lead < 12; ++lead) {
        const LeadValues& v = kLeads[lead];
        tagDMLEADINFO& out = record.leads[lead];
        out.qrs.q = {v.q ? 10u : 0u, v.q};
        out.qrs.r = {22, v.r};
        out.qrs.s = {12, v.s};
        out.qrs.area = v.r + v.s;
        out.qrs.areaRatio = 0.3f;
        out.tPosAmplitude = v.tPos;
        out.tNegAmplitude = v.tNeg;
        out.pPos = {v.pPos ? 40u : 0u, v.pPos};
        out.pNeg = {v.pNeg ? 30u : 0u, v.pNeg};
        out.jAmplitude = v.j;
        out.stMid = v.stMid;
        out.stEnd = v.stEnd;
        out.st40 = v.stMid;
        out.st60 = static_cast<int16_t>((v.stMid + v.stEnd) / 2);
        const uint32_t marks[5] = {100, 155, 212, 264, 412};
        for (int k = 0; k < 5; ++k)
            out.wavePos[k] = marks[k];
    }
    return record;
}

void StatementStage(benchmark::State& state)
{
    CEcgData record = measuredRecord();
    for (auto _ : state) {
        CEcgDiag diag(record);
        diag.init();
        diag.runDiag(true);
        diag.saveDiagResult(record.diagResult);
        benchmark::DoNotOptimize(record.diagResult.data());
    }
    state.SetLabel(std::to_string(record.diagResult.size()) + " codes");
}
BENCHMARK(StatementStage);

void MinnesotaCoding(benchmark::State& state)
{
    CEcgData record = measuredRecord();
    std::size_t count = 0;
    for (auto _ : state) {
        CMinnesotaCode coding(record.getDMBI(), record.beatInfo, record.msPerPoint);
        coding.calcCodes();
        count = coding.getCodes().size();
        benchmark::DoNotOptimize(coding.getCodes().data());
    }
    state.SetLabel(std::to_string(count) + " codes");
}
BENCHMARK(MinnesotaCoding);

void StatementsAndMinnesotaTogether(benchmark::State& state)
{
    CEcgData record = measuredRecord();
    for (auto _ : state) {
        brennix::interpretation::produceStatementsAndCodes(record);
        benchmark::DoNotOptimize(record.minnesotaCode.data());
    }
}
BENCHMARK(StatementsAndMinnesotaTogether);

}  // namespace
