#pragma once
// Baseline high-pass: code 13 a second-order recursive section (0.05 Hz); codes 14 to 18 long
// sparse FIRs whose taps sit 8 samples apart at 500 per second (16 at 1000); code 19 and any
// unknown code pass through.
#include <array>
#include <cstdint>

#include "analysis/live/FirFilter.h"

namespace brennix::live {

class CHighPassFilter {
 public:
  void setCode(int code, int rate);
  void reset();
  int delay() const { return fir_.delay(); }
  int32_t filter(int32_t sample);
  int code() const { return code_; }

 private:
  CFIRFilter fir_;
  std::array<int32_t, 3> inputHistory_{};
  std::array<double, 3> outputHistory_{};
  int code_ = 19;
  int rate_ = 500;
};

}  // namespace brennix::live
