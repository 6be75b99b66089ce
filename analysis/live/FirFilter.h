#pragma once
// Fixed-point sparse FIR: one symmetric Q15 kernel run on `blocks` interleaved delay lines, so the
// taps sit `blocks` samples apart: y[n] = sum h[k] x[n - k * blocks], shifted right by 15.
#include <cstdint>
#include <vector>

namespace brennix::live {

class CFIRFilter {
 public:
  // Installs a constant table (not owned) and allocates zeroed delay lines.
  void configure(const int32_t* table, int taps, int blocks);
  // Drops the table and the delay lines: the filter is then unconfigured.
  void release();
  // Zeroes the delay lines.
  void clear();
  bool configured() const { return taps_ > 0; }
  // Group delay in samples: (taps / 2) x blocks.
  int delay() const { return taps_ > 0 ? (taps_ / 2) * blocks_ : 0; }
  int32_t step(int32_t sample);

 private:
  // Each delay line is a ring stored twice over (2 x taps entries) so the newest `taps` samples
  // are always contiguous starting at the line's head.
  std::vector<int32_t> buffer_;
  std::vector<int> heads_;
  const int32_t* table_ = nullptr;
  int taps_ = 0;
  int blocks_ = 0;
  int currentBlock_ = 0;
};

}  // namespace brennix::live
