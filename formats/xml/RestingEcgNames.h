#pragma once
// Element names of the resting_ecg document shared by writer, reader and patchers.
#include "formats/FormatApi.h"

namespace restingecg {

// The global measurements after "p_exist", in record order; the QTc element
// is named by the writer's choice and read only as "qtc_interval".
struct GlobalMeasurementName {
    const char* name;
    const char* unit;
};
inline constexpr GlobalMeasurementName kGlobalMeasurements[] = {
    {"heart_rate", "bmp"},  {"p_axis", "deg"},       {"qrs_axis", "deg"},     {"t_axis", "deg"},
    {"pr_interval", "ms"},  {"rr_interval", "ms"},   {"pp_interval", "ms"},   {"qrs_duration", "ms"},
    {"qt_interval", "ms"},  {"qtc_interval", "ms"},  {"p_width", "ms"},       {"rv5", "uV"},
    {"sv1", "uV"},          {"rv6", "uV"},           {"sv2", "uV"},           {"ravl", "uV"},
    {"sv3", "uV"},
};
inline constexpr int kQtcMeasurement = 9;
inline constexpr int16_t AnalysisMeasurements::* kGlobalMeasurementFields[] = {
    &AnalysisMeasurements::heart_rate,   &AnalysisMeasurements::p_axis,
    &AnalysisMeasurements::qrs_axis,     &AnalysisMeasurements::t_axis,
    &AnalysisMeasurements::pr_interval,  &AnalysisMeasurements::rr_interval,
    &AnalysisMeasurements::pp_interval,  &AnalysisMeasurements::qrs_duration,
    &AnalysisMeasurements::qt_interval,  &AnalysisMeasurements::qtc_interval,
    &AnalysisMeasurements::p_width,      &AnalysisMeasurements::rv5,
    &AnalysisMeasurements::sv1,          &AnalysisMeasurements::rv6,
    &AnalysisMeasurements::sv2,          &AnalysisMeasurements::ravl,
    &AnalysisMeasurements::sv3,
};
inline constexpr uint16_t LeadWavePos::* kWaveFields[5] = {
    &LeadWavePos::p_onset, &LeadWavePos::p_offset, &LeadWavePos::qrs_onset,
    &LeadWavePos::qrs_offset, &LeadWavePos::t_offset,
};

inline constexpr const char* kWaveNames[5] = {"p_onset", "p_offset", "qrs_onset", "qrs_offset", "t_offset"};

// Per-lead measurement elements by slot; null for the slots not written.
inline constexpr const char* kSlotNames[31] = {
    "p_duration",       "pr_interval",          "qrs_duration",         "qt_interval",
    "q_duration",       "r_duration",           "s_duration",           "r2_duration",
    "s2_duration",      "q_amplitude",          "r_amplitude",          "s_amplitude",
    "r2_amplitude",     "s2_amplitude",         "j_amplitude",          "positive_p_amplitude",
    "negative_p_amplitude", "positive_t_amplitude", "negative_t_amplitude", "st_slope",
    "p_morphology",     "t_morphology",         "i_interval",           "k_interval",
    nullptr,            nullptr,                "j_st20_amplitude",     "j_st60_amplitude",
    "j_st80_amplitude", "j_st1_16_amplitude",   "j_st1_8_amplitude",
};

inline bool IsMorphologySlot(int slot) { return slot == 20 || slot == 21; }

inline const char* SlotUnit(int slot) {
    if (slot <= 8 || slot == 22 || slot == 23) return "ms";
    if (slot == 19) return "uV/s";
    return "uV";
}

// The reader takes slots 22 and 23 from these names, not the writer's.
inline const char* SlotReadName(int slot) {
    if (slot == 22) return "i_duration";
    if (slot == 23) return "k_duration";
    return kSlotNames[slot];
}

}  // namespace restingecg
