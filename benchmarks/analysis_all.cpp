// The whole record analysis (analysis_all) on one core, with the workstation's parameters, on
// synthetic 12-lead records of 10 s and 300 s at 500 per second: sinus rhythm with premature
// beats, noise and baseline wander, and a paced record with atrial and ventricular spikes.
#include <benchmark/benchmark.h>

#include "analysis/EcgData.h"
#include "benchmarks/analysis_support.h"

namespace {

void runAnalysis(benchmark::State& state, const testecg::EcgSpec& signalSpec) {
  const AnalyParamEx params{1, 50, 320};
  SetAnalysisParamEx(&params);
  const CEcgData prepared = analysisbench::recordOf(signalSpec);
  size_t statements = 0, beats = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEcgData d = prepared;  // one object is analysed once
    state.ResumeTiming();
    if (d.analysis_all() != 1) {
      state.SkipWithError("record not analysed");
      return;
    }
    statements = d.diagResult.size();
    beats = d.beatInfo.size();
  }
  state.counters["beats"] = static_cast<double>(beats);
  state.counters["statements"] = static_cast<double>(statements);
}

void sinusWithEctopy(benchmark::State& state) {
  runAnalysis(state, analysisbench::sinusWithEctopySpec(static_cast<double>(state.range(0))));
}

void paced(benchmark::State& state) {
  testecg::EcgSpec signalSpec;
  signalSpec.seconds = static_cast<double>(state.range(0));
  signalSpec.rhythm = testecg::Rhythm::Paced;
  signalSpec.atrialPacing = true;
  signalSpec.heartRateBpm = 70;
  runAnalysis(state, signalSpec);
}

BENCHMARK(sinusWithEctopy)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(paced)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
