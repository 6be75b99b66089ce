// CreateStandardZRV: header, eight-lead records and the spike side file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/zrv/ZrvLayout.h"

using namespace zrv;

namespace {

// The buffer leads that go into a record: I, II, V1-V6.
constexpr int32_t kRecordedLeads[8] = {0, 1, 6, 7, 8, 9, 10, 11};
// Larger records are refused rather than risking the machine's memory.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

class Header {
public:
    explicit Header(uint8_t* bytes) : bytes_(bytes) {
        std::memset(bytes_, ' ', kSpaceFillEnd);
        std::memset(bytes_ + kSpaceFillEnd, 0, kHeaderSize - kSpaceFillEnd);
    }

    // At most the field's width of the text, cut at a character boundary and
    // without terminator; an empty text writes one zero byte.
    void text(Field field, const char* text, size_t length) {
        length = BoundedLength(text, length);
        if (length == 0) {
            bytes_[field.offset] = 0;
            return;
        }
        std::memcpy(bytes_ + field.offset, text, Utf8PrefixLength(text, length, field.width));
    }
    void value(Field field, const char* text) { this->text(field, text, std::strlen(text)); }
    template <size_t N>
    void array(Field field, const char (&value)[N]) {
        text(field, value, N);
    }
    void byte(size_t offset, uint8_t value) { bytes_[offset] = value; }
    void raw(size_t offset, const void* data, size_t size) { std::memcpy(bytes_ + offset, data, size); }
    void uint16(size_t offset, uint16_t value) {
        bytes_[offset] = static_cast<uint8_t>(value);
        bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void uint32(size_t offset, uint32_t value) {
        uint16(offset, static_cast<uint16_t>(value));
        uint16(offset + 2, static_cast<uint16_t>(value >> 16));
    }

private:
    uint8_t* bytes_;
};

void writeHeader(Header& header, const char* path, bool useGb18030, GenerateType type, GenerateData& data,
                 int32_t sampleRate, uint32_t records) {
    const bool pc = type == GenerateType::PC;
    header.array(kPatientId, data.patient_id);
    header.value(kCheckDate, CUtilityClass::FormatDate(data.check_date.year, data.check_date.month,
                                                      data.check_date.day, DateForm::DayFirst));
    header.value(kCheckTime, CUtilityClass::FormatTime(data.check_date.hour, data.check_date.minute,
                                                      data.check_date.second, true));
    header.value(kBirthday, CUtilityClass::FormatDate(data.patient_birthday.year, data.patient_birthday.month,
                                                     data.patient_birthday.day, DateForm::DayFirst));
    header.array(kLastName, data.patient_last_name);
    header.value(kWeight, CUtilityClass::ThreeDigitText(data.patient_weight));
    header.value(kHeight, CUtilityClass::ThreeDigitText(data.patient_height));
    if (data.patient_age == 0) {
        data.patient_age = 35;
        data.patient_age_unit = 1;
    }
    header.value(kAge, CUtilityClass::ThreeDigitText(data.patient_age));
    header.byte(kSexLetter, static_cast<uint8_t>(CUtilityClass::CodeToText(Vocabulary::Sex, data.patient_sex)[0]));
    header.array(kName, data.patient_name);
    header.array(kSecondLastName, data.patient_second_last_name);
    header.raw(kSpikeMark, "p?R0", 4);
    header.byte(142, '0');
    header.value(kRace, CUtilityClass::ThreeDigitText(data.patient_race));
    header.byte(kWeightUnit, static_cast<uint8_t>(CUtilityClass::DecimalText(data.patient_weight_unit)[0]));
    header.byte(kHeightUnit, static_cast<uint8_t>(CUtilityClass::DecimalText(data.patient_height_unit)[0]));
    header.byte(kAgeUnit, static_cast<uint8_t>(CUtilityClass::DecimalText(data.patient_age_unit)[0]));
    header.value(kAuditDate, CUtilityClass::FormatDate(data.audit_date.year, data.audit_date.month,
                                                      data.audit_date.day, DateForm::DayFirst));
    header.value(kAuditTime, CUtilityClass::FormatTime(data.audit_date.hour, data.audit_date.minute,
                                                      data.audit_date.second, true));
    header.array(kHospitalName, data.hospital_name);
    header.array(kOutpatientNumber, data.outpatient_number);
    header.value(kFileName, CUtilityClass::FileName(path));
    header.value(kLowPressure, CUtilityClass::ThreeDigitText(data.low_pressure));
    header.value(kHighPressure, CUtilityClass::ThreeDigitText(data.high_pressure));
    header.array(kDeviceId, data.device_id);
    header.array(kProductModel, data.product_model);
    header.array(kProgramVersion, data.program_version);
    header.value(kDeviceVersion, CUtilityClass::HexText(data.acquisition_device_version));
    header.array(kManufacturer, data.manufacturer_name);
    header.array(kCheckDoctor, data.check_doctor);
    header.value(kKindNumber, CUtilityClass::DecimalText(pc ? 29999 : static_cast<int32_t>(type)));
    // Two device blocks of the same shape, at 406 and 506.
    for (size_t block : {size_t{406}, size_t{506}}) {
        header.byte(block, pc ? '1' : '0');
        header.raw(block + 1, "255", 3);
        header.raw(block + 57, "1111", 4);
    }
    header.array(kProductModel2, data.product_model);
    header.array(kProgramVersion2, data.program_version);
    header.value(kAnalysisVersion, CUtilityClass::DecimalText(data.analysis_lib_version));
    header.array(kManufacturer2, data.manufacturer_name);
    header.array(kAuditDoctor, data.audit_doctor);
    header.array(kDepartment, data.department);
    header.array(kHospitalizationNumber, data.hospitalization_number);
    if (data.analysis_diagnosis[0].code != -1) header.array(kStatement, data.analysis_diagnosis[0].text);
    const uint8_t mark[16] = {0x7A, 0x48, 0x59, 0x65, 0x57, 0x73, 0x08, 0x08, 1, 2, 3, 4, 5, 6, 7, 8};
    header.raw(894, mark, sizeof mark);
    header.byte(990, 0x6D);
    header.uint16(kSampleInterval, static_cast<uint16_t>(1000000 / sampleRate));
    header.uint16(994, 1000);
    header.uint16(996, 1000);
    header.uint16(998, 16);
    header.uint32(kRecordCount, records);
    header.uint16(kMainsFilter, static_cast<uint16_t>(CUtilityClass::FilterCodeToNumber(data.AC_filter)));
    header.uint16(kHighPassFilter, static_cast<uint16_t>(CUtilityClass::FilterCodeToNumber(data.highpass_filter)));
    header.uint16(kLowPassFilter, static_cast<uint16_t>(CUtilityClass::FilterCodeToNumber(data.lowpass_filter)));
    header.uint32(1012, 29999);
    header.uint16(1016, 1);
    header.byte(1018, useGb18030 ? 39 : 220);
    header.byte(1019, useGb18030 ? 39 : 220);
}

// Each instant takes the last of its samples per lead; a spike (32767)
// instead repeats the lead's previous value and is listed.
void writeRecords(uint8_t* out, const DataStoreInfo* info, const int16_t* rhythm, const WaveformInfo& wave,
                  uint32_t records) {
    const SampleRing ring(info, wave.lead_number);
    const int64_t perInstant = std::max<int64_t>(1, records > 0 ? wave.rhythm_length / static_cast<int64_t>(records) : 1);
    int16_t previous[8] = {};
    for (uint32_t t = 0; t < records; ++t) {
        for (int slot = 0; slot < 8; ++slot) {
            int16_t value = 0;
            bool spike = false;
            for (int64_t k = 0; k < perInstant; ++k) {
                const int16_t sample = ring.read(rhythm, kRecordedLeads[slot], t * perInstant + k);
                if (sample == 32767) {
                    AddWrittenSpike(SpikeList::Rhythm, static_cast<int32_t>(t));
                    spike = true;
                    break;
                }
                value = sample;
            }
            if (spike) value = previous[slot];
            previous[slot] = value;
            uint8_t* at = out + static_cast<size_t>(t) * kRecordSize + slot * 2;
            at[0] = static_cast<uint8_t>(static_cast<uint16_t>(value));
            at[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
        }
    }
}

bool writeSideFile(const std::string& path, const std::vector<PacemakerInfo>& spikes) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "\n%d\n", static_cast<int>(spikes.size()));
    for (const PacemakerInfo& spike : spikes) std::fprintf(file, "%d\n", spike.position);
    const bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool CreateStandardZRV(const char* path, bool useGb18030, GenerateType type, GenerateData& data,
                       const DataStoreInfo* rhythmInfo, const int16_t* rhythm) {
    try {
        ClearPacemakerList(SpikeList::Rhythm);  // the only list this writer fills
        if (path == nullptr) return false;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), std::fclose);
        if (file == nullptr) return false;
        // The rate is divided by; a record without one is taken at the system's 500.
        const int32_t sampleRate = data.waveform.sample_rate > 0 ? data.waveform.sample_rate : 500;
        const uint64_t records = static_cast<uint64_t>(sampleRate) * data.waveform.acquisition_time;
        if (records > UINT32_MAX || kHeaderSize + records * kRecordSize > kMaxFileSize) return false;
        std::vector<uint8_t> content(kHeaderSize + records * kRecordSize);
        Header header(content.data());
        writeHeader(header, path, useGb18030, type, data, sampleRate, static_cast<uint32_t>(records));
        writeRecords(content.data() + kHeaderSize, rhythmInfo, rhythm, data.waveform, static_cast<uint32_t>(records));
        const std::vector<PacemakerInfo>& spikes = PacemakerList(SpikeList::Rhythm);
        if (!spikes.empty() && writeSideFile(SideFilePath(path), spikes)) header.byte(kSpikeMark, 'P');
        const bool written = std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
        const bool closed = std::fclose(file.release()) == 0;
        return written && closed;
    } catch (...) {
        return false;
    }
}
