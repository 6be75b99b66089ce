#pragma once
// Amplifier type codes: calibration of the ADC values and how the 12 leads
// follow from the 8 channels.

#include <array>
#include <cstdint>

struct AmplifierCalibration {
  int offset = 0;
  double channel0Scale = 1.0;  // amplifier units per ADC step
  double channelScale = 1.0;   // channels 1 to 7
};

// Types answered over the USB bridge (64, 66, 80, 82, 170) and over a
// serial port ('R' 82, 172, 173, 174); false for other codes.
bool IsUsbTypeAnswer(int typeCode);
bool IsSerialTypeAnswer(int typeCode);
bool UsbCalibration(int typeCode, AmplifierCalibration& calibration);
bool SerialCalibration(int typeCode, AmplifierCalibration& calibration);

// (ADC value - offset) x scale, truncated toward zero, as 16 bits.
int16_t Calibrate(int adcValue, int offset, double scale);

// The 12 leads I, II, III, aVR, aVL, aVF, V1..V6 from channels c0..c7.
std::array<int16_t, 12> DeriveLeads(int typeCode, const std::array<int16_t, 8>& channels);
