/*
 * Reduces the sample ring to the points of the drawn trace. A readiness test compares the display
 * position with the write index, and each read then condenses one display step of a lead into a
 * single value. Positions count single values, 12 to an instant, and wrap at the ring's capacity.
 */
#include "app/acquisition/ECGSample.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int16_t kPaceMarkerValue = 32767;

int16_t Choose(int16_t smallest, int16_t largest, int direction, int16_t previous) {
  // The pace marker wins over direction and previous, so a spike inside a longer step still
  // reaches the trace.
  if (largest == kPaceMarkerValue) return kPaceMarkerValue;
  if (direction == 0) return smallest < previous ? smallest : largest;
  return largest > previous ? largest : smallest;
}

}  // namespace

int16_t PickPeakSample(const int16_t* values, int n, int direction, int16_t previous) {
  if (n < 2) return values[0];
  const auto [smallest, largest] = std::minmax_element(values, values + n);
  return Choose(*smallest, *largest, direction, previous);
}

bool CECGSample::IsDisplayDataReady() const {
  const int r = displayIndex_.load();
  const int w = writeIndex_.load(std::memory_order_acquire);
  const int end = r + 2 * displayStep_.load();
  const int capacity = ringCapacity_;
  // The span wraps here: with capacity 180000, position 179988 and step 12, end is 180012, so the
  // writer must have wrapped as well and passed index 12.
  if (end >= capacity) return w > r ? false : end - capacity < w;
  return r > w ? true : end < w;
}

int16_t CECGSample::ReadDisplayPoint(int lead, int direction, int16_t previous, bool advance) {
  if (!ring_ || ringCapacity_ == 0) return 0;
  const int step = displayStep_.load();
  const int start = displayIndex_.load();
  // Pairs with the write index's release: the values up to it are stored.
  writeIndex_.load(std::memory_order_acquire);
  const int n = std::max(1, step / 12);
  int16_t smallest = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    const int16_t value = ring_[(start + lead + 12 * i) % ringCapacity_].load(std::memory_order_relaxed);
    if (i == 0 || value < smallest) smallest = value;
    if (i == 0 || value > largest) largest = value;
  }
  // Without advance the position stays, so other leads can be read from the same instants.
  if (advance) displayIndex_.store((start + step) % ringCapacity_);
  return Choose(smallest, largest, direction, previous);
}
