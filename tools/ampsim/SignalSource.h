#pragma once
// The 12-lead signal the simulated amplifier measures: 500 instants per
// second in microvolts, looped for ever (a synthetic record or a real one).

#include "tools/ampsim/SimulatorOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ampsim {

struct Instant {
  std::array<int16_t, 12> leads{};  // I, II, III, aVR, aVL, aVF, V1..V6 in microvolts
  bool pacemakerSpike = false;
};

class SignalSource {
 public:
  // False (with error) when a requested real record cannot be read.
  bool Load(const SimulatorOptions& options, std::string& error);
  // Instant number index of the looped signal (index >= 0).
  Instant At(int64_t index) const;
  int64_t Length() const { return length_; }
  // The signal's own heart rate in beats per minute.
  double RateBpm() const { return rateBpm_; }

 private:
  std::array<std::vector<int16_t>, 12> leads_;
  int64_t length_ = 0;
  double rateBpm_ = 0;
};

}  // namespace ampsim
