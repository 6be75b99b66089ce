#include "analysis/live/FirFilter.h"

#include <algorithm>

namespace brennix::live {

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
  currentBlock_ = (currentBlock_ + 1) % blocks_;
  int32_t* ring = buffer_.data() + static_cast<size_t>(2 * taps_) * block;
  int& head = heads_[block];
  head = head == 0 ? taps_ - 1 : head - 1;
  ring[head] = sample;
  ring[head + taps_] = sample;
  const int32_t* d = ring + head;  // d[0] newest .. d[taps - 1] oldest

  // The kernel is symmetric: only its upper half is read, each coefficient once for a pair.
  const int last = taps_ - 1;
  int64_t acc = 0;
  for (int i = 0; i < taps_ / 2; ++i) {
    const int64_t pair = static_cast<int64_t>(d[i]) + d[last - i];
    acc += pair * table_[last - i];
  }
  if (taps_ % 2 != 0) acc += static_cast<int64_t>(d[taps_ / 2]) * table_[taps_ / 2];
  return static_cast<int32_t>(acc >> 15);
}

}  // namespace brennix::live
