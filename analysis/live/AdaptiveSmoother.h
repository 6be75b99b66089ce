#pragma once
// Adaptive smoother, used only while both low-pass stages are off: over a 40 ms window whose range
// stays within 70 it outputs a weighted average (the 20 Hz low-pass weights), otherwise the raw
// sample, so flat stretches lose their noise while QRS edges keep their shape. Output lags the
// input by half the window less one sample.
#include <cstdint>
#include <vector>

namespace brennix::live {

class CAdaptiveSmoother {
 public:
  CAdaptiveSmoother() { setRate(500); }
  void setRate(int rate);  // also clears the window
  int16_t filter(int16_t sample);

 private:
  bool filled_ = false;
  int length_ = 0;
  int half_ = 0;
  int writeIndex_ = 0;
  std::vector<int32_t> window_;
  const int32_t* weights_ = nullptr;
  int weightCount_ = 0;
  int divisor_ = 1;
  int rate_ = 500;
};

}  // namespace brennix::live
