#pragma once
// Mains notch: a 51-tap sparse FIR whose taps sit 5 samples apart for 50 Hz (4 for 60 Hz) at 500
// per second, so its nulls fall on the mains frequency; code 2 and any unknown code pass through.
#include <cstdint>

#include "analysis/live/FirFilter.h"

namespace brennix::live {

class CNotchFilter : public CFIRFilter {
 public:
  virtual ~CNotchFilter() = default;
  void setCode(int code, int rate);
  void reset() { clear(); }
  int32_t filter(int32_t sample) { return configured() ? step(sample) : sample; }
  int code() const { return code_; }

 private:
  int code_ = 2;
  int rate_ = 500;
};

}  // namespace brennix::live
