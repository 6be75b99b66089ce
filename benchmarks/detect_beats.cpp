// Whole-record beat analysis (pacemaker removal and detectBeats) on synthetic 12-lead records
// of 10 s and 300 s at 500 samples per second, with premature beats, noise and wander.
#include <benchmark/benchmark.h>

#include "analysis/EcgData.h"
#include "benchmarks/analysis_support.h"

namespace {

void detectBeats(benchmark::State& state) {
  const CEcgData prepared = analysisbench::sinusWithEctopyRecord(state.range(0));
  size_t beats = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CEcgData d = prepared;
    state.ResumeTiming();
    d.detectPacemaker();
    benchmark::DoNotOptimize(d.detectBeats());
    beats = d.beatInfo.size();
  }
  state.counters["beats"] = static_cast<double>(beats);
}

BENCHMARK(detectBeats)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
