#include "formats/dicom/DicomVocabulary.h"

#include <cstdlib>
#include <cstring>

namespace dicom {

namespace {
constexpr const char* kMs = "ms";
constexpr const char* kMilliseconds = "milliseconds";
constexpr const char* kMv = "mv";
constexpr const char* kMillivolt = "millivolt";
constexpr const char* kUv = "uV";
constexpr const char* kMicrovolt = "microvolt";
}  // namespace

const MeasurementCode kGlobalMeasurements[kGlobalMeasurementCount] = {
    {"5.10.2.1-3", "RR Interval", kMs, kMilliseconds},
    {"5.13.5-7", "PR Interval", kMs, kMilliseconds},
    {"5.13.5-9", "QRS Duration", kMs, kMilliseconds},
    {"5.13.5-11", "QT Interval", kMs, kMilliseconds},
    {"5.10.2.5-5", "QTc Interval", kMs, kMilliseconds},
    {"5.10.3-11", "P Axis", "deg", "degrees"},
    {"5.10.3-13", "QRS Axis", "deg", "degrees"},
    {"5.10.3-15", "T Axis", "deg", "degrees"},
    {"5.10.2.5-1", "Ventricular Heart Rate", "bmp", "bmp"},
    {"5.13.5-5", "P Duration", kMs, kMilliseconds},
    {"RV5", "RV5", kMv, kMillivolt},
    {"SV1", "SV1", kMv, kMillivolt},
    {"RV5+SV1", "RV5+SV1", kMv, kMillivolt},
    {"RV6", "RV6", kMv, kMillivolt},
    {"SV2", "SV2", kMv, kMillivolt},
    {"RAVL", "RAVL", kMv, kMillivolt},
    {"SV3", "SV3", kMv, kMillivolt},
    {"PP Interval", "PP Interval", kMs, kMilliseconds},
};

const MeasurementCode kLeadMeasurements[kLeadMeasurementCount] = {
    {"5.13.5-5", "P Duration", kMs, kMilliseconds},
    {"5.13.5-7", "PR Interval", kMs, kMilliseconds},
    {"5.13.5-9", "QRS Duration", kMs, kMilliseconds},
    {"5.13.5-11", "QT Interval", kMs, kMilliseconds},
    {"5.13.5-13", "Q Duration", kMs, kMilliseconds},
    {"5.13.5-15", "R Duration", kMs, kMilliseconds},
    {"5.13.5-17", "S Duration", kMs, kMilliseconds},
    {"5.13.5-19", "R' Duration", kMs, kMilliseconds},
    {"5.13.5-21", "S' Duration", kMs, kMilliseconds},
    {"5.13.5-23", "Q Amplitude", kUv, kMicrovolt},
    {"5.13.5-25", "R Amplitude", kUv, kMicrovolt},
    {"5.13.5-27", "S Amplitude", kUv, kMicrovolt},
    {"5.13.5-29", "R' Amplitude", kUv, kMicrovolt},
    {"5.13.5-31", "S' Amplitude", kUv, kMicrovolt},
    {"5.13.5-33", "J Point Amplitude", kUv, kMicrovolt},
    {"5.13.5-35", "Positive P Amplitude", kUv, kMicrovolt},
    {"5.13.5-37", "Negative P Amplitude", kUv, kMicrovolt},
    {"5.13.5-39", "Positive T Amplitude", kUv, kMicrovolt},
    {"5.13.5-41", "Negative T Amplitude", kUv, kMicrovolt},
    {"5.13.5-43", "ST-Slope", "uV/s", "microvolt/sec"},
    {"5.13.5-45", "P Morphology", "Digit", "Digit"},
    {"5.13.5-47", "T Morphology", "Digit", "Digit"},
    {"5.13.5-49", "I Segment  Interval", kMs, kMilliseconds},
    {"5.13.5-51", "K Segment Interval", kMs, kMilliseconds},
    {"5.13.5-57", "STAmplitude of J20", kUv, kMicrovolt},
    {"5.13.5-59", "STAmplitude of J60", kUv, kMicrovolt},
    {"5.13.5-61", "STAmplitude of J80", kUv, kMicrovolt},
    {"5.13.5-63", "STAmplitude of J 1/16RRInterval", kUv, kMicrovolt},
    {"5.13.5-65", "STAmplitude of J 1/8RRInterval", kUv, kMicrovolt},
};

const MeasurementCode kWavePositions[kWavePositionCount] = {
    {"5.10.3-1", "P Onset", nullptr, nullptr},    {"5.10.3-3", "P Offset", nullptr, nullptr},
    {"5.10.3-5", "QRS Onset", nullptr, nullptr},  {"5.10.3-7", "QRS Offset", nullptr, nullptr},
    {"5.10.3-9", "T Offset", nullptr, nullptr},
};

const MeasurementCode kLeadSources[kMaxLeads] = {
    {"5.6.3-9-1", "Lead I", nullptr, nullptr},    {"5.6.3-9-2", "Lead II", nullptr, nullptr},
    {"5.6.3-9-61", "Lead III", nullptr, nullptr}, {"5.6.3-9-62", "Lead aVR", nullptr, nullptr},
    {"5.6.3-9-63", "Lead aVL", nullptr, nullptr}, {"5.6.3-9-64", "Lead aVF", nullptr, nullptr},
    {"5.6.3-9-3", "Lead V1", nullptr, nullptr},   {"5.6.3-9-4", "Lead V2", nullptr, nullptr},
    {"5.6.3-9-5", "Lead V3", nullptr, nullptr},   {"5.6.3-9-6", "Lead V4", nullptr, nullptr},
    {"5.6.3-9-7", "Lead V5", nullptr, nullptr},   {"5.6.3-9-8", "Lead V6", nullptr, nullptr},
};

namespace {
int16_t AnalysisMeasurements::*const kGlobalFields[kGlobalMeasurementCount] = {
    &AnalysisMeasurements::rr_interval, &AnalysisMeasurements::pr_interval,
    &AnalysisMeasurements::qrs_duration, &AnalysisMeasurements::qt_interval,
    &AnalysisMeasurements::qtc_interval, &AnalysisMeasurements::p_axis,
    &AnalysisMeasurements::qrs_axis, &AnalysisMeasurements::t_axis,
    &AnalysisMeasurements::heart_rate, &AnalysisMeasurements::p_width,
    &AnalysisMeasurements::rv5, &AnalysisMeasurements::sv1,
    nullptr, &AnalysisMeasurements::rv6,
    &AnalysisMeasurements::sv2, &AnalysisMeasurements::ravl,
    &AnalysisMeasurements::sv3, &AnalysisMeasurements::pp_interval,
};
}  // namespace

int32_t GlobalMeasurementValue(const AnalysisMeasurements& m, int index) {
    if (index < 0 || index >= kGlobalMeasurementCount) return 0;
    if (index == kSumMeasurement) return std::abs(static_cast<int32_t>(m.rv5)) + std::abs(static_cast<int32_t>(m.sv1));
    return m.*kGlobalFields[index];
}

void SetGlobalMeasurement(AnalysisMeasurements& m, int index, int32_t value) {
    if (index < 0 || index >= kGlobalMeasurementCount || index == kSumMeasurement) return;
    m.*kGlobalFields[index] = static_cast<int16_t>(value);
    if (index == kPrIntervalMeasurement && value != 0) m.p_exist = true;
}

uint16_t* WavePositionField(LeadWavePos& wave, int index) {
    switch (index) {
    case 0: return &wave.p_onset;
    case 1: return &wave.p_offset;
    case 2: return &wave.qrs_onset;
    case 3: return &wave.qrs_offset;
    case 4: return &wave.t_offset;
    default: return nullptr;
    }
}

int FindMeasurement(const MeasurementCode* table, int count, const char* name) {
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, name) == 0) return i;
    }
    return -1;
}

}  // namespace dicom
