/*
 * Smooths a stream of 16-bit samples with short symmetric integer FIR filters. setCode looks up
 * the table for a code and rate, takes over its coefficients, length and sum, and starts with a
 * zeroed history; filter then takes one sample per call and returns the weighted mean of the
 * newest ones. The coefficient arrays live as long as the program, so the pointer a filter keeps
 * stays valid.
 */
#include "analysis/live/LowPassFilter.h"

#include <algorithm>
#include <array>

namespace brennix::live {
namespace {

// Triangle 1, 2, ..., peak, ..., 2, 1 of 2 x peak - 1 taps; its sum is peak squared.
template <int Peak>
constexpr std::array<int32_t, 2 * Peak - 1> triangle() {
  std::array<int32_t, 2 * Peak - 1> t{};
  // Both ends are filled inward and meet at i = Peak - 1, where the two writes hit the same centre
  // tap; Peak 3 gives 1, 2, 3, 2, 1 with sum 9.
  for (int i = 0; i < Peak; ++i) {
    t[i] = i + 1;
    t[2 * Peak - 2 - i] = i + 1;
  }
  return t;
}

constexpr std::array<int32_t, 15> k500Code3 = {1, 2, 3, 4, 5, 6, 7, 7, 7, 6, 5, 4, 3, 2, 1};
constexpr std::array<int32_t, 12> k500Code4 = {1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1};
constexpr std::array<int32_t, 10> k500Code5 = {1, 2, 3, 4, 5, 5, 4, 3, 2, 1};
constexpr std::array<int32_t, 8> k500Code6 = {1, 2, 3, 4, 4, 3, 2, 1};
constexpr std::array<int32_t, 7> k500Code7 = {1, 2, 3, 4, 3, 2, 1};
constexpr std::array<int32_t, 6> k500Code8 = {1, 2, 3, 3, 2, 1};
constexpr std::array<int32_t, 3> k500Code9 = {1, 1, 1};
constexpr std::array<int32_t, 3> k500Code10 = {1503, 4096, 1503};
constexpr std::array<int32_t, 3> k500Code11 = {593, 4096, 593};

constexpr auto k1000Code3 = triangle<16>();
constexpr auto k1000Code4 = triangle<13>();
constexpr auto k1000Code5 = triangle<10>();
constexpr auto k1000Code6 = triangle<9>();
constexpr auto k1000Code7 = triangle<8>();
constexpr auto k1000Code8 = triangle<7>();
constexpr auto k1000Code9 = triangle<4>();
constexpr auto k1000Code10 = triangle<3>();
constexpr auto k1000Code11 = triangle<2>();

template <size_t N>
constexpr LowPassTable entry(const std::array<int32_t, N>& t) {
  int sum = 0;
  for (int32_t v : t) sum += v;
  return {t.data(), static_cast<int>(N), sum};
}

}  // namespace

LowPassTable lowPassTable(int code, int rate) {
  if (rate == 1000) {
    switch (code) {
      case 3: return entry(k1000Code3);
      case 4: return entry(k1000Code4);
      case 5: return entry(k1000Code5);
      case 6: return entry(k1000Code6);
      case 7: return entry(k1000Code7);
      case 8: return entry(k1000Code8);
      case 9: return entry(k1000Code9);
      case 10: return entry(k1000Code10);
      case 11: return entry(k1000Code11);
      default: return {nullptr, 0, 1};
    }
  }
  // Every rate except 1000 ends up here, whatever the caller passes.
  switch (code) {
    case 3: return entry(k500Code3);
    case 4: return entry(k500Code4);
    case 5: return entry(k500Code5);
    case 6: return entry(k500Code6);
    case 7: return entry(k500Code7);
    case 8: return entry(k500Code8);
    case 9: return entry(k500Code9);
    case 10: return entry(k500Code10);
    case 11: return entry(k500Code11);
    default: return {nullptr, 0, 1};
  }
}

void CLowPassFilter::setCode(int code, int rate) {
  code_ = code;
  rate_ = rate;
  const LowPassTable t = lowPassTable(code, rate);
  table_ = t.coefficients;
  taps_ = t.taps;
  divisor_ = t.divisor;
  evenTaps_ = taps_ % 2 == 0;
  head_ = 0;
  line_.assign(static_cast<size_t>(2 * taps_), 0);
}

void CLowPassFilter::reset() {
  std::fill(line_.begin(), line_.end(), 0);
  head_ = 0;
}

int16_t CLowPassFilter::filter(int16_t sample) {
  if (taps_ == 0) return sample;
  // Moving the head back and writing the sample twice, taps_ apart, lets d run from newest to
  // oldest without wrapping: with 3 taps and head 2, d covers cells 2, 3 and 4.
  head_ = head_ == 0 ? taps_ - 1 : head_ - 1;
  line_[head_] = sample;
  line_[head_ + taps_] = sample;
  const int16_t* d = line_.data() + head_;  // d[0] newest
  const int last = taps_ - 1;
  int32_t sum = 0;
  // Samples equally far from the two ends share one coefficient, which works only because the
  // tables are symmetric. The largest divisor, 7102, times 32768 is about 233 million, so the sum
  // fits 32 bits.
  for (int i = 0; i < taps_ / 2; ++i) sum += (static_cast<int32_t>(d[i]) + d[last - i]) * table_[last - i];
  if (!evenTaps_) sum += static_cast<int32_t>(d[taps_ / 2]) * table_[taps_ / 2];
  return static_cast<int16_t>(sum / divisor_);
}

}  // namespace brennix::live
