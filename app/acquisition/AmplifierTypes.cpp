/*
 * Turns an amplifier's raw values into the 12 leads. The type code selects an ADC offset and two
 * scales, Calibrate applies them to a raw value, and DeriveLeads uses the same type code to
 * rebuild the three limb potentials from channels 0 and 1. No state is kept between calls.
 */
#include "app/acquisition/AmplifierTypes.h"

namespace {

constexpr AmplifierCalibration kType64{2363, 3.1594669117647056, 3.1594669117647056};
constexpr AmplifierCalibration kTypeP{2101, 4.107306985294118, 4.107306985294118};
constexpr AmplifierCalibration kTypeR{2119, 4.107306985294118, 4.107306985294118};
constexpr AmplifierCalibration kType170{2725, 2.948241768194504, 3.0463179590017826};
constexpr AmplifierCalibration kType172{2508, 2.948241768194504, 3.0463179590017826};
constexpr AmplifierCalibration kType173{2508, 4.783000439759237, 4.654096881808278};
constexpr AmplifierCalibration kType174{2119, 4.107306985294118, 4.107306985294118};

}  // namespace

bool IsUsbTypeAnswer(int typeCode) {
  return typeCode == 170 || typeCode == 64 || typeCode == 66 || typeCode == 80 || typeCode == 82;
}

bool IsSerialTypeAnswer(int typeCode) {
  return typeCode == 'R' || typeCode == 172 || typeCode == 173 || typeCode == 174;
}

// An unknown code returns false and leaves calibration as the caller had it. Code 66 shares the
// values of 64.
bool UsbCalibration(int typeCode, AmplifierCalibration& calibration) {
  switch (typeCode) {
    case 64: case 66: calibration = kType64; return true;
    case 80: calibration = kTypeP; return true;
    case 82: calibration = kTypeR; return true;
    case 170: calibration = kType170; return true;
    default: return false;
  }
}

bool SerialCalibration(int typeCode, AmplifierCalibration& calibration) {
  switch (typeCode) {
    case 82: calibration = kTypeR; return true;
    case 172: calibration = kType172; return true;
    case 173: calibration = kType173; return true;
    case 174: calibration = kType174; return true;
    default: return false;
  }
}

// With offset 2725 and scale 2.948, a raw 2825 gives 294 and a raw 2625 gives -294.
int16_t Calibrate(int adcValue, int offset, double scale) {
  return static_cast<int16_t>(static_cast<int>((adcValue - offset) * scale));
}

// Each branch yields potentials that sum to zero apart from truncation; the augmented leads below
// depend on that.
std::array<int16_t, 12> DeriveLeads(int typeCode, const std::array<int16_t, 8>& c) {
  int16_t ra = 0, la = 0, ll = 0;
  if (typeCode == 174 || typeCode == 80) {
    // Channels RA and LA against the central terminal.
    ra = c[0];
    la = c[1];
    ll = static_cast<int16_t>(-(c[0] + c[1]));
  } else if (typeCode == 82) {
    // Channels RA - LL and LA - LL.
    ra = static_cast<int16_t>((2 * c[0] - c[1]) / 3);
    la = static_cast<int16_t>((2 * c[1] - c[0]) / 3);
    ll = static_cast<int16_t>((c[0] + c[1]) / -3);
  } else {
    // Channel 0 is lead I, channel 1 lead II.
    ra = static_cast<int16_t>((c[0] + c[1]) / -3);
    la = static_cast<int16_t>((2 * c[0] - c[1]) / 3);
    ll = static_cast<int16_t>((2 * c[1] - c[0]) / 3);
  }
  std::array<int16_t, 12> leads{};
  leads[0] = static_cast<int16_t>(la - ra);
  leads[1] = static_cast<int16_t>(ll - ra);
  leads[2] = static_cast<int16_t>(ll - la);
  // With a zero sum, RA - (LA + LL) / 2 becomes 3/2 RA. Multiplying before dividing keeps the half
  // step: RA -301 gives -451.
  leads[3] = static_cast<int16_t>(3 * ra / 2);
  leads[4] = static_cast<int16_t>(3 * la / 2);
  leads[5] = static_cast<int16_t>(3 * ll / 2);
  for (int chest = 0; chest < 6; ++chest) leads[6 + chest] = c[2 + chest];
  return leads;
}
