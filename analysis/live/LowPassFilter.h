#pragma once
// Muscle low-pass: small integer triangular or trapezoidal FIRs with unit DC gain (codes 3 to 11);
// code 12 and any unknown code pass through. Also the live detector's prefilter (code 3).
#include <cstdint>
#include <vector>

namespace brennix::live {

class CLowPassFilter {
 public:
  void setCode(int code, int rate);
  void reset();
  int delay() const { return taps_ / 2; }
  int16_t filter(int16_t sample);
  int code() const { return code_; }

 private:
  // Ring stored twice over so the newest `taps` samples are contiguous from the head.
  std::vector<int16_t> line_;
  const int32_t* table_ = nullptr;
  bool evenTaps_ = false;
  int code_ = 12;
  int taps_ = 0;
  int divisor_ = 1;
  int rate_ = 500;
  int head_ = 0;
};

// The code-3 table of a rate (also the smoother's weights): its coefficients and their sum.
struct LowPassTable {
  const int32_t* coefficients;
  int taps;
  int divisor;
};
LowPassTable lowPassTable(int code, int rate);  // taps 0 for a pass-through code

}  // namespace brennix::live
