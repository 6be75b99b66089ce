#pragma once
// Runs the beat analysis on a synthetic record and matches its beats with the known truth.
#include <cstdlib>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace beattest {

struct SyntheticRun {
  testecg::SyntheticEcg ecg;
  CData data;
  bool ok = false;
  // truth beat index of every detected beat, -1 when it matches none (a false detection)
  std::vector<int> truthOf;
  int missed = 0;  // truth beats away from the record ends that no detection matched
};

inline SyntheticRun analyse(const testecg::EcgSpec& signalSpec) {
  SyntheticRun run;
  run.ecg = testecg::generate(signalSpec);
  const uint32_t seconds = static_cast<uint32_t>(signalSpec.seconds);
  run.data.init(12, static_cast<uint32_t>(signalSpec.sampleRate), seconds);
  for (int lead = 0; lead < 12; ++lead) {
    std::vector<int16_t> samples = run.ecg.leads[lead];
    samples.resize(run.data.lenInPoint, 0);
    run.data.leadData[lead] = samples;
  }
  run.data.detectPacemaker();
  run.ok = run.data.detectBeats();
  const int msPerPoint = 1000 / signalSpec.sampleRate;
  const int window = 150 / msPerPoint;
  const std::vector<testecg::Beat>& truth = run.ecg.beats;
  std::vector<bool> used(truth.size(), false);
  for (uint32_t position : run.data.detectPositions) {
    int best = -1;
    for (size_t t = 0; t < truth.size(); ++t)
      if (!used[t] && std::abs(static_cast<int>(position) - truth[t].rPeak) <= window) {
        best = static_cast<int>(t);
        break;
      }
    if (best >= 0) used[best] = true;
    run.truthOf.push_back(best);
  }
  // Beats in the first 200 ms or the last 300 ms may be trimmed by design.
  const int len = static_cast<int>(run.data.lenInPoint);
  for (size_t t = 0; t < truth.size(); ++t)
    if (!used[t] && truth[t].qrsOnset >= 200 / msPerPoint && truth[t].rPeak <= len - 300 / msPerPoint)
      ++run.missed;
  return run;
}

inline int falseDetections(const SyntheticRun& run) {
  int n = 0;
  for (int t : run.truthOf) n += t < 0;
  return n;
}

// PR and QT that fit the RR interval at any rate.
inline testecg::EcgSpec regularSpec(double bpm, int rate = 500) {
  testecg::EcgSpec signalSpec;
  signalSpec.sampleRate = rate;
  signalSpec.heartRateBpm = bpm;
  const double rrMs = 60000.0 / bpm;
  signalSpec.qtMs = std::min(380.0, 0.45 * rrMs + 60.0);
  signalSpec.prMs = std::min(160.0, 0.3 * rrMs);
  signalSpec.pMs = std::min(100.0, 0.2 * rrMs);
  return signalSpec;
}

}  // namespace beattest
