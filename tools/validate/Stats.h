/*
 * Keeps a count, a sum and a sum of squares instead of the values, so two accumulators merge by
 * plain addition and the figures are derived on request.
 */
#pragma once
// Running mean and standard deviation of error values.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace validate {

class ErrorStats {
 public:
  void add(double v) {
    ++count_;
    sum_ += v;
    squares_ += v * v;
  }
  void add(const ErrorStats& other) {
    count_ += other.count_;
    sum_ += other.sum_;
    squares_ += other.squares_;
  }
  long count() const { return count_; }
  double mean() const { return count_ ? sum_ / count_ : std::numeric_limits<double>::quiet_NaN(); }
  double sd() const {
    if (count_ < 2) return std::numeric_limits<double>::quiet_NaN();
    const double m = mean();
    // Population form, dividing by n: 1 and 3 give 10/2 - 4 = 1. Rounding can push the difference
    // of near-equal values just below zero, where sqrt would return NaN.
    return std::sqrt(std::max(0.0, squares_ / count_ - m * m));
  }
  std::string text() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.1f±%.1f ms (n=%ld)", mean(), sd(), count_);
    return buf;
  }

 private:
  long count_ = 0;
  double sum_ = 0;
  double squares_ = 0;
};

// The cast comes before the division, so 1 and 4 give 0.25, not 0; a zero b gives NaN.
inline double ratio(long a, long b) {
  return b ? static_cast<double>(a) / b : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace validate
