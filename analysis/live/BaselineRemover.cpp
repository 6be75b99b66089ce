/*
 * Centres each sample on a held mean, high-passes it and watches the result for signs that the
 * mean no longer fits. The ring of raw samples is updated on every call, even while the mean is
 * held, so a fresh mean is ready when a restart needs one. A second ring tracks the output's own
 * average. Output is 0 during warm-up and whenever the filtered value is out of range.
 */
#include "analysis/live/BaselineRemover.h"

#include <algorithm>
#include <cmath>

#include "analysis/live/LiveRate.h"

namespace brennix::live {
namespace {

constexpr int32_t kLargeValue = 18000;
constexpr int32_t kOffsetLimit = 2000;
constexpr int32_t kOutputLimit = 32760;

}  // namespace

void CBaselineRemover::setRate(int rate, bool shortWindow) {
  // A rate of -1 keeps the current rate while the windows are still resized and cleared.
  if (rate != -1) rate_ = rate;
  shortWindow_ = shortWindow;
  meanLength_ = msToSamples(shortWindow ? 60 : 1000, rate_);
  // The extra 32 ms let the very first samples drop out of the ring before the mean is taken.
  warmUpLength_ = meanLength_ + msToSamples(32, rate_);
  meanWindow_.assign(meanLength_, 0);
  meanSum_ = 0;
  meanIndex_ = 0;
  outputLength_ = msToSamples(3000, rate_);
  clearOutputWindow();
  designOwnHighPass(false);
  overflowCount_ = 0;
  warmUpCount_ = 0;
  warmedUp_ = false;
  runLimit_ = msToSamples(20, rate_);
  largeRun_ = 0;
  mean_ = 0;
}

void CBaselineRemover::clearOutputWindow() {
  outputWindow_.assign(outputLength_, 0);
  outputSum_ = 0;
  outputIndex_ = 0;
}

void CBaselineRemover::designOwnHighPass(bool redesign) {
  auto set = [](Section& s, std::array<double, 3> num, std::array<double, 3> den, double gain) {
    // A unit gain means "normalise": the numerator's first coefficient becomes the gain.
    if (std::fabs(gain - 1.0) < 1e-5) {
      // ownHighPass adds the newest input without a coefficient, so the numerator must start with
      // 1 and its scale must move into the gain.
      gain = num[0];
      for (double& v : num) v /= gain;
    }
    // Starting from an empty section also wipes its history, so a redesign doubles as a reset.
    s = Section{};
    s.numerator = num;
    s.denominator = den;
    s.gain = gain;
  };
  // At 1000 per second with the short window, the first design is two sections in cascade, and a
  // redesign replaces them with one first-order section. At other rates the redesign flag changes
  // nothing but the history.
  if (rate_ != 1000) {
    set(sections_[0], {0.999857798097157, -1.999715596194313, 0.999857798097157},
        {1.0, -1.999715575972932, 0.999715616415695}, 1.0);
    sectionCount_ = 1;
  } else if (redesign || !shortWindow_) {
    set(sections_[0], {0.999900713661463, -0.999900713661463, 0.0}, {1.0, -0.999801427322927, 0.0}, 1.0);
    sectionCount_ = 1;
  } else {
    set(sections_[0], {1.0, -2.0, 1.0}, {1.0, -1.999942539186, 0.9999425424877}, 0.9999712704185);
    set(sections_[1], {1.0, -1.0, 0.0}, {1.0, -0.9999425424876, 0.0}, 0.9999712712438);
    sectionCount_ = 2;
  }
}

int32_t CBaselineRemover::ownHighPass(int32_t sample) {
  double v = sample;
  for (int i = 0; i < sectionCount_; ++i) {
    Section& s = sections_[i];
    const double x = v;
    v = s.gain * (x + s.numerator[1] * s.inputs[0] + s.numerator[2] * s.inputs[1]) -
        (s.denominator[1] * s.outputs[0] + s.denominator[2] * s.outputs[1]);
    s.inputs[1] = s.inputs[0];
    s.inputs[0] = x;
    s.outputs[1] = s.outputs[0];
    s.outputs[0] = v;
  }
  return truncateToInt(v);
}

int16_t CBaselineRemover::process(int32_t sample, bool useOwnHighPass, bool simple,
                                  CHighPassFilter& leadHighPass) {
  // The slot still holds the sample from one full window ago, so it must be subtracted before it
  // is overwritten.
  meanSum_ += static_cast<int64_t>(sample) - meanWindow_[meanIndex_];
  meanWindow_[meanIndex_] = sample;
  meanIndex_ = nextIndex(meanIndex_, meanLength_);

  if (!warmedUp_) {
    if (++warmUpCount_ >= warmUpLength_) {
      mean_ = meanOfWindow();
      warmedUp_ = true;
    }
    return 0;
  }

  const int32_t centred = static_cast<int32_t>(static_cast<int64_t>(sample) - mean_);
  const int32_t y = useOwnHighPass ? ownHighPass(centred) : leadHighPass.filter(centred);

  outputSum_ += static_cast<int64_t>(y) - outputWindow_[outputIndex_];
  outputWindow_[outputIndex_] = y;
  outputIndex_ = nextIndex(outputIndex_, outputLength_);
  // Divides by the full length even while the ring is partly zeros, so a recent restart reacts
  // slowly: with 1500 entries, a constant output of 6000 needs 501 samples to count as an offset.
  const int64_t outputMean = outputSum_ / outputLength_;
  const bool offset = outputMean > kOffsetLimit || outputMean < -kOffsetLimit;

  auto restart = [&] {
    mean_ = meanOfWindow();
    // Without this the old offset would stay in the average and trigger another restart on the
    // next sample.
    clearOutputWindow();
    if (useOwnHighPass) {
      designOwnHighPass(true);
    } else if (simple) {
      leadHighPass.reset();
    }
  };

  if (simple) {
    if (offset) restart();
  } else {
    if (y > kLargeValue || y < -kLargeValue) {
      ++largeRun_;
    } else {
      // One output back within range ends the run, so the 20 ms must be consecutive.
      largeRun_ = 0;
    }
    if (largeRun_ >= runLimit_ || offset) {
      // The normal step restarts only its own recursive high-pass; the lead's keeps its state.
      mean_ = meanOfWindow();
      largeRun_ = 0;
      clearOutputWindow();
      designOwnHighPass(true);
    }
  }

  if (y >= -kOutputLimit && y <= kOutputLimit) {
    overflowCount_ = 0;
    return static_cast<int16_t>(y);
  }
  // Counts consecutive out-of-range outputs. When the count reaches the window length, the ring
  // holds just samples from the overflow stretch, and the new mean fits the present level.
  if (++overflowCount_ >= meanLength_) {
    overflowCount_ = 0;
    if (simple) {
      restart();
    } else {
      mean_ = meanOfWindow();
    }
  }
  return 0;
}

}  // namespace brennix::live
