// One lead of the live QRS detector: Hamilton-Tompkins filtering (low-pass, high-pass, second
// derivative, moving integration), a peak finder with a 170 ms pre-blank, and mean-based adaptive
// thresholds over three-entry buffers, with a three-second learning phase and restart.
#include <algorithm>
#include <cstdlib>

#include "analysis/LiveQrsDetect.h"
#include "analysis/live/LiveRate.h"

namespace {

// Places the threshold five sixteenths of the way from the noise mean up to the QRS mean.
constexpr double kThresholdCoefficient = 0.3125;
constexpr int kIntegrationCap = 32000;
constexpr int kSmallestPeak = 20;

}  // namespace

using Detector = CRTQrsDetect::CLeadQrsDetector;
using brennix::live::nextIndex;

void Detector::Buffer::clear() {
  std::fill(values.begin(), values.end(), 0);
  index = 0;
}

// Treats zero entries as empty slots, so a partly filled buffer is not dragged down: 0, 900 and
// 1100 average to 1000.
int Detector::meanOfPositive(const std::array<int, 3>& entries) {
  int sum = 0;
  int n = 0;
  for (int v : entries) {
    if (v > 0) {
      sum += v;
      ++n;
    }
  }
  return n == 0 ? 0 : sum / n;
}

void Detector::push(std::array<int, 3>& entries, int value) {
  entries[0] = entries[1];
  entries[1] = entries[2];
  entries[2] = value;
}

// Durations are truncated to whole samples: at 500 per second 25 ms becomes 12 and 125 ms becomes
// 62. The rate must be at least 100, or ms10_ would be 0 and the derivative rings empty.
void Detector::setSampleRate(int rate) {
  const double msPerSample = 1000.0 / rate;
  auto ms = [msPerSample](int t) { return static_cast<int>(t / msPerSample); };
  ms10_ = ms(10);
  ms25_ = ms(25);
  ms80_ = ms(80);
  ms95_ = ms(95);
  ms100_ = ms(100);
  ms125_ = ms(125);
  ms150_ = ms(150);
  ms200_ = ms(200);
  ms220_ = ms(220);
  oneSecond_ = rate;
  ms1500_ = ms(1500);
  preBlankLength_ = 17 * ms10_;
  derivativeLength_ = ms10_;
  lowPassLength_ = 2 * ms25_;
  highPassLength_ = ms125_;
  windowWidth_ = ms80_;
  // Sums the delay of each stage and the pre-blank wait. At 500 per second that is 11 + 2.5 + 30.5
  // + 85 = 129 samples.
  filterDelay_ = static_cast<int>(lowPassLength_ * 0.5 - 1 + ms10_ * 0.5 + (ms125_ - 1) * 0.5 + preBlankLength_);
  // Must reach back past the whole filter delay, because a peak is examined long after its slopes
  // went by. At 500 per second it holds 219 samples.
  derivativeHistoryLength_ = filterDelay_ + ms100_ + ms80_;
  lowPass_.size(lowPassLength_);
  highPass_.size(highPassLength_);
  rawDerivative_.size(derivativeLength_);
  secondDerivative_.size(derivativeLength_);
  integration_.size(windowWidth_);
  derivativeHistory_.size(derivativeHistoryLength_);
  // Has to follow the sizing, since clear fills the rings at their present size.
  reset();
}

void Detector::reset() {
  lowPass_.clear();
  highPass_.clear();
  rawDerivative_.clear();
  secondDerivative_.clear();
  integration_.clear();
  derivativeHistory_.clear();
  lowPassY1_ = lowPassY2_ = 0;
  highPassSum_ = 0;
  integrationSum_ = 0;
  peakMax_ = timeSinceMax_ = lastValue_ = 0;
  heldPeak_ = preBlankCountdown_ = 0;
  learningMaxima_ = {};
  learningCount_ = 0;
  learningDone_ = false;
  threshold_ = 0;
  qrsBuffer_ = {};
  noiseBuffer_ = {};
  // Starts from intervals of 800 ms, so the first measured interval is averaged with plausible
  // values and cannot set the mean alone.
  rrBuffer_.fill(8 * ms100_);
  qrsMean_ = noiseMean_ = rrMean_ = 0;
  count_ = 0;
  searchBackPeak_ = searchBackLocation_ = 0;
  searchBackLimit_ = ms1500_;
  maxDerivative_ = 0;
  secondCounter_ = runningMax_ = 0;
  restartMaxima_ = {};
  restartCount_ = 0;
  lastQrsPeak_ = 0;
}

int Detector::filterSample(int x) {
  // Low-pass: a triangle of 2 x 25 ms computed recursively.
  {
    std::vector<int>& line = lowPass_.values;
    const int i = lowPass_.index;
    const int half = i >= lowPassLength_ / 2 ? i - lowPassLength_ / 2 : i + lowPassLength_ - lowPassLength_ / 2;
    // line[i] is still the input from a full window ago, so it must be read before x replaces it.
    // The recursion has no decay: any mismatch between the two past outputs and the ring would
    // persist, which is why reset clears them together.
    const int y0 = 2 * lowPassY1_ - lowPassY2_ + x - 2 * line[half] + line[i];
    lowPassY2_ = lowPassY1_;
    lowPassY1_ = y0;
    line[i] = x;
    lowPass_.index = nextIndex(i, lowPassLength_);
    // Divides out the gain of the triangle, the square of half its length: 144 for a length of 24.
    x = y0 / ((lowPassLength_ * lowPassLength_) / 4);
  }
  // High-pass: the sample half a window ago minus the window's mean.
  {
    std::vector<int>& line = highPass_.values;
    const int j = highPass_.index;
    highPassSum_ += x - line[j];
    const int half = j >= highPassLength_ / 2 ? j - highPassLength_ / 2 : j + highPassLength_ - highPassLength_ / 2;
    // The division gives the window's mean, with x already in the sum. The ring slot is
    // overwritten afterwards.
    const int out = line[half] - highPassSum_ / highPassLength_;
    line[j] = x;
    highPass_.index = nextIndex(j, highPassLength_);
    x = out;
  }
  // Derivative over 10 ms, rectified.
  {
    const int k = secondDerivative_.index;
    const int out = x - secondDerivative_.values[k];
    secondDerivative_.values[k] = x;
    secondDerivative_.index = nextIndex(k, derivativeLength_);
    x = std::abs(out);
  }
  // Moving integration over 80 ms.
  const int m = integration_.index;
  // Keeps the sum current by adding the new value and removing the one from a full window ago, so
  // the cost does not grow with the window.
  integrationSum_ += x - integration_.values[m];
  integration_.values[m] = x;
  integration_.index = nextIndex(m, windowWidth_);
  return std::min(integrationSum_ / windowWidth_, kIntegrationCap);
}

// Tracks the highest value of a rise and reports it once the signal falls below half of it, or 95
// ms after the maximum. A maximum of 400 is thus reported at the first value under 200. The return
// is 0 while no peak has ended.
int Detector::findPeak(int value) {
  int peak = 0;
  if (timeSinceMax_ > 0) ++timeSinceMax_;
  if (value > lastValue_ && value > peakMax_) {
    peakMax_ = value;
    // Zero means that no timing is running, so maxima of 2 or less do not start the 95 ms timeout.
    if (value > 2) timeSinceMax_ = 1;
  } else if (value < (peakMax_ >> 1) || timeSinceMax_ > ms95_) {
    peak = peakMax_;
    peakMax_ = 0;
    timeSinceMax_ = 0;
  }
  lastValue_ = value;
  // Peaks under 20 are dropped, but the tracking state has been cleared all the same.
  return peak < kSmallestPeak ? 0 : peak;
}

// Holds a peak for 170 ms before passing it on, so that one beat yields one peak. An equal or
// larger peak takes its place and restarts the wait, while a smaller one just lets the wait run
// on.
int Detector::preBlank(int peak, int value) {
  int newPeak = 0;
  if (peak != 0 && preBlankCountdown_ == 0) {
    heldPeak_ = peak;
    preBlankCountdown_ = preBlankLength_;
  } else if (heldPeak_ > 0 && value > 1.5 * heldPeak_) {
    // The signal has climbed past one and a half times the held peak, so a larger peak is on its
    // way. The held one is dropped and the new one will be held when findPeak reports it.
    heldPeak_ = 0;
    preBlankCountdown_ = 0;
  } else if (peak == 0) {
    if (preBlankCountdown_ > 0 && --preBlankCountdown_ == 0) {
      newPeak = heldPeak_;
      heldPeak_ = 0;
    }
  } else if (peak >= heldPeak_) {
    heldPeak_ = peak;
    preBlankCountdown_ = preBlankLength_;
  } else if (--preBlankCountdown_ == 0) {
    newPeak = heldPeak_;
  }
  return newPeak;
}

void Detector::checkBaselineShift(bool& considered) {
  // A QRS shows both slopes, comparable in size and close together; a baseline shift does not.
  const std::vector<int>& history = derivativeHistory_.values;
  // Holds because step stores the current derivative and advances the index before detect runs.
  int position = derivativeHistory_.index;  // the oldest entry
  int highest = history[position];
  int lowest = history[position];
  int highestAt = 0;
  int lowestAt = 0;
  // Looks at the oldest 220 ms of the history, where the slopes behind the delayed peak lie.
  for (int t = 1; t < ms220_; ++t) {
    position = nextIndex(position, derivativeHistoryLength_);
    const int v = history[position];
    if (v > highest) {
      highest = v;
      highestAt = t;
    }
    if (v < lowest) {
      lowest = v;
      lowestAt = t;
    }
  }
  maxDerivative_ = highest;
  const int depth = -lowest;
  // Each slope must exceed an eighth of the other, and the two extremes must lie under 150 ms
  // apart. A rise of 400 with a fall of 40 fails, since 40 is not above 50.
  considered = highest > (depth >> 3) && depth > (highest >> 3) && std::abs(highestAt - lowestAt) < ms150_;
}

void Detector::updateThreshold() {
  // With a noise mean of 100 and a QRS mean of 900 the threshold is 100 + 250 = 350.
  threshold_ = noiseMean_ + static_cast<int>((qrsMean_ - noiseMean_) * kThresholdCoefficient);
}

void Detector::learn(int newPeak, int& reported) {
  // During learning each peak is reported without a threshold test. count_ restarts at
  // windowWidth_ instead of 0, so later code subtracts windowWidth_ to get an interval.
  if (newPeak > 0) {
    count_ = windowWidth_;
    reported = windowWidth_ + filterDelay_;
  }
  if (++secondCounter_ >= oneSecond_) {
    learningMaxima_[learningCount_++] = runningMax_;
    runningMax_ = 0;
    secondCounter_ = 0;
    if (learningCount_ == 3) {
      // Seconds without a peak left a 0 here and are ignored in the mean.
      qrsMean_ = meanOfPositive(learningMaxima_);
      noiseMean_ = 0;
      rrMean_ = oneSecond_;
      searchBackLimit_ = ms1500_ + ms150_;
      threshold_ = static_cast<int>(qrsMean_ * kThresholdCoefficient);
      lastQrsPeak_ = learningMaxima_[2];
      learningDone_ = true;
    }
  }
  // Runs after the one-second check, so a peak arriving exactly on the boundary counts towards the
  // next second.
  runningMax_ = std::max(runningMax_, newPeak);
}

void Detector::detect(int newPeak, int& reported) {
  auto afterQrs = [this](int peak) {
    // Allows one and a half mean intervals, plus the offset that count_ starts with: a mean of 400
    // and a window of 40 give 640. rrMean_ must therefore be updated before this is called.
    searchBackLimit_ = rrMean_ + (rrMean_ >> 1) + windowWidth_;
    lastQrsPeak_ = peak;
    searchBackPeak_ = 0;
    maxDerivative_ = 0;
    // Restarting the second counter and the maxima on each QRS keeps backgroundRestart from acting
    // while beats are still being found.
    secondCounter_ = 0;
    runningMax_ = 0;
    restartCount_ = 0;
  };
  if (newPeak > 0) {
    bool considered = false;
    checkBaselineShift(considered);
    if (considered) {
      // A peak within 400 ms of the last QRS and under half its height is taken for a T wave and
      // goes to the noise buffer, even when it is above the threshold.
      const bool tWaveLike = count_ - windowWidth_ <= 2 * ms200_ && newPeak < lastQrsPeak_ / 2;
      if (newPeak > threshold_ && !tWaveLike) {
        push(qrsBuffer_, newPeak);
        qrsMean_ = meanOfPositive(qrsBuffer_);
        updateThreshold();
        push(rrBuffer_, count_ - windowWidth_);
        rrMean_ = meanOfPositive(rrBuffer_);
        count_ = windowWidth_;
        reported = windowWidth_ + filterDelay_;
        afterQrs(newPeak);
      } else {
        push(noiseBuffer_, newPeak);
        noiseMean_ = meanOfPositive(noiseBuffer_);
        updateThreshold();
        // Remembers the largest rejected peak at least 220 ms after the last QRS as the candidate
        // for search back, with its distance from that QRS.
        if (newPeak > searchBackPeak_ && count_ - windowWidth_ >= ms220_) {
          searchBackPeak_ = newPeak;
          searchBackLocation_ = count_ - windowWidth_;
        }
      }
    }
  }
  if (count_ > searchBackLimit_ && searchBackPeak_ > (threshold_ >> 1)) {
    // Search back: the largest noise peak since the last QRS was a missed beat.
    push(qrsBuffer_, searchBackPeak_);
    qrsMean_ = meanOfPositive(qrsBuffer_);
    noiseBuffer_[2] = noiseBuffer_[1];
    noiseMean_ = meanOfPositive(noiseBuffer_);
    updateThreshold();
    push(rrBuffer_, searchBackLocation_);
    rrMean_ = meanOfPositive(rrBuffer_);
    // Moves the origin of the count to the recovered beat and keeps the windowWidth_ offset. With
    // count_ at 641 and the candidate at 350, 291 remain, and a filter delay of 129 makes the
    // reported age 420 samples.
    count_ -= searchBackLocation_;
    reported = filterDelay_ + count_;
    afterQrs(searchBackPeak_);
  }
}

void Detector::backgroundRestart(int newPeak) {
  // Three seconds without a QRS: start the thresholds again from the last three seconds' maxima.
  if (++secondCounter_ >= oneSecond_) {
    restartMaxima_[restartCount_++] = runningMax_;
    runningMax_ = 0;
    secondCounter_ = 0;
    if (restartCount_ == 3) {
      // The maxima become the QRS history, so the next detected beat is averaged with them.
      qrsBuffer_ = restartMaxima_;
      noiseBuffer_ = {};
      qrsMean_ = meanOfPositive(restartMaxima_);
      noiseMean_ = 0;
      rrMean_ = oneSecond_;
      searchBackLimit_ = ms1500_ + ms150_;
      threshold_ = static_cast<int>(qrsMean_ * kThresholdCoefficient);
      restartCount_ = 0;
    }
  }
  runningMax_ = std::max(runningMax_, newPeak);
}

int Detector::step(int sample) {
  const int value = filterSample(sample);
  const int newPeak = preBlank(findPeak(value), value);

  // Takes the slope from the unfiltered sample over 10 ms and keeps its sign, which the rectified
  // filter path has lost and checkBaselineShift needs.
  const int r = rawDerivative_.index;
  const int derivative = sample - rawDerivative_.values[r];
  rawDerivative_.values[r] = sample;
  rawDerivative_.index = nextIndex(r, derivativeLength_);
  derivativeHistory_.values[derivativeHistory_.index] = derivative;
  derivativeHistory_.index = nextIndex(derivativeHistory_.index, derivativeHistoryLength_);

  ++count_;
  // The result is how many samples ago the beat occurred, and 0 means no beat was found at this
  // sample.
  int reported = 0;
  if (!learningDone_) {
    learn(newPeak, reported);
    // learn has just zeroed the second counter, so the restart timing begins with this very
    // sample.
    if (learningDone_) backgroundRestart(newPeak);
  } else {
    detect(newPeak, reported);
    backgroundRestart(newPeak);
  }
  return reported;
}
