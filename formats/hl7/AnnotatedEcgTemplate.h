#pragma once
// The fixed values of the HL7 annotated-ECG document this library writes:
// everything in it but the lead count, the sample counts and the samples.
#include <cstdint>

namespace hl7 {

// Device maker and demonstration site of the template.
inline constexpr const char* kMakerName = "Vestmoran";
inline constexpr const char* kModelName = "Tavrin";
inline constexpr const char* kSoftwareName = "Velquor";
inline constexpr const char* kMakerOid = "2.25.127563779749122080717943050834339699352";
inline constexpr const char* kSubjectText = "Demonstration subject";
inline constexpr const char* kSiteName = "Demonstration site";

inline constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kPlaceholderOid = "9.99.999.9.999999.9.9";
inline constexpr const char* kDocumentRoot = "3ae28180-ac32-11d9-4823-1df604910029";
inline constexpr const char* kIntervalLow = "20050413073259.000";
inline constexpr const char* kIntervalHigh = "20050413073310.000";
// The document's namespace, declared as the default on the root.
inline constexpr const char* kHl7Namespace = "urn:hl7-org:v3";
// A record that states no rate is taken at 500 per second.
inline constexpr int32_t kDefaultSampleRate = 500;

inline constexpr const char* kMdcName = "MDC";
inline constexpr const char* kMdcSystem = "2.16.840.1.113883.6.24";
inline constexpr const char* kActCodeName = "ActCode";
inline constexpr const char* kActCodeSystem = "2.16.840.1.113883.5.4";

inline constexpr const char* kLeadCodes[12] = {
    "MDC_ECG_LEAD_I",   "MDC_ECG_LEAD_II",  "MDC_ECG_LEAD_III", "MDC_ECG_LEAD_AVR",
    "MDC_ECG_LEAD_AVL", "MDC_ECG_LEAD_AVF", "MDC_ECG_LEAD_V1",  "MDC_ECG_LEAD_V2",
    "MDC_ECG_LEAD_V3",  "MDC_ECG_LEAD_V4",  "MDC_ECG_LEAD_V5",  "MDC_ECG_LEAD_V6",
};

// Template wave marks per lead in ms: P onset, QRS onset, QRS offset, T offset.
struct LeadMarks {
    int32_t pOnset;
    int32_t qrsOnset;
    int32_t qrsOffset;
    int32_t tOffset;
};
inline constexpr LeadMarks kLeadMarks[12] = {
    {288, 512, 636, 884}, {284, 504, 636, 956}, {224, 504, 640, 956}, {288, 516, 632, 872},
    {276, 508, 640, 892}, {288, 512, 636, 884}, {288, 512, 636, 884}, {288, 512, 636, 884},
    {288, 512, 636, 884}, {288, 512, 636, 884}, {288, 512, 636, 884}, {288, 512, 636, 884},
};

}  // namespace hl7
