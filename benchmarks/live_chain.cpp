// The acquisition's per-instant work: 12 leads through RemoveDataPacemaker, RemoveDataDC and
// Filter, then the live detector. Items are sample instants (500 per second of recording).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace {

const std::vector<int16_t>& stream() {
  static const std::vector<int16_t> samples = [] {
    testecg::EcgSpec signalSpec;
    signalSpec.seconds = 20;
    signalSpec.heartRateBpm = 75;
    signalSpec.noiseUvRms = 20;
    signalSpec.baselineWanderUv = 200;
    signalSpec.mainsUv = 50;
    return testecg::generate(signalSpec).interleaved();
  }();
  return samples;
}

// Arguments: high-pass, low-pass and notch code.
void LiveChain(benchmark::State& state) {
  const int highPass = static_cast<int>(state.range(0));
  const int lowPass = static_cast<int>(state.range(1));
  const int notch = static_cast<int>(state.range(2));
  SetFilter(highPass, lowPass, notch, 12, 500, false);
  CRTQrsDetect detector(500);
  const std::vector<int16_t>& samples = stream();
  const size_t instants = samples.size() / 12;
  size_t i = 0;
  for (auto _ : state) {
    std::array<int16_t, 12> values;
    bool marker = false;
    for (int lead = 0; lead < 12; ++lead) {
      const int v = RemoveDataPacemaker(samples[i * 12 + lead], lead, false);
      int16_t s = RemoveDataDC(lead, v, highPass == 19, false);
      Filter(s, lead, marker);
      values[lead] = s;
    }
    if (!marker) benchmark::DoNotOptimize(detector.HRMonitor(values.data(), 12));
    if (++i == instants) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

BENCHMARK(LiveChain)
    ->Args({14, 12, 2})   // the program's defaults
    ->Args({14, 3, 0})    // strongest muscle filter with the 50 Hz notch
    ->Args({18, 7, 1})
    ->Args({19, 12, 2})   // baseline filter off: the remover's own recursive high-pass
    ->Args({13, 12, 1});
