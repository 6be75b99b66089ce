#pragma once
// The 12-lead signal the simulated amplifier measures: 500 instants per
// second in microvolts, looped for ever (a synthetic record or a real one).
// The loop joins the signal between two beats one RR interval apart, so the
// simulated patient's rhythm has no seam: a real record plays from its start
// to shortly before its last marked beat, then repeats from the same point
// before its first marked beat.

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
  // The repeated part of the signal: [LoopStart(), LoopEnd()).
  int64_t LoopStart() const { return loopStart_; }
  int64_t LoopEnd() const { return loopEnd_; }
  // The signal's own heart rate in beats per minute.
  double RateBpm() const { return rateBpm_; }

 private:
  // Where instant number index lies in the stored signal.
  int64_t Position(int64_t index) const;

  std::array<std::vector<int16_t>, 12> leads_;
  int64_t loopStart_ = 0;
  int64_t loopEnd_ = 0;
  double rateBpm_ = 0;
};

}  // namespace ampsim
