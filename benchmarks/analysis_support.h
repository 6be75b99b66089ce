#pragma once
// What the analysis benchmarks share: the synthetic sinus record with premature beats, noise and
// baseline wander, and a record object loaded with a synthetic record.
#include <cstdint>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace analysisbench {

// Sinus rhythm at 75 per minute with ventricular and supraventricular premature beats, 15 µV of
// noise and 200 µV of baseline wander, at 500 samples per second.
inline testecg::EcgSpec sinusWithEctopySpec(double seconds) {
  testecg::EcgSpec signalSpec;
  signalSpec.seconds = seconds;
  signalSpec.heartRateBpm = 75;
  signalSpec.ventricularPrematureBeats = {5, 40, 200};
  signalSpec.supraventricularPrematureBeats = {12, 100};
  signalSpec.noiseUvRms = 15;
  signalSpec.baselineWanderUv = 200;
  return signalSpec;
}

// A 12-lead record object holding the generated record: age 50, male, axes and statements on.
inline CEcgData recordOf(const testecg::EcgSpec& signalSpec) {
  const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
  CEcgData d;
  d.init(12, static_cast<uint32_t>(signalSpec.sampleRate), static_cast<uint32_t>(signalSpec.seconds), 50, true, true, true);
  for (int lead = 0; lead < 12; ++lead) d.leadData[lead] = ecg.leads[lead];
  return d;
}

// sinusWithEctopySpec of the given length in such a record object.
inline CEcgData sinusWithEctopyRecord(int64_t seconds) {
  return recordOf(sinusWithEctopySpec(static_cast<double>(seconds)));
}

}  // namespace analysisbench
