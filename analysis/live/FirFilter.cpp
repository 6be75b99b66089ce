#include "analysis/live/FirFilter.h"

#include <algorithm>

#include "analysis/live/LiveRate.h"

namespace brennix::live {
namespace {

// The exact 64-bit dot product of the newest samples with the whole (symmetric) table: the same
// sum as pairing the samples around the centre, but in a form that vectorises (32 x 32 -> 64-bit
// products), which the longest baseline tables need to keep up with 12 leads many times over.
// The clone resolver runs during relocation, before ThreadSanitizer is up, so
// the ThreadSanitizer build keeps the one plain version.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx512f", "avx2", "default"), optimize("vect-cost-model=dynamic")))
#endif
int64_t dotProduct(const int32_t* samples, const int32_t* table, int taps) {
  int64_t acc = 0;
  for (int i = 0; i < taps; ++i) acc += static_cast<int64_t>(samples[i]) * table[i];
  return acc;
}

}  // namespace

void CFIRFilter::configure(const int32_t* table, int taps, int blocks) {
  table_ = table;
  taps_ = taps;
  blocks_ = blocks;
  currentBlock_ = 0;
  buffer_.assign(static_cast<size_t>(2 * taps) * blocks, 0);
  heads_.assign(blocks, 0);
}

void CFIRFilter::release() {
  table_ = nullptr;
  taps_ = 0;
  blocks_ = 0;
  currentBlock_ = 0;
  buffer_.clear();
  buffer_.shrink_to_fit();
  heads_.clear();
}

void CFIRFilter::clear() {
  std::fill(buffer_.begin(), buffer_.end(), 0);
  std::fill(heads_.begin(), heads_.end(), 0);
}

int32_t CFIRFilter::step(int32_t sample) {
  const int block = currentBlock_;
  currentBlock_ = nextIndex(currentBlock_, blocks_);
  int32_t* ring = buffer_.data() + static_cast<size_t>(2 * taps_) * block;
  int& head = heads_[block];
  head = head == 0 ? taps_ - 1 : head - 1;
  ring[head] = sample;
  ring[head + taps_] = sample;
  const int32_t* d = ring + head;  // d[0] newest .. d[taps - 1] oldest

  const int64_t acc = dotProduct(d, table_, taps_);
  return static_cast<int32_t>(acc >> 15);
}

}  // namespace brennix::live
