// The record analysis built so far on synthetic 12-lead records of 10 s and 300 s at 500 samples
// per second (premature beats, noise, wander): the measurement stages alone on a finished beat
// list, and the whole chain from pacemaker removal through beat analysis, measurement,
// interpretation statements and Minnesota coding.
#include <benchmark/benchmark.h>

#include "analysis/EcgData.h"
#include "analysis/measure/MeasurementSequence.h"
#include "benchmarks/analysis_support.h"

namespace {

// Dominant beats, wave marks and measurements on a record whose beat list is complete.
void measurementStages(benchmark::State& state) {
  CEcgData prepared = analysisbench::sinusWithEctopyRecord(state.range(0));
  prepared.detectPacemaker();
  if (!prepared.detectBeats()) {
    state.SkipWithError("beat analysis found no beats");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    CEcgData d = prepared;
    state.ResumeTiming();
    benchmark::DoNotOptimize(brennix::measure::measureRecord(d));
  }
  state.counters["beats"] = static_cast<double>(prepared.beatInfo.size());
}

void wholeRecordAnalysis(benchmark::State& state) {
  const CEcgData prepared = analysisbench::sinusWithEctopyRecord(state.range(0));
  size_t statements = 0, codes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEcgData d = prepared;
    state.ResumeTiming();
    d.detectPacemaker();
    if (!d.detectBeats() || !brennix::measure::measureRecord(d)) {
      state.SkipWithError("record not measured");
      return;
    }
    CEcgDiag diag(d);
    diag.init();
    diag.runDiag(true);
    diag.saveDiagResult(d.diagResult);
    CMinnesotaCode minnesota(d, d.beatInfo, d.msPerPoint);
    minnesota.calcCodes();
    d.minnesotaCode = minnesota.getCodes();
    statements = d.diagResult.size();
    codes = d.minnesotaCode.size();
  }
  state.counters["statements"] = static_cast<double>(statements);
  state.counters["minnesota"] = static_cast<double>(codes);
}

BENCHMARK(measurementStages)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeRecordAnalysis)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
