#pragma once
// Velquor: turns one resting ECG record into a standard or fixed-format file
// (resting_ecg XML, SCP-ECG, DICOM ECG waveform, HL7 annotated ECG, ZRV) and
// reads such files back into the same record description.
//
// Contract shared by every export:
// - Plain functions; none throws. Failures are reported only through false.
// - Texts in the records are UTF-8 in fixed-size arrays ended by a zero byte;
//   readers cut the texts they copy in to the array width less one, at a
//   character boundary.
// - Sample buffers belong to the caller and are described by DataStoreInfo.
//   Writers only read the samples the descriptors reach; readers write only
//   inside [0, capacity) of the buffers they are given.
// - Readers leave every field they do not find as the caller had it, so a
//   caller zeroes GenerateData and sets every statement code to -1 first.
// - Not re-entrant: the two pacemaker spike lists and the formatting buffers
//   are process-wide. Use the library from one thread at a time.
#include <cstdint>

#include "formats/VelquorExport.h"

// Kind of device that produced the record. Values above 3 are carried as they
// are and written as the text of TABLET.
enum class GenerateType : int32_t {
    TABLET = 0,
    PC = 1,
    MULTICHANNEL_WINCE = 2,
    MULTICHANNEL_LINUX = 3,
};

// SOP class of a DICOM file; any value other than 0 and 1 means the
// encapsulated-PDF class.
enum class DCMFileFormat : int32_t {
    ECG_12LEAD = 0,
    GENERAL_ECG = 1,
    ENCAPSULATED_PDF = 2,
};

struct DateInfo {
    int32_t year;   // four digits
    int32_t month;  // 1-12
    int32_t day;    // 1-31
};

struct DateTimeInfo {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

inline constexpr int kPatientTextSize = 65;
inline constexpr int kShortTextSize = 17;
inline constexpr int kStatementTextSize = 256;
inline constexpr int kStatementCount = 10;
inline constexpr int kMaxLeads = 12;
inline constexpr int kLeadMeasurementSlots = 31;

// The patient part of a record; also passed alone to ChangePatientInfo.
// Codes index the vocabulary tables (sex M/F/O/UN, race, units); -1 in a
// height, weight or pressure means "not given".
struct PatientInformation {
    int32_t patient_sex;
    int32_t patient_race;
    DateInfo patient_birthday;
    int32_t patient_age_unit;
    int32_t patient_age;
    int32_t patient_height_unit;
    int32_t patient_height;
    int32_t patient_weight_unit;
    int32_t patient_weight;
    int32_t low_pressure_unit;
    int32_t low_pressure;
    int32_t high_pressure_unit;
    int32_t high_pressure;
    char patient_id[kPatientTextSize];
    char patient_name[kPatientTextSize];
    char patient_last_name[kPatientTextSize];
    char patient_second_last_name[kPatientTextSize];
};

// Global measurements: durations in ms, axes in degrees, amplitudes in uV.
struct AnalysisMeasurements {
    bool p_exist;
    int16_t heart_rate;
    int16_t p_axis;
    int16_t qrs_axis;
    int16_t t_axis;
    int16_t pr_interval;
    int16_t rr_interval;
    int16_t pp_interval;
    int16_t qrs_duration;
    int16_t qt_interval;
    int16_t qtc_interval;
    int16_t p_width;
    int16_t rv5;
    int16_t sv1;
    int16_t rv6;
    int16_t sv2;
    int16_t ravl;
    int16_t sv3;
};

// One statement or Minnesota code. A list of ten ends at the first code -1;
// a full list has no end mark. Readers that find only a text use code 29999.
struct AnalysisDiagnosis {
    int32_t code;
    char text[kStatementTextSize];
};

// Sample positions counted from the first sample of the representative beat.
struct LeadWavePos {
    uint16_t p_onset;
    uint16_t p_offset;
    uint16_t qrs_onset;
    uint16_t qrs_offset;
    uint16_t t_offset;
};

// 31 values per lead (ms, uV, uV/s, morphology codes 0-8). Slots 24 and 25
// are carried through; only the SCP-ECG writer writes them.
struct LeadMeasurements {
    int16_t p_duration;            // 0
    int16_t pr_interval;           // 1
    int16_t qrs_duration;          // 2
    int16_t qt_interval;           // 3
    int16_t q_duration;            // 4
    int16_t r_duration;            // 5
    int16_t s_duration;            // 6
    int16_t r2_duration;           // 7  R'
    int16_t s2_duration;           // 8  S'
    int16_t q_amplitude;           // 9
    int16_t r_amplitude;           // 10
    int16_t s_amplitude;           // 11
    int16_t r2_amplitude;          // 12
    int16_t s2_amplitude;          // 13
    int16_t j_amplitude;           // 14
    int16_t positive_p_amplitude;  // 15
    int16_t negative_p_amplitude;  // 16
    int16_t positive_t_amplitude;  // 17
    int16_t negative_t_amplitude;  // 18
    int16_t st_slope;              // 19
    int16_t p_morphology;          // 20
    int16_t t_morphology;          // 21
    int16_t i_interval;            // 22 isoelectric segment at QRS onset
    int16_t k_interval;            // 23 isoelectric segment at QRS end
    int16_t carried_24;            // 24
    int16_t carried_25;            // 25
    int16_t j_st20_amplitude;      // 26
    int16_t j_st60_amplitude;      // 27
    int16_t j_st80_amplitude;      // 28
    int16_t j_st1_16_amplitude;    // 29 ST at J + RR/16
    int16_t j_st1_8_amplitude;     // 30 ST at J + RR/8

    // The value of a slot by its number (0-30); formats walk the slots in order.
    int16_t& slot(int index) { return (this->*kSlots[index]); }
    const int16_t& slot(int index) const { return (this->*kSlots[index]); }

private:
    using Member = int16_t LeadMeasurements::*;
    static constexpr Member kSlots[kLeadMeasurementSlots] = {
        &LeadMeasurements::p_duration, &LeadMeasurements::pr_interval,
        &LeadMeasurements::qrs_duration, &LeadMeasurements::qt_interval,
        &LeadMeasurements::q_duration, &LeadMeasurements::r_duration,
        &LeadMeasurements::s_duration, &LeadMeasurements::r2_duration,
        &LeadMeasurements::s2_duration, &LeadMeasurements::q_amplitude,
        &LeadMeasurements::r_amplitude, &LeadMeasurements::s_amplitude,
        &LeadMeasurements::r2_amplitude, &LeadMeasurements::s2_amplitude,
        &LeadMeasurements::j_amplitude, &LeadMeasurements::positive_p_amplitude,
        &LeadMeasurements::negative_p_amplitude, &LeadMeasurements::positive_t_amplitude,
        &LeadMeasurements::negative_t_amplitude, &LeadMeasurements::st_slope,
        &LeadMeasurements::p_morphology, &LeadMeasurements::t_morphology,
        &LeadMeasurements::i_interval, &LeadMeasurements::k_interval,
        &LeadMeasurements::carried_24, &LeadMeasurements::carried_25,
        &LeadMeasurements::j_st20_amplitude, &LeadMeasurements::j_st60_amplitude,
        &LeadMeasurements::j_st80_amplitude, &LeadMeasurements::j_st1_16_amplitude,
        &LeadMeasurements::j_st1_8_amplitude,
    };
};

// Describes the two sample buffers and the wave marks.
struct WaveformInfo {
    int32_t lead_number;       // at most 12: I, II, III, aVR, aVL, aVF, V1-V6
    uint32_t acquisition_time; // seconds
    int16_t sample_rate;       // samples per second
    uint16_t beat_length;      // samples per lead of the representative beats
    int32_t rhythm_length;     // samples per lead of the rhythm
    DateTimeInfo begin_time;
    DateTimeInfo end_time;
    LeadWavePos global_wave_position;
    LeadWavePos lead_wave_position[kMaxLeads];
    LeadMeasurements lead_measurements[kMaxLeads];
};

// The whole record description handed to the writers and filled by the readers.
struct GenerateData : PatientInformation {
    char hospital_name[kPatientTextSize];
    char department[kPatientTextSize];
    char hospitalization_number[kPatientTextSize];
    char outpatient_number[kPatientTextSize];
    char check_doctor[kPatientTextSize];
    DateTimeInfo check_date;
    char audit_doctor[kPatientTextSize];
    DateTimeInfo audit_date;
    int32_t analysis_lib_version;
    int32_t acquisition_device_version;
    char device_id[kShortTextSize];
    char program_version[kPatientTextSize];
    char product_model[kShortTextSize];
    char manufacturer_name[kShortTextSize];
    int32_t highpass_filter;  // 13-19: 0.05, 0.16, 0.25, 0.32, 0.50, 0.67 Hz, off
    int32_t lowpass_filter;   // 3-12: 20, 25, 30, 35, 40, 45, 75, 100, 150 Hz, off
    int32_t AC_filter;        // 0: 50 Hz, 1: 60 Hz, 2: off
    AnalysisMeasurements analysis_measurements;
    AnalysisDiagnosis analysis_diagnosis[kStatementCount];  // the first is the classification
    AnalysisDiagnosis minnesota[kStatementCount];           // 111 stands for 1-1-1
    WaveformInfo waveform;
};

// A caller-owned buffer of int16 samples, read or filled as a ring.
// layout 0: interleaved frames, lead i of instant j at start + i + j * leads.
// layout 1: one block of capacity / leads values per lead.
// layout -1 (readers): as 1, with capacity lowered to the file's sample count
// when that is smaller. A value of 32767 in lead I marks a pacemaker spike.
struct DataStoreInfo {
    int32_t start;
    int32_t capacity;  // int16 values in the buffer, all leads together
    int32_t layout;
};

// One pacemaker spike. Writers fill only position and index.
struct PacemakerInfo {
    int32_t position;   // sample index within the lead
    int32_t amplitude;  // uV
    uint8_t type;       // 0 unspecified, 1 AAI, 2 VVI, 3 DDD
    uint8_t reserved1;
    uint16_t index;     // 1-based ordinal
    uint16_t width;     // samples
    uint16_t reserved2;
};

static_assert(sizeof(DateInfo) == 12);
static_assert(sizeof(DateTimeInfo) == 24);
static_assert(sizeof(PatientInformation) == 320);
static_assert(sizeof(AnalysisMeasurements) == 36);
static_assert(sizeof(AnalysisDiagnosis) == 260);
static_assert(sizeof(LeadWavePos) == 10);
static_assert(sizeof(LeadMeasurements) == 62);
static_assert(sizeof(PacemakerInfo) == 16);
static_assert(sizeof(DataStoreInfo) == 12);

// resting_ecg XML. qtcBazett names the QTc element "qtcb_interval" (true) or
// "qtcf_interval" (false). A sample_rate of 0 is replaced by 500 in data.
// False only when the file cannot be created.
VELQUOR_API bool CreateStandardXML(const char* path, GenerateType type, GenerateData& data,
                                   const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                                   const DataStoreInfo* beatInfo, const int16_t* beats,
                                   bool qtcBazett);
// False only when the file cannot be opened; a document that does not parse
// fills nothing. With beatInfo and beats both null the beats are not read.
VELQUOR_API bool ParseStandardXML(const char* path, GenerateData& data,
                                  DataStoreInfo* rhythmInfo, int16_t* rhythm,
                                  DataStoreInfo* beatInfo, int16_t* beats);
// Rewrite parts of an existing resting_ecg XML file. False when the file
// cannot be read, does not parse or cannot be rewritten; the file on disk is
// then left as it was.
VELQUOR_API bool ChangePatientInfo(const char* path, const PatientInformation* info);
VELQUOR_API bool ChangeAnalysisResult(const char* path, const AnalysisDiagnosis* diagnosis,
                                      int32_t count, const AnalysisMeasurements* measurements,
                                      const LeadWavePos* wavePos, bool changeMeasurements);

// SCP-ECG 1.3. useGb18030 writes the language byte 39, else 220; the text
// bytes are written as given. The reader decodes the eight leads I, II,
// V1-V6 with the default Huffman table, scaled as the file states; it returns
// false, changing nothing, for a file it cannot decode faithfully (another
// lead set, other tables, bimodal compression, reference-beat subtraction,
// SCP-ECG 3 layouts, cut or damaged sample sections). Texts that are not
// UTF-8 are converted from the declared character set or mended.
VELQUOR_API bool CreateStandardSCP(const char* path, bool useGb18030, GenerateType type,
                                   const GenerateData& data,
                                   const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                                   const DataStoreInfo* beatInfo, const int16_t* beats);
VELQUOR_API bool ParseStandardSCP(const char* path, GenerateData& data,
                                  DataStoreInfo* rhythmInfo, int16_t* rhythm,
                                  DataStoreInfo* beatInfo, int16_t* beats);

// DICOM ECG waveform, explicit VR little endian. useGb18030 declares
// "GB18030", else "ISO_IR 192". The reader gives microvolts by each channel's
// sensitivity, correction factor and baseline; it returns false, changing
// nothing, for another transfer syntax or a waveform it cannot store whole
// (more than 12 channels, other sample formats or units, cut data).
VELQUOR_API bool CreateStandardDCM(const char* path, bool useGb18030, GenerateType type,
                                   DCMFileFormat format, const GenerateData& data,
                                   const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                                   const DataStoreInfo* beatInfo, const int16_t* beats);
VELQUOR_API bool ParseStandardDCM(const char* path, GenerateData& data,
                                  DataStoreInfo* rhythmInfo, int16_t* rhythm,
                                  DataStoreInfo* beatInfo, int16_t* beats);

// HL7 annotated ECG in the urn:hl7-org:v3 namespace, a fixed template filled
// with the lead count, the waveforms and their time between samples (1 /
// sample_rate, 500 per second when 0). useGb18030 and type are not used. The
// reader reads nothing, changes nothing and returns true.
VELQUOR_API bool CreateStandardFDA(const char* path, bool useGb18030, GenerateType type,
                                   const GenerateData& data,
                                   const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                                   const DataStoreInfo* beatInfo, const int16_t* beats);
VELQUOR_API bool ParseStandardFDA(const char* path, GenerateData& data,
                                  DataStoreInfo* rhythmInfo, int16_t* rhythm,
                                  DataStoreInfo* beatInfo, int16_t* beats);

// ZRV: rhythm only, with a text side file of pacemaker spikes. An age of 0 is
// written as 35 years and stored so in data. The reader takes the rate the
// caller puts in sample_rate (0: the file's rate, which is then stored).
VELQUOR_API bool CreateStandardZRV(const char* path, bool useGb18030, GenerateType type,
                                   GenerateData& data,
                                   const DataStoreInfo* rhythmInfo, const int16_t* rhythm);
VELQUOR_API bool ParseStandardZRV(const char* path, GenerateData& data,
                                  DataStoreInfo* rhythmInfo, int16_t* rhythm);

// The spikes found by the last writer or reader that filled the list: the
// beat list (beats true) or the rhythm list. Null and count 0 when empty.
// Valid until the next writer or reader call.
VELQUOR_API const PacemakerInfo* GetPacemakerInfo(int32_t& count, bool beats);

// Always 100.
VELQUOR_API int32_t GetFileFormatLibVersion();
