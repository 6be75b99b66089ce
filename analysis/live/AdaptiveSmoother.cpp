/*
 * Runs a ring of recent samples through a range test that picks between two outputs for the centre
 * entry: its stored value or a weighted sum around it. setRate sizes the ring and borrows the
 * weight table, which must outlive the smoother. Writing starts halfway along the ring, so filter
 * returns its input unchanged until the newer half is nearly full.
 */
#include "analysis/live/AdaptiveSmoother.h"

#include "analysis/live/LiveRate.h"
#include "analysis/live/LowPassFilter.h"

namespace brennix::live {

namespace {
constexpr int kFlatRange = 70;
}

void CAdaptiveSmoother::setRate(int rate) {
  rate_ = rate;
  length_ = msToSamples(40, rate);
  half_ = length_ / 2;
  writeIndex_ = half_;
  filled_ = false;
  window_.assign(length_, 0);
  const LowPassTable t = lowPassTable(3, rate);
  weights_ = t.coefficients;
  weightCount_ = t.taps;
  divisor_ = t.divisor;
}

int16_t CAdaptiveSmoother::filter(int16_t sample) {
  if (!filled_ && writeIndex_ + 1 == length_) {
    // First fill: the older half starts as copies of the first sample.
    for (int i = 0; i < half_; ++i) window_[i] = window_[half_];
    filled_ = true;
  }
  window_[writeIndex_] = sample;
  writeIndex_ = nextIndex(writeIndex_, length_);
  if (!filled_) return sample;

  int32_t highest = window_[0];
  int32_t lowest = window_[0];
  for (int i = 1; i < length_; ++i) {
    if (window_[i] > highest) highest = window_[i];
    if (window_[i] < lowest) lowest = window_[i];
  }
  // writeIndex_ has already moved on to the oldest entry. In a 20-entry window, stepping back 10
  // therefore lands 9 samples behind the newest.
  int centre = writeIndex_ - half_;
  if (centre < 0) centre += length_;
  if (highest - lowest > kFlatRange) return static_cast<int16_t>(window_[centre]);

  const int mid = weightCount_ / 2;
  int32_t sum = weights_[mid] * window_[centre];
  for (int i = 1; i <= mid; ++i) {
    const int before = (centre - i + length_) % length_;
    const int after = (centre + i) % length_;
    // One weight serves both neighbours, which requires a symmetric table with an odd number of
    // taps.
    sum += weights_[mid - i] * (window_[before] + window_[after]);
  }
  return static_cast<int16_t>(sum / divisor_);
}

}  // namespace brennix::live
