#pragma once
// Pacemaker-spike handling: delays every sample by W (32 ms) so that a flagged spike's
// neighbourhood can be replaced by a straight line before it leaves, and carries a marker through
// a delay line as long as the whole chain, so the marker comes out of Filter together with the
// spike's filtered sample.
#include <array>
#include <cstdint>
#include <vector>

namespace brennix::live {

class CPacemakerFilter {
 public:
  CPacemakerFilter();
  // Sizes both delay lines for a chain delay of totalDelay samples and clears them.
  void setDelay(int totalDelay, int rate);
  int window() const { return window_; }
  int32_t process(int32_t sample, bool spike);
  // The marker leaving the marker line now (read once per sample).
  bool takeMarker();

 private:
  static constexpr int kRingCapacity = 64;
  uint8_t rampCountdown_ = 0;
  std::vector<uint8_t> markers_;
  int window_ = 16;
  int rate_ = 500;
  std::array<int32_t, kRingCapacity> ring_{};
  int markerWrite_ = 0;
  int markerRead_ = 0;
  int markerLength_ = 0;
  int sampleWrite_ = 0;
  int sampleRead_ = 0;
  int ringLength_ = 0;
  bool rampPending_ = false;
};

}  // namespace brennix::live
