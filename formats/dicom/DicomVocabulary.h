#pragma once
// The codes this library writes into the waveform annotations of a DICOM ECG
// file and looks up again when reading: global measurements, per-lead
// measurements and wave positions (SCP-ECG codes, units after UCUM).
#include <cstdint>

#include "formats/FormatApi.h"

namespace dicom {

struct MeasurementCode {
    const char* code;
    const char* name;
    const char* unitCode;
    const char* unitMeaning;
};

inline constexpr int kGlobalMeasurementCount = 18;
inline constexpr int kLeadMeasurementCount = 29;
inline constexpr int kWavePositionCount = 5;
// Global measurements whose values are microvolts written as millivolts.
inline constexpr bool IsMillivoltMeasurement(int index) { return index >= 10 && index <= 16; }
// The global measurement that only sums two others and is not read back.
inline constexpr int kSumMeasurement = 12;
inline constexpr int kPrIntervalMeasurement = 1;

extern const MeasurementCode kGlobalMeasurements[kGlobalMeasurementCount];
extern const MeasurementCode kLeadMeasurements[kLeadMeasurementCount];
extern const MeasurementCode kWavePositions[kWavePositionCount];

// The LeadMeasurements slot of per-lead measurement k (slots 24 and 25 are skipped).
inline constexpr int LeadSlotOf(int k) { return k < 24 ? k : k + 2; }

// The value of global measurement index (0-17), in its written unit's integer form.
int32_t GlobalMeasurementValue(const AnalysisMeasurements& m, int index);
// Stores a read value into global measurement index; the sum (12) is not stored.
void SetGlobalMeasurement(AnalysisMeasurements& m, int index, int32_t value);

uint16_t* WavePositionField(LeadWavePos& wave, int index);

// Index of name in a table, -1 when absent.
int FindMeasurement(const MeasurementCode* table, int count, const char* name);

// Channel sources of the 12 leads in buffer order (SCP-ECG lead codes).
extern const MeasurementCode kLeadSources[kMaxLeads];

}  // namespace dicom
