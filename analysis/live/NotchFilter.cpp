/*
 * Picks the coefficient table and tap spacing of the mains notch and hands them to the FIR base
 * class, which does the filtering. The tables are built at compile time from half kernels, so
 * selecting a code only passes a pointer.
 */
#include "analysis/live/NotchFilter.h"

#include <array>

namespace brennix::live {
namespace {

constexpr int kNotchTaps = 51;

// Expands a half kernel listed from the centre outward into the full symmetric table.
constexpr std::array<int32_t, kNotchTaps> mirrored(const std::array<int32_t, 26>& fromCentre) {
  std::array<int32_t, kNotchTaps> table{};
  for (int k = 0; k < 26; ++k) {
    table[25 + k] = fromCentre[k];
    table[25 - k] = fromCentre[k];
  }
  return table;
}

constexpr std::array<int32_t, kNotchTaps> kNotch50 = mirrored(
    {31859, 907, -903, 896, -886, 873, -857, 839, -818, 795, -770, 742, -712, 681, -648, 613, -576,
     539, -501, 462, -422, 382, -341, 301, -261, 221});
constexpr std::array<int32_t, kNotchTaps> kNotch60 = mirrored(
    {29702, 3017, -2874, 2646, -2347, 1996, -1614, 1222, -842, 490, -181, -74, 269, -402, 475, -492,
     462, -393, 297, -184, 68, 40, -129, 189, -210, 187});

}  // namespace

void CNotchFilter::setCode(int code, int rate) {
  code_ = code;
  rate_ = rate;
  if (code == 0) {
    // The spacing doubles with the rate to stay at 10 ms (8 ms for the other table), which keeps
    // the nulls at the same frequency.
    configure(kNotch50.data(), kNotchTaps, rate == 1000 ? 10 : 5);
  } else if (code == 1) {
    configure(kNotch60.data(), kNotchTaps, rate == 1000 ? 8 : 4);
  } else {
    release();
  }
}

}  // namespace brennix::live
