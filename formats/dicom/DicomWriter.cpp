#include "formats/dicom/DicomWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/dicom/DicomElementWriter.h"
#include "formats/dicom/DicomVocabulary.h"

namespace {

constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr const char* kImplementationClass = "1.2.276.0.7230010.3.0.3.6.0";
constexpr const char* kImplementationVersion = "OFFIS_DCMTK_360";

const char* sopClassOf(DCMFileFormat format) {
    switch (format) {
    case DCMFileFormat::ECG_12LEAD: return "1.2.840.10008.5.1.4.1.1.9.1.1";
    case DCMFileFormat::GENERAL_ECG: return "1.2.840.10008.5.1.4.1.1.9.1.2";
    default: return "1.2.840.10008.5.1.4.1.1.104.1";
    }
}

// The text of a fixed-width field, never ending inside a UTF-8 character.
template <size_t N>
std::string field(const char (&text)[N]) {
    return std::string(text, Utf8PrefixLength(text, BoundedLength(text, N), N - 1));
}

// A date never given (all zero) is written empty rather than as an invalid date.
std::string compactDate(int32_t year, int32_t month, int32_t day) {
    if (year == 0 && month == 0 && day == 0) return std::string();
    return CUtilityClass::FormatDate(year, month, day, DateForm::Compact);
}

// Short-string values hold at most 16 characters; checkers count bytes, so a longer
// text is cut to 16 bytes at a character boundary.
std::string shortString(std::string text) {
    text.resize(Utf8PrefixLength(text.data(), text.size(), 16));
    return text;
}

// A filter frequency, or an empty value for a filter that is off (a decimal string cannot say "OFF").
std::string filterFrequency(const char* text) {
    return std::strcmp(text, "OFF") == 0 ? std::string() : std::string(text);
}

// The age as "%03d" and its unit letter; empty where the age string cannot carry it
// (units other than years, months, weeks, days, or more than three digits).
std::string ageString(int32_t age, int32_t unit) {
    if (unit < 1 || unit > 4 || age < 0 || age > 999) return std::string();
    return CUtilityClass::ThreeDigitUnitText(age, CUtilityClass::CodeToText(Vocabulary::AgeUnit, unit));
}

// The device version in hexadecimal as an integer string; empty when its digits
// include letters, which an integer string cannot hold.
std::string hexIntegerString(int32_t value) {
    std::string text = CUtilityClass::HexText(value);
    return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

// The sex code letter; "not stated" is an empty value, the code string having no such term.
std::string sexString(int32_t sex) {
    const std::string text = CUtilityClass::CodeToText(Vocabulary::Sex, sex);
    return text == "UN" ? std::string() : text;
}

std::string compactTime(int32_t hour, int32_t minute, int32_t second) {
    return CUtilityClass::FormatTime(hour, minute, second, true);
}

std::string formatted(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

double heightInMetres(int32_t height, int32_t unit) {
    switch (unit) {
    case 1: return height / 100.0;
    case 2: return height * 0.0254;
    case 3: return height / 1000.0;
    default: return height;
    }
}

double weightInKilograms(int32_t weight, int32_t unit) {
    switch (unit) {
    case 2: return weight / 1000.0;
    case 3: return weight * 0.45359236;
    case 4: return weight * 0.0283495;
    default: return weight;
    }
}

}  // namespace

DicomWriter::DicomWriter(bool useGb18030, GenerateType type, DCMFileFormat format, const GenerateData& data,
                         const DicomUids& uids)
    : useGb18030_(useGb18030), type_(type), sopClass_(sopClassOf(format)), data_(data), uids_(uids) {}

void DicomWriter::build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                        const int16_t* beats, std::vector<uint8_t>& file) {
    file.assign(128, 0);
    file.insert(file.end(), {'D', 'I', 'C', 'M'});
    writeMetaGroup(file);

    DicomElementWriter out(file);
    writeIdentification(out);
    writePatient(out);
    writeSeriesAndAcquisitionContext(out);
    writeAnnotations(out);
    out.beginSequence(0x5400, 0x0100);
    writeMultiplexGroup(out, true, rhythmInfo, rhythm);
    out.nextItem();
    writeMultiplexGroup(out, false, beatInfo, beats);
    out.endSequence();
}

void DicomWriter::writeMetaGroup(std::vector<uint8_t>& file) {
    // The version text with its terminator, padded to an even length.
    std::string version = CUtilityClass::VersionText(static_cast<int32_t>(type_));
    version.push_back('\0');
    if (version.size() % 2 != 0) version.push_back('\0');
    const std::string manufacturer = field(data_.manufacturer_name);
    const std::string texts[] = {sopClass_, uids_.sopInstance, kExplicitLittleEndian, kImplementationClass,
                                 kImplementationVersion, manufacturer};
    uint32_t groupLength = static_cast<uint32_t>(version.size()) + 60;
    for (const std::string& text : texts) groupLength += DicomElementWriter::paddedLength(text);

    DicomElementWriter out(file);
    out.ul(0x0002, 0x0000, groupLength);
    out.bytes(0x0002, 0x0001, "OB", reinterpret_cast<const uint8_t*>(version.data()),
              static_cast<uint32_t>(version.size()));
    out.text(0x0002, 0x0002, "UI", sopClass_);
    out.text(0x0002, 0x0003, "UI", uids_.sopInstance);
    out.text(0x0002, 0x0010, "UI", kExplicitLittleEndian);
    out.text(0x0002, 0x0012, "UI", kImplementationClass);
    out.text(0x0002, 0x0013, "SH", kImplementationVersion);
    out.text(0x0002, 0x0016, "AE", manufacturer);
}

void DicomWriter::writeIdentification(DicomElementWriter& out) {
    const GenerateData& d = data_;
    const std::string today = CUtilityClass::FormatDate(DateForm::Compact);
    const std::string now = CUtilityClass::FormatTime(true);
    const std::string nowDateTime = CUtilityClass::FormatDateTime(true);

    out.text(0x0008, 0x0005, "CS", useGb18030_ ? "GB18030" : "ISO_IR 192");
    out.text(0x0008, 0x0012, "DA", today);
    out.text(0x0008, 0x0013, "TM", now);
    out.text(0x0008, 0x0014, "UI", uids_.instanceCreator);
    out.text(0x0008, 0x0016, "UI", sopClass_);
    out.text(0x0008, 0x0018, "UI", uids_.sopInstance);
    out.text(0x0008, 0x0020, "DA", compactDate(d.check_date.year, d.check_date.month, d.check_date.day));
    out.text(0x0008, 0x0021, "DA", compactDate(d.audit_date.year, d.audit_date.month, d.audit_date.day));
    // Content date and time (required by the waveform identification module): the examination's.
    out.text(0x0008, 0x0023, "DA", compactDate(d.check_date.year, d.check_date.month, d.check_date.day));
    out.text(0x0008, 0x002A, "DT", CUtilityClass::FormatDateTime(d.waveform.begin_time, true));
    out.text(0x0008, 0x0030, "TM", compactTime(d.check_date.hour, d.check_date.minute, d.check_date.second));
    out.text(0x0008, 0x0031, "TM", compactTime(d.audit_date.hour, d.audit_date.minute, d.audit_date.second));
    out.text(0x0008, 0x0033, "TM", compactTime(d.check_date.hour, d.check_date.minute, d.check_date.second));
    out.text(0x0008, 0x0050, "SH", nowDateTime);
    out.text(0x0008, 0x0060, "CS", "ECG");
    out.text(0x0008, 0x0070, "LO", field(d.manufacturer_name));
    out.text(0x0008, 0x0080, "LO", field(d.hospital_name));
    out.text(0x0008, 0x0090, "PN", field(d.check_doctor));
    out.text(0x0008, 0x1010, "SH", shortString(field(d.outpatient_number)));
    out.text(0x0008, 0x1040, "LO", field(d.department));
    out.text(0x0008, 0x1050, "PN", field(d.audit_doctor));
    out.text(0x0008, 0x1080, "LO", field(d.hospitalization_number));
    out.text(0x0008, 0x1090, "LO", field(d.product_model));
}

void DicomWriter::writePatient(DicomElementWriter& out) {
    const GenerateData& d = data_;
    out.text(0x0010, 0x0010, "PN", field(d.patient_name));
    out.text(0x0010, 0x0020, "LO", field(d.patient_id));
    out.text(0x0010, 0x0022, "CS", "TEXT");
    out.text(0x0010, 0x0030, "DA", compactDate(d.patient_birthday.year, d.patient_birthday.month, d.patient_birthday.day));
    out.text(0x0010, 0x0040, "CS", sexString(d.patient_sex));
    out.text(0x0010, 0x1000, "LO", field(d.outpatient_number));
    out.text(0x0010, 0x1001, "PN", field(d.patient_last_name));
    out.text(0x0010, 0x1010, "AS", ageString(d.patient_age, d.patient_age_unit));
    out.text(0x0010, 0x1020, "DS", formatted("%.3f", heightInMetres(d.patient_height, d.patient_height_unit)));
    out.text(0x0010, 0x1030, "DS", formatted("%.3f", weightInKilograms(d.patient_weight, d.patient_weight_unit)));
    out.text(0x0010, 0x2160, "SH", CUtilityClass::CodeToText(Vocabulary::Race, d.patient_race));
    char comment[128];
    std::snprintf(comment, sizeof comment, "HighPressure : %d mm/Hg, LowPressure : %d mm/Hg", d.high_pressure,
                  d.low_pressure);
    out.text(0x0010, 0x4000, "LT", comment);
}

void DicomWriter::writeSeriesAndAcquisitionContext(DicomElementWriter& out) {
    const GenerateData& d = data_;
    const std::string nowDateTime = CUtilityClass::FormatDateTime(true);
    out.text(0x0018, 0x1000, "LO", field(d.device_id));
    out.text(0x0018, 0x1020, "LO", field(d.program_version));
    out.text(0x0020, 0x000D, "UI", uids_.study);
    // Elements go in ascending tag order, so the series UID comes before the study ID.
    out.text(0x0020, 0x000E, "UI", uids_.series);
    out.text(0x0020, 0x0010, "SH", nowDateTime);
    out.text(0x0020, 0x0011, "IS", CUtilityClass::DecimalText(d.analysis_lib_version));
    out.text(0x0020, 0x0012, "IS", hexIntegerString(d.acquisition_device_version));
    // Required by the waveform identification module.
    out.text(0x0020, 0x0013, "IS", "1");

    out.beginSequence(0x0040, 0x0555);
    out.text(0x0040, 0xA040, "CS", "CODE");  // the item's value type, which its concept code needs
    out.codeSequence(0x0040, 0xA043, "5.4.5-33-1", "SCPECG", "1.3", "ElectrodePlacement");
    out.codeSequence(0x0040, 0xA168, "5.4.5-33-1-1", "SCPECG", "1.3", "Standard 12-Lead Positions");
    out.endSequence();
}

void DicomWriter::writeAnnotations(DicomElementWriter& out) {
    const GenerateData& d = data_;
    bool firstItem = true;
    auto item = [&] {
        if (firstItem) {
            out.beginSequence(0x0040, 0xB020);
            firstItem = false;
        } else {
            out.nextItem();
        }
    };
    // Channels are referenced in pairs (multiplex group, channel); channel 0 stands for all.
    auto referencedChannels = [&] { out.usPair(0x0040, 0xA0B0, 1, 0); };

    for (int i = 0; i < kStatementCount && d.analysis_diagnosis[i].code != -1; ++i) {
        item();
        referencedChannels();
        out.us(0x0040, 0xA180, 0);
        out.text(0x0070, 0x0006, "ST", field(d.analysis_diagnosis[i].text));
    }

    auto measurement = [&](const dicom::MeasurementCode& code, uint16_t group, const std::string& value) {
        item();
        out.codeSequence(0x0040, 0x08EA, code.unitCode, "UCUM", "1.3", code.unitMeaning);
        out.codeSequence(0x0040, 0xA043, code.code, "SCPECG", "1.3", code.name);
        referencedChannels();
        out.us(0x0040, 0xA180, group);
        out.text(0x0040, 0xA30A, "DS", value);
    };
    for (int index = 0; index < dicom::kGlobalMeasurementCount; ++index) {
        const int32_t value = dicom::GlobalMeasurementValue(d.analysis_measurements, index);
        measurement(dicom::kGlobalMeasurements[index], 0,
                    dicom::IsMillivoltMeasurement(index) ? CUtilityClass::MillivoltText(value)
                                                         : CUtilityClass::DecimalText(value));
    }
    for (int lead = 0; lead < kMaxLeads; ++lead) {
        const LeadMeasurements& values = d.waveform.lead_measurements[lead];
        for (int k = 0; k < dicom::kLeadMeasurementCount; ++k) {
            measurement(dicom::kLeadMeasurements[k], static_cast<uint16_t>(lead + 1),
                        CUtilityClass::DecimalText(values.slot(dicom::LeadSlotOf(k))));
        }
    }
    LeadWavePos wave = d.waveform.global_wave_position;
    for (int index = 0; index < dicom::kWavePositionCount; ++index) {
        const dicom::MeasurementCode& code = dicom::kWavePositions[index];
        item();
        out.codeSequence(0x0040, 0xA043, code.code, "SCPECG", "1.3", code.name);
        referencedChannels();
        out.text(0x0040, 0xA130, "CS", "POINT");
        out.ul(0x0040, 0xA132, *dicom::WavePositionField(wave, index));
        out.us(0x0040, 0xA180, 0);
    }
    out.endSequence();
}

void DicomWriter::writeMultiplexGroup(DicomElementWriter& out, bool rhythmGroup, const DataStoreInfo* info,
                                      const int16_t* buffer) {
    const GenerateData& d = data_;
    const int32_t leads = std::clamp(d.waveform.lead_number, 0, kMaxLeads);
    int64_t samples = rhythmGroup ? std::max(d.waveform.rhythm_length, 0) : d.waveform.beat_length;
    // The data element states its byte count in 32 bits.
    if (leads > 0) samples = std::min<int64_t>(samples, 0xFFFFFFFEll / (2 * leads));

    // No multiplex group or trigger time offsets: the groups are not time-synchronised.
    out.text(0x003A, 0x0004, "CS", rhythmGroup ? "ORIGINAL" : "DERIVED");
    out.us(0x003A, 0x0005, static_cast<uint16_t>(leads));
    out.ul(0x003A, 0x0010, static_cast<uint32_t>(samples));
    out.text(0x003A, 0x001A, "DS", CUtilityClass::DecimalText(d.waveform.sample_rate));
    out.text(0x003A, 0x0020, "SH", rhythmGroup ? "RHYTHM" : "MEDIAN BEAT");

    const std::string highPass = filterFrequency(CUtilityClass::CodeToText(Vocabulary::HighPassFilter, d.highpass_filter));
    const std::string lowPass = filterFrequency(CUtilityClass::CodeToText(Vocabulary::LowPassFilter, d.lowpass_filter));
    const std::string mains = filterFrequency(CUtilityClass::CodeToText(Vocabulary::MainsFilter, d.AC_filter));
    for (int channel = 0; channel < leads; ++channel) {
        if (channel == 0) {
            out.beginSequence(0x003A, 0x0200);
        } else {
            out.nextItem();
        }
        // Each channel names its lead, so readers can tell the leads apart.
        const dicom::MeasurementCode& source = dicom::kLeadSources[channel];
        out.codeSequence(0x003A, 0x0208, source.code, "SCPECG", "1.3", source.name);
        out.text(0x003A, 0x0210, "DS", "1");
        out.codeSequence(0x003A, 0x0211, "uV", "UCUM", "1.3", "microvolt");
        out.text(0x003A, 0x0212, "DS", "1");
        out.text(0x003A, 0x0213, "DS", "0");
        out.text(0x003A, 0x0215, "DS", "0");
        out.us(0x003A, 0x021A, 16);
        out.text(0x003A, 0x0220, "DS", highPass);
        out.text(0x003A, 0x0221, "DS", lowPass);
        out.text(0x003A, 0x0222, "DS", mains);
    }
    if (leads > 0) out.endSequence();
    out.us(0x5400, 0x1004, 16);
    out.text(0x5400, 0x1006, "CS", "SS");

    const uint32_t byteCount = static_cast<uint32_t>(leads * samples * 2);
    out.bytesHeader(0x5400, 0x1010, "OW", byteCount);
    std::vector<uint8_t> values;
    values.reserve(byteCount);
    const SampleRing ring(info, leads);
    for (int64_t t = 0; t < samples; ++t) {
        for (int channel = 0; channel < leads; ++channel) {
            const uint16_t sample = static_cast<uint16_t>(ring.read(buffer, channel, t));
            values.push_back(static_cast<uint8_t>(sample));
            values.push_back(static_cast<uint8_t>(sample >> 8));
        }
    }
    out.append(values);
}
