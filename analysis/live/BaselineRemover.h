#pragma once
// Running-mean removal followed by the baseline high-pass. The mean is taken once over the first
// window (60 or 1000 ms) and re-estimated only when the output shows a sustained offset (3000 ms
// mean beyond +-2000, or 20 ms beyond +-18000) or keeps overflowing, so a lead recovers from an
// electrode-off or saturation transient without the mean itself tracking the ECG.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/live/HighPassFilter.h"

namespace brennix::live {

class CBaselineRemover {
 public:
  CBaselineRemover() { setRate(500, false); }
  // Sizes the windows for the rate (60 ms mean window when shortWindow) and clears everything.
  void setRate(int rate, bool shortWindow);
  int warmUpLength() const { return warmUpLength_; }
  // One sample; leadHighPass is the lead's configured high-pass, used unless useOwnHighPass.
  int16_t process(int32_t sample, bool useOwnHighPass, bool simple, CHighPassFilter& leadHighPass);

 private:
  struct Section {
    std::array<double, 3> numerator{};
    std::array<double, 3> denominator{};
    double gain = 1.0;
    std::array<double, 2> inputs{};
    std::array<double, 2> outputs{};
  };

  void designOwnHighPass(bool redesign);
  int32_t ownHighPass(int32_t sample);
  int32_t meanOfWindow() const { return static_cast<int32_t>(meanSum_ / meanLength_); }
  void clearOutputWindow();

  bool warmedUp_ = false;
  int rate_ = 500;
  bool shortWindow_ = false;
  int overflowCount_ = 0;
  int warmUpLength_ = 0;
  int runLimit_ = 0;
  std::vector<int32_t> meanWindow_;
  int meanLength_ = 1;
  int meanIndex_ = 0;
  int64_t meanSum_ = 0;
  std::vector<int32_t> outputWindow_;
  int outputLength_ = 1;
  int outputIndex_ = 0;
  int64_t outputSum_ = 0;
  int32_t mean_ = 0;
  int largeRun_ = 0;
  std::array<Section, 2> sections_{};
  int sectionCount_ = 0;
  int warmUpCount_ = 0;
};

}  // namespace brennix::live
