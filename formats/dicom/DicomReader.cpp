#include "formats/dicom/DicomReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/dicom/DicomVocabulary.h"

namespace {

constexpr size_t kPreambleSize = 128;
constexpr size_t kWalkStart = kPreambleSize + 4;
constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return static_cast<uint32_t>(u16(p)) | static_cast<uint32_t>(u16(p + 2)) << 16; }

// Value representations whose length is stated in 32 bits after two reserved bytes.
bool hasLongLength(const uint8_t* vr) {
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                        "SV", "UC", "UN", "UR", "UT", "UV"};
    for (const char* candidate : kLong) {
        if (vr[0] == candidate[0] && vr[1] == candidate[1]) return true;
    }
    return false;
}

// A text value as copied: up to its first zero byte, less one trailing space.
std::string textOf(const uint8_t* value, size_t length) {
    const char* text = reinterpret_cast<const char*>(value);
    std::string result(text, BoundedLength(text, length));
    if (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

template <size_t N>
void copyText(char (&field)[N], const std::string& text) {
    CopyTextField(field, N, text.data(), text.size());
}

// The writer's blank value (two spaces) reads back as blanks only.
bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

DicomReader::DicomReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                         int16_t* beats)
    : data_(data), rhythmInfo_(rhythmInfo), rhythm_(rhythm), beatInfo_(beatInfo), beats_(beats) {}

bool DicomReader::explicitLittleEndian(const std::vector<uint8_t>& file) const {
    // The file meta group is always explicit VR little endian; its transfer
    // syntax says how the data set that follows is encoded.
    const uint8_t* bytes = file.data();
    const size_t size = file.size();
    size_t at = kWalkStart;
    while (size - at >= 8 && u16(bytes + at) == 0x0002) {
        size_t header = 8;
        size_t length = u16(bytes + at + 6);
        if (hasLongLength(bytes + at + 4)) {
            if (size - at < 12) return false;
            header = 12;
            length = u32(bytes + at + 8);
        }
        if (length > size - at - header) return false;
        if (u16(bytes + at + 2) == 0x0010) {
            std::string syntax(reinterpret_cast<const char*>(bytes + at + header), length);
            while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) syntax.pop_back();
            return syntax == kExplicitLittleEndian;
        }
        at += header + length;
    }
    // Without a stated transfer syntax, the first element must carry a VR.
    if (size - at < 8) return true;
    const uint8_t* vr = bytes + at + 4;
    const bool delimiter = u16(bytes + at) == 0xFFFE;
    return delimiter || (vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z');
}

uint32_t DicomReader::innermostSequence() const {
    for (auto it = containers_.rbegin(); it != containers_.rend(); ++it)
        if (!it->item) return it->tag;
    return 0;
}

void DicomReader::enterItem() {
    const uint32_t parent = innermostSequence();
    if (parent == 0x54000100) {
        // A new multiplex group: its channels, sample format and buffer are its own.
        channels_.clear();
        channelCount_ = 0;
        sampleCount_ = 0;
        bitsAllocated_ = 0;
        sampleInterpretation_.clear();
        target_ = Target::None;
    } else if (parent == 0x003A0200) {
        channels_.emplace_back();
    }
}

bool DicomReader::read(const std::vector<uint8_t>& file) {
    if (file.size() < kWalkStart || std::memcmp(file.data() + kPreambleSize, "DICM", 4) != 0) return false;
    if (!explicitLittleEndian(file)) return false;
    const uint8_t* bytes = file.data();
    const size_t size = file.size();
    size_t at = kWalkStart;
    while (size - at >= 8 && !refused_) {
        while (!containers_.empty() && at >= containers_.back().end) containers_.pop_back();
        const uint16_t group = u16(bytes + at);
        const uint16_t tag = u16(bytes + at + 2);
        if (group == 0xFFFE) {  // items and delimiters: walk into them
            const uint32_t stated = u32(bytes + at + 4);
            at += 8;
            if (tag == 0xE000) {
                const size_t end = stated == 0xFFFFFFFF || stated > size - at ? SIZE_MAX : at + stated;
                enterItem();
                containers_.push_back(Container{true, innermostSequence(), end});
            } else if (tag == 0xE00D || tag == 0xE0DD) {
                // An item ends its item; a sequence delimiter ends its sequence.
                const bool item = tag == 0xE00D;
                while (!containers_.empty()) {
                    const bool found = containers_.back().item == item;
                    containers_.pop_back();
                    if (found) break;
                }
            }
            continue;
        }
        const uint8_t* vr = bytes + at + 4;
        if (vr[0] == 'S' && vr[1] == 'Q') {
            if (size - at < 12) break;
            const uint32_t stated = u32(bytes + at + 8);
            at += 12;
            const size_t end = stated == 0xFFFFFFFF || stated > size - at ? SIZE_MAX : at + stated;
            containers_.push_back(Container{false, static_cast<uint32_t>(group) << 16 | tag, end});
            sequence(group, tag);
            continue;
        }
        size_t header = 8;
        size_t length = u16(bytes + at + 6);
        if (hasLongLength(vr)) {
            if (size - at < 12) break;
            header = 12;
            const uint32_t stated = u32(bytes + at + 8);
            if (stated == 0xFFFFFFFF) break;  // an undefined length cannot be stepped over
            length = stated;
        }
        const size_t valueAt = at + header;
        const size_t available = std::min(length, size - valueAt);
        // Waveform data cut short cannot be stored whole.
        if (group == 0x5400 && tag == 0x1010 && available < length) return false;
        element(group, tag, bytes + valueAt, available);
        if (available < length) break;
        at = valueAt + length;
        if (group == 0x0002 && tag == 0x0000 && length == 4) {
            // The rest of the file meta group is passed over by its stated length.
            const uint32_t groupLength = u32(bytes + valueAt);
            if (groupLength > size - at) break;
            at += groupLength;
        }
    }
    return !refused_;
}

void DicomReader::sequence(uint16_t group, uint16_t element) {
    if (group != 0x0040) return;
    if (element == 0xB020) inAnnotations_ = true;
    if (!inAnnotations_) return;
    if (element == 0xA043) nameFollows_ = true;
    if (element == 0x08EA) nameFollows_ = false;
}

void DicomReader::element(uint16_t group, uint16_t element, const uint8_t* value, size_t length) {
    GenerateData& d = data_;
    const std::string text = group == 0x5400 && element == 0x1010 ? std::string() : textOf(value, length);
    switch (group) {
    case 0x0008:
        switch (element) {
        case 0x0020: CUtilityClass::ParseDate(text.c_str(), d.check_date.year, d.check_date.month, d.check_date.day, DateForm::Compact); break;
        case 0x0021: CUtilityClass::ParseDate(text.c_str(), d.audit_date.year, d.audit_date.month, d.audit_date.day, DateForm::Compact); break;
        case 0x0030: CUtilityClass::ParseTime(text.c_str(), d.check_date.hour, d.check_date.minute, d.check_date.second, true); break;
        case 0x0031: CUtilityClass::ParseTime(text.c_str(), d.audit_date.hour, d.audit_date.minute, d.audit_date.second, true); break;
        case 0x002A: CUtilityClass::ParseDateTime(text.c_str(), d.waveform.begin_time, true); break;
        case 0x0070: copyText(d.manufacturer_name, text); break;
        case 0x0080: copyText(d.hospital_name, text); break;
        case 0x0090: copyText(d.check_doctor, text); break;
        case 0x1010: copyText(d.outpatient_number, text); break;
        case 0x1040: copyText(d.department, text); break;
        case 0x1050: copyText(d.audit_doctor, text); break;
        case 0x1080: copyText(d.hospitalization_number, text); break;
        case 0x1090: copyText(d.product_model, text); break;
        case 0x0100:
            if (innermostSequence() == 0x003A0211 && !channels_.empty()) {
                channels_.back().unitMicrovolts = text == "uV" ? 1.0 : text == "mV" ? 1000.0 : text == "V" ? 1e6 : 0.0;
            }
            break;
        case 0x0104:
            if (inAnnotations_ && nameFollows_) lastName_ = text;
            break;
        default: break;
        }
        break;
    case 0x0010: patientElement(element, text); break;
    case 0x0018:
        if (element == 0x1000) copyText(d.device_id, text);
        if (element == 0x1020) copyText(d.program_version, text);
        break;
    case 0x0020:
        if (element == 0x0011) d.analysis_lib_version = CUtilityClass::ParseDecimal(text.c_str());
        if (element == 0x0012) d.acquisition_device_version = CUtilityClass::ParseHex(text.c_str());
        break;
    case 0x003A: waveformElement(element, value, length, text); break;
    case 0x0040: annotationElement(element, value, length, text); break;
    case 0x5400:
        if (element == 0x1004 && length >= 2) bitsAllocated_ = u16(value);
        if (element == 0x1006) sampleInterpretation_ = textOf(value, length);
        if (element == 0x1010 && !storeSamples(value, length)) refused_ = true;
        break;
    case 0x0070:
        if (element == 0x0006 && statements_ < kStatementCount) {
            AnalysisDiagnosis& statement = d.analysis_diagnosis[statements_++];
            statement.code = 29999;
            copyText(statement.text, text);
        }
        break;
    default: break;
    }
}

void DicomReader::patientElement(uint16_t element, const std::string& text) {
    GenerateData& d = data_;
    switch (element) {
    case 0x0010: copyText(d.patient_name, text); break;
    case 0x0020: copyText(d.patient_id, text); break;
    case 0x0030:
        CUtilityClass::ParseDate(text.c_str(), d.patient_birthday.year, d.patient_birthday.month,
                                 d.patient_birthday.day, DateForm::Compact);
        break;
    case 0x0040:
        // The writer leaves "not stated" empty.
        d.patient_sex = isBlank(text) ? 3 : CUtilityClass::TextToCode(Vocabulary::Sex, text.c_str());
        break;
    case 0x1000: copyText(d.outpatient_number, text); break;
    case 0x1001: copyText(d.patient_last_name, text); break;
    case 0x1010: {
        int age = 0;
        char unit[16] = {};
        const int read = std::sscanf(text.c_str(), "%d%15s", &age, unit);
        if (read >= 1) d.patient_age = age;
        if (read >= 2) d.patient_age_unit = CUtilityClass::TextToCode(Vocabulary::AgeUnit, unit);
        break;
    }
    case 0x1020:
        // Rounded, not offset by a half: a height of -1 "not given" comes back as -1.
        d.patient_height = CUtilityClass::ParseScaledDecimal(text.c_str(), 100.0, DecimalRounding::HalfAwayFromZero);
        d.patient_height_unit = 1;  // cm
        break;
    case 0x1030:
        d.patient_weight = CUtilityClass::ParseScaledDecimal(text.c_str(), 1.0, DecimalRounding::TowardZero);
        d.patient_weight_unit = 1;  // kg
        break;
    case 0x2160: d.patient_race = CUtilityClass::TextToCode(Vocabulary::Race, text.c_str()); break;
    case 0x4000: {
        int high = 0;
        int low = 0;
        const int read = std::sscanf(text.c_str(), "HighPressure : %d mm/Hg, LowPressure : %d mm/Hg", &high, &low);
        if (read >= 1) {
            d.high_pressure = high;
            d.high_pressure_unit = 1;  // mm/Hg
        }
        if (read >= 2) {
            d.low_pressure = low;
            d.low_pressure_unit = 1;
        }
        break;
    }
    default: break;
    }
}

void DicomReader::waveformElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text) {
    WaveformInfo& w = data_.waveform;
    if (innermostSequence() == 0x003A0200) {
        channelElement(element, text);
        return;
    }
    switch (element) {
    case 0x0005:
        // The record holds at most 12 leads; a group of more is refused with its samples.
        if (length >= 2) {
            channelCount_ = u16(value);
            w.lead_number = std::min<int32_t>(channelCount_, kMaxLeads);
        }
        break;
    case 0x0010:
        if (length >= 4) sampleCount_ = u32(value);
        break;
    case 0x001A: w.sample_rate = static_cast<int16_t>(CUtilityClass::ParseDecimal(text.c_str())); break;
    case 0x0020:
        if (text == "RHYTHM") {
            w.rhythm_length = static_cast<int32_t>(std::min<uint32_t>(sampleCount_, INT32_MAX));
            if (w.sample_rate > 0) w.acquisition_time = sampleCount_ / static_cast<uint32_t>(w.sample_rate);
            target_ = Target::Rhythm;
        } else {
            w.beat_length = static_cast<uint16_t>(sampleCount_);
            target_ = Target::Beats;
        }
        break;
    default: break;
    }
}

void DicomReader::annotationElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text) {
    if (!inAnnotations_) return;
    switch (element) {
    case 0xA132:
        if (length >= 4) {
            position_ = u32(value);
            hasPosition_ = true;
        }
        break;
    case 0xA180: {
        if (length < 2) break;
        groupNumber_ = u16(value);
        if (groupNumber_ > 0) {
            measurement_ = dicom::FindMeasurement(dicom::kLeadMeasurements, dicom::kLeadMeasurementCount, lastName_.c_str());
        } else if (hasPosition_) {
            const int wave = dicom::FindMeasurement(dicom::kWavePositions, dicom::kWavePositionCount, lastName_.c_str());
            if (wave >= 0) *dicom::WavePositionField(data_.waveform.global_wave_position, wave) = static_cast<uint16_t>(position_);
            measurement_ = -1;
        } else {
            measurement_ = dicom::FindMeasurement(dicom::kGlobalMeasurements, dicom::kGlobalMeasurementCount, lastName_.c_str());
        }
        hasPosition_ = false;
        break;
    }
    case 0xA30A:
        if (measurement_ < 0) break;
        if (groupNumber_ == 0) {
            const int32_t number = dicom::IsMillivoltMeasurement(measurement_)
                                       ? CUtilityClass::ParseMillivolts(text.c_str())
                                       : CUtilityClass::ParseDecimal(text.c_str());
            dicom::SetGlobalMeasurement(data_.analysis_measurements, measurement_, number);
        } else if (groupNumber_ <= kMaxLeads) {
            data_.waveform.lead_measurements[groupNumber_ - 1].slot(dicom::LeadSlotOf(measurement_)) =
                static_cast<int16_t>(CUtilityClass::ParseDecimal(text.c_str()));
        }
        measurement_ = -1;
        break;
    default: break;
    }
}

void DicomReader::channelElement(uint16_t element, const std::string& text) {
    if (channels_.empty()) return;
    Channel& channel = channels_.back();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    const bool isNumber = end != text.c_str() && std::isfinite(number);
    switch (element) {
    case 0x0210:
        channel.hasSensitivity = isNumber;
        channel.sensitivity = isNumber ? number : 0;
        break;
    case 0x0212:
        channel.correction = isNumber ? number : 1;
        break;
    case 0x0213:
        channel.baseline = isNumber ? number : 0;
        break;
    default: break;
    }
}

bool DicomReader::storeSamples(const uint8_t* value, size_t length) {
    const int32_t leads = channelCount_;
    // Only a group the record can hold whole, in 16-bit signed values with
    // known scales, is taken.
    if (leads < 1 || leads > kMaxLeads) return false;
    if (bitsAllocated_ != 16 || sampleInterpretation_ != "SS") return false;
    if (channels_.size() != static_cast<size_t>(leads)) return false;
    for (const Channel& channel : channels_)
        if (!channel.hasSensitivity || channel.unitMicrovolts == 0) return false;
    const size_t instants = length / (2 * static_cast<size_t>(leads));
    if (instants < sampleCount_) return false;

    std::vector<int16_t> microvolts(static_cast<size_t>(sampleCount_) * leads);
    for (size_t i = 0; i < microvolts.size(); ++i) {
        const Channel& channel = channels_[i % leads];
        const double raw = static_cast<int16_t>(u16(value + 2 * i));
        const double scaled =
            std::round((raw * channel.sensitivity * channel.correction + channel.baseline) * channel.unitMicrovolts);
        if (!(scaled >= INT16_MIN && scaled <= INT16_MAX)) return false;
        microvolts[i] = static_cast<int16_t>(scaled);
    }

    DataStoreInfo* info = target_ == Target::Rhythm ? rhythmInfo_ : target_ == Target::Beats ? beatInfo_ : nullptr;
    int16_t* buffer = target_ == Target::Rhythm ? rhythm_ : target_ == Target::Beats ? beats_ : nullptr;
    if (info == nullptr || buffer == nullptr) return true;
    if (info->layout != 0 && info->layout != 1) return true;
    const SampleRing ring(info, leads);
    if (!ring.usable()) return true;
    const bool interleaved = info->layout == 0;
    for (size_t t = 0; t < sampleCount_; ++t) {
        for (int32_t channel = 0; channel < leads; ++channel) {
            const int64_t index = interleaved ? ring.wrapped(channel, static_cast<int64_t>(t))
                                              : ring.straight(channel, static_cast<int64_t>(t));
            if (index >= 0) buffer[index] = microvolts[t * leads + channel];
        }
    }
    return true;
}
