#include "analysis/live/HighPassFilter.h"

#include "analysis/live/HighPassTables.h"
#include "analysis/live/LiveRate.h"

// The FIR tables of codes 14 to 18 are our own design (see highpass_design.py): each is a unit
// impulse at the centre minus a smooth symmetric low-pass kernel, designed for the decimated rate
// of 62.5 per second that the 8-sample tap spacing gives. Each meets: magnitude 1/sqrt(2) at its
// corner, a DC gain of almost exactly 0 (fixed tap sums), within 6 % of 1 from twice the corner
// to 31.25 Hz, and fixed centre, centre-neighbour and outermost taps. Like every sparse FIR its
// response repeats every 62.5 Hz, so it also removes narrow bands around 62.5 Hz multiples.

namespace brennix::live {

void CHighPassFilter::setCode(int code, int rate) {
  code_ = code;
  rate_ = rate;
  fir_.release();
  inputHistory_ = {};
  outputHistory_ = {};
  const int blocks = rate == 1000 ? 16 : 8;
  switch (code) {
    case 14: fir_.configure(kHighPass14.data(), static_cast<int>(kHighPass14.size()), blocks); break;
    case 15: fir_.configure(kHighPass15.data(), static_cast<int>(kHighPass15.size()), blocks); break;
    case 16: fir_.configure(kHighPass16.data(), static_cast<int>(kHighPass16.size()), blocks); break;
    case 17: fir_.configure(kHighPass17.data(), static_cast<int>(kHighPass17.size()), blocks); break;
    case 18: fir_.configure(kHighPass18.data(), static_cast<int>(kHighPass18.size()), blocks); break;
    default: break;
  }
}

void CHighPassFilter::reset() {
  if (code_ == 13) {
    inputHistory_ = {};
    outputHistory_ = {};
  } else {
    fir_.clear();
  }
}

int32_t CHighPassFilter::filter(int32_t sample) {
  if (fir_.configured()) return fir_.step(sample);
  if (code_ != 13) return sample;
  double b0 = 0.9995563373156, b1 = -1.9991126746312, b2 = 0.9995563373156;
  double a1 = -1.999112477795, a2 = 0.9991128714677;
  if (rate_ == 1000) {
    b0 = 0.9997781440478;
    b1 = -1.9995562880956;
    b2 = 0.9997781440478;
    a1 = -1.999556238875;
    a2 = 0.9995563373156;
  }
  inputHistory_[2] = inputHistory_[1];
  inputHistory_[1] = inputHistory_[0];
  inputHistory_[0] = sample;
  outputHistory_[2] = outputHistory_[1];
  outputHistory_[1] = outputHistory_[0];
  const double y = b0 * inputHistory_[0] + b1 * inputHistory_[1] + b2 * inputHistory_[2] -
                   a1 * outputHistory_[1] - a2 * outputHistory_[2];
  outputHistory_[0] = y;
  return truncateToInt(y);
}

}  // namespace brennix::live
