// Whole-record beat analysis (pacemaker removal and detectBeats) on synthetic 12-lead records
// of 10 s and 300 s at 500 samples per second, with premature beats, noise and wander.
#include <benchmark/benchmark.h>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace {

CData recordOf(int seconds) {
  testecg::EcgSpec spec;
  spec.seconds = seconds;
  spec.heartRateBpm = 75;
  spec.ventricularPrematureBeats = {5, 40, 200};
  spec.supraventricularPrematureBeats = {12, 100};
  spec.noiseUvRms = 15;
  spec.baselineWanderUv = 200;
  const testecg::SyntheticEcg ecg = testecg::generate(spec);
  CData d;
  d.init(12, 500, static_cast<uint32_t>(seconds));
  for (int lead = 0; lead < 12; ++lead) d.leadData[lead] = ecg.leads[lead];
  return d;
}

void detectBeats(benchmark::State& state) {
  const CData prepared = recordOf(static_cast<int>(state.range(0)));
  size_t beats = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CData d = prepared;
    state.ResumeTiming();
    d.detectPacemaker();
    benchmark::DoNotOptimize(d.detectBeats());
    beats = d.beatInfo.size();
  }
  state.counters["beats"] = static_cast<double>(beats);
}

BENCHMARK(detectBeats)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
