#include "analysis/live/PacemakerFilter.h"

#include <algorithm>

#include "analysis/live/LiveRate.h"

namespace brennix::live {

CPacemakerFilter::CPacemakerFilter() {
  window_ = 16;
  markers_.assign(32, 0);
  markerLength_ = 32;
  markerWrite_ = 16;
  ringLength_ = 32;
  sampleWrite_ = 16;
}

void CPacemakerFilter::setDelay(int totalDelay, int rate) {
  if (rate > 0) rate_ = rate;
  window_ = msToSamples(32, rate_);
  // The marker line holds the part of the chain delay after this stage's own W. When the other
  // stages add nothing that part is empty (a marker then leaves with its sample, W later).
  const int rest = totalDelay >= window_ ? totalDelay - window_ : totalDelay;
  markerLength_ = 2 * (window_ + rest);
  markers_.assign(markerLength_, 0);
  markerWrite_ = window_ + rest;
  markerRead_ = 0;
  ringLength_ = 2 * window_;
  ring_.fill(0);
  sampleWrite_ = window_;
  sampleRead_ = 0;
  rampPending_ = false;
  rampCountdown_ = 0;
}

int32_t CPacemakerFilter::process(int32_t sample, bool spike) {
  ring_[sampleWrite_] = sample;
  sampleWrite_ = nextIndex(sampleWrite_, ringLength_);

  if (rampPending_ && --rampCountdown_ == 0) {
    // Straight line from the sample W/2 before the spike to the one W/2 after it.
    const int start = sampleRead_;
    const int64_t a = ring_[start];
    const int64_t b = ring_[(start + window_) % ringLength_];
    const int16_t step = static_cast<int16_t>((b - a) / window_);
    for (int i = 1; i < window_; ++i) ring_[(start + i) % ringLength_] = static_cast<int32_t>(a + i * step);
    rampPending_ = false;
  }
  if (spike) {
    rampPending_ = true;
    rampCountdown_ = static_cast<uint8_t>(window_ / 2);
    markers_[markerWrite_] = 1;
  }
  markerWrite_ = nextIndex(markerWrite_, markerLength_);
  const int out = sampleRead_;
  sampleRead_ = nextIndex(sampleRead_, ringLength_);
  return ring_[out];
}

bool CPacemakerFilter::takeMarker() {
  const bool marker = markers_[markerRead_] != 0;
  markers_[markerRead_] = 0;
  markerRead_ = nextIndex(markerRead_, markerLength_);
  return marker;
}

}  // namespace brennix::live
