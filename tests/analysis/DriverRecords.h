#pragma once
// Record objects and settings for the record analysis driver's tests: synthetic records loaded
// for the whole analysis, and a scope that sets the process-wide analysis mode and parameters and
// puts the earlier ones back.
#include <cstdint>
#include <vector>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgData.h"
#include "tests/analysis/MeasureTestRecords.h"
#include "tests/common/SyntheticEcg.h"

namespace drivertest {

constexpr int16_t kMarker = testecg::kPaceMarker;

// The workstation's parameters (Bazett, bradycardia below 50 bpm, short QTc below 320 ms) and an
// analysis mode, for the lifetime of the scope.
class AnalysisSettings {
 public:
  explicit AnalysisSettings(int mode = 0, int32_t bradyThreshold = 50)
      : savedParams_(brennix::analysisParams()), savedMode_(brennix::analysisMode()) {
    const AnalyParamEx params{1, bradyThreshold, 320};
    SetAnalysisParamEx(&params);
    SetECGAnalysisMode(mode);
  }
  ~AnalysisSettings() {
    SetAnalysisParamEx(&savedParams_);
    SetECGAnalysisMode(savedMode_);
  }
  AnalysisSettings(const AnalysisSettings&) = delete;
  AnalysisSettings& operator=(const AnalysisSettings&) = delete;

 private:
  AnalyParamEx savedParams_;
  int savedMode_;
};

// A 12-lead object holding the synthetic record, statements enabled unless `diag` is false.
inline CEcgData recordOf(const testecg::SyntheticEcg& ecg, bool diag = true) {
  return measuretest::loadSynthetic(ecg, /*axis=*/true, diag);
}

inline CEcgData recordOf(const testecg::EcgSpec& signalSpec, bool diag = true) { return recordOf(testecg::generate(signalSpec), diag); }

// Sinus rhythm at the given rate.
inline testecg::EcgSpec sinusSpec(double bpm = 75, int sampleRate = 500) {
  testecg::EcgSpec signalSpec;
  signalSpec.heartRateBpm = bpm;
  signalSpec.sampleRate = sampleRate;
  return signalSpec;
}

// A paced record: a ventricular spike before each wide QRS, and an atrial one before each P when
// `atrial` is set.
inline testecg::EcgSpec pacedSpec(bool atrial = false) {
  testecg::EcgSpec signalSpec;
  signalSpec.rhythm = testecg::Rhythm::Paced;
  signalSpec.heartRateBpm = 70;
  signalSpec.atrialPacing = atrial;
  return signalSpec;
}

inline bool contains(const std::vector<int32_t>& codes, int32_t code) {
  for (int32_t c : codes)
    if (c == code) return true;
  return false;
}

// Points of a beat that hold the pacemaker marker.
inline std::vector<uint32_t> markerPositions(const std::vector<int16_t>& beat) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < beat.size(); ++i)
    if (beat[i] == kMarker) out.push_back(i);
  return out;
}

}  // namespace drivertest
