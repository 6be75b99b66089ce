// ParseStandardZRV: header fields back into the record, the eight recorded
// leads back into twelve. Only the records the file really holds are read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/SampleRing.h"
#include "formats/common/StagedRecord.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/zrv/ZrvLayout.h"

using namespace zrv;

namespace {

class HeaderReader {
public:
    explicit HeaderReader(const uint8_t* bytes) : bytes_(bytes) {}

    // The field's bytes up to its width or a zero byte, as a text.
    std::string raw(Field field) const {
        const char* start = reinterpret_cast<const char*>(bytes_ + field.offset);
        return std::string(start, BoundedLength(start, field.width));
    }
    // A text field: cut to the record's width at a character boundary, then
    // trailing spaces removed.
    template <size_t N>
    void text(Field field, char (&dest)[N]) const {
        const std::string value = raw(field);
        CopyTextField(dest, N, value.data(), value.size());
        CUtilityClass::TrimTrailingBlanks(dest);
    }
    void number(Field field, int32_t& dest) const { dest = CUtilityClass::ParseDecimal(raw(field).c_str()); }
    void date(Field field, int32_t& year, int32_t& month, int32_t& day) const {
        CUtilityClass::ParseDate(raw(field).c_str(), year, month, day, DateForm::DayFirst);
    }
    void time(Field field, DateTimeInfo& when) const {
        CUtilityClass::ParseTime(raw(field).c_str(), when.hour, when.minute, when.second, true);
    }
    // A unit code kept as its first decimal digit; other bytes change nothing.
    void unitDigit(size_t offset, int32_t& dest) const {
        if (bytes_[offset] >= '0' && bytes_[offset] <= '9') dest = bytes_[offset] - '0';
    }
    uint8_t byte(size_t offset) const { return bytes_[offset]; }
    uint16_t uint16(size_t offset) const { return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8); }
    uint32_t uint32(size_t offset) const {
        return uint16(offset) | static_cast<uint32_t>(uint16(offset + 2)) << 16;
    }

private:
    const uint8_t* bytes_;
};

void readHeader(const HeaderReader& header, GenerateData& data) {
    header.text(kPatientId, data.patient_id);
    header.text(kLastName, data.patient_last_name);
    header.text(kName, data.patient_name);
    header.text(kSecondLastName, data.patient_second_last_name);
    header.text(kHospitalName, data.hospital_name);
    header.text(kOutpatientNumber, data.outpatient_number);
    header.text(kDeviceId, data.device_id);
    header.text(kProductModel, data.product_model);
    header.text(kProgramVersion, data.program_version);
    header.text(kManufacturer, data.manufacturer_name);
    header.text(kCheckDoctor, data.check_doctor);
    header.text(kAuditDoctor, data.audit_doctor);
    header.text(kDepartment, data.department);
    header.text(kHospitalizationNumber, data.hospitalization_number);
    header.date(kCheckDate, data.check_date.year, data.check_date.month, data.check_date.day);
    header.time(kCheckTime, data.check_date);
    header.date(kAuditDate, data.audit_date.year, data.audit_date.month, data.audit_date.day);
    header.time(kAuditTime, data.audit_date);
    header.date(kBirthday, data.patient_birthday.year, data.patient_birthday.month, data.patient_birthday.day);
    header.number(kWeight, data.patient_weight);
    header.number(kHeight, data.patient_height);
    header.number(kAge, data.patient_age);
    header.number(kRace, data.patient_race);
    header.number(kLowPressure, data.low_pressure);
    header.number(kHighPressure, data.high_pressure);
    data.low_pressure_unit = 1;
    data.high_pressure_unit = 1;
    header.unitDigit(kWeightUnit, data.patient_weight_unit);
    header.unitDigit(kHeightUnit, data.patient_height_unit);
    header.unitDigit(kAgeUnit, data.patient_age_unit);
    const char sex[2] = {static_cast<char>(header.byte(kSexLetter)), '\0'};
    data.patient_sex = -1;
    for (int code = 0; code < CUtilityClass::TableSize(Vocabulary::Sex); ++code) {
        if (CUtilityClass::CodeToText(Vocabulary::Sex, code)[0] == sex[0]) {
            data.patient_sex = code;
            break;
        }
    }
    header.number(kAnalysisVersion, data.analysis_lib_version);
    data.acquisition_device_version = CUtilityClass::ParseHex(header.raw(kDeviceVersion).c_str());
    header.text(kStatement, data.analysis_diagnosis[0].text);
    data.analysis_diagnosis[0].code = 29999;
}

// The side file: an empty line, the count, then one position per line.
// False when it is there but cannot be read (its spikes would be lost
// without a word); a missing one leaves the list empty.
bool readSideFile(const std::string& path) {
    std::vector<PacemakerInfo>& spikes = PacemakerList(SpikeList::Rhythm);
    spikes.clear();
    std::vector<uint8_t> content;
    if (!CUtilityClass::ReadWholeFile(path.c_str(), content)) {
        std::FILE* present = std::fopen(path.c_str(), "rb");
        if (present == nullptr) return true;
        std::fclose(present);
        return false;
    }
    content.push_back(0);
    const char* cursor = reinterpret_cast<const char*>(content.data());
    const char* end = cursor + content.size() - 1;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    // Every call moves past one piece, so a broken file cannot stall the loop.
    auto nextNumber = [&](int32_t& value) {
        while (cursor < end && separator(*cursor)) ++cursor;
        if (cursor >= end) return false;
        value = CUtilityClass::ParseDecimal(cursor);
        while (cursor < end && !separator(*cursor)) ++cursor;
        return true;
    };
    int32_t count = 0;
    if (!nextNumber(count)) return true;
    int32_t position = 0;
    for (int32_t i = 0; i < count && nextNumber(position);) {
        ++i;
        if (position != 0) AddWrittenSpike(SpikeList::Rhythm, position);
    }
    return true;
}

// Stores one lead value at output sample `sample`, wrapping at the ring's end.
void store(const SampleRing& ring, int16_t* buffer, int32_t lead, int64_t sample, int32_t value) {
    const int64_t index = ring.wrapped(lead, sample);
    if (index >= 0) buffer[index] = static_cast<int16_t>(value);
}

void readRecords(const uint8_t* records, int64_t count, int32_t factor, DataStoreInfo* info, int16_t* buffer) {
    if (info == nullptr || buffer == nullptr) return;
    const SampleRing ring(info, kMaxLeads);
    if (!ring.usable()) return;
    int32_t previous[kMaxLeads] = {};
    for (int64_t t = 0; t < count; ++t) {
        const uint8_t* at = records + t * kRecordSize;
        int32_t v[8];
        for (int k = 0; k < 8; ++k) v[k] = static_cast<int16_t>(static_cast<uint16_t>(at[2 * k] | at[2 * k + 1] << 8));
        const int32_t lead[kMaxLeads] = {v[0],
                                         v[1],
                                         v[1] - v[0],
                                         -(v[0] + v[1]) / 2,
                                         v[0] - v[1] / 2,
                                         v[1] - v[0] / 2,
                                         v[2], v[3], v[4], v[5], v[6], v[7]};
        for (int32_t i = 0; i < kMaxLeads; ++i) {
            const int32_t before = t == 0 ? lead[i] : previous[i];
            if (factor == 2) {
                store(ring, buffer, i, 2 * t, (before + lead[i]) / 2);
            } else {
                // Above twice the file's rate the steps between two records
                // are filled on the straight line between them.
                for (int32_t k = 0; k + 1 < factor; ++k)
                    store(ring, buffer, i, factor * t + k,
                          before + static_cast<int32_t>(static_cast<int64_t>(lead[i] - before) * (k + 1) / factor));
            }
            store(ring, buffer, i, factor * t + factor - 1, lead[i]);
            previous[i] = lead[i];
        }
    }
}

}  // namespace

bool ParseStandardZRV(const char* path, GenerateData& callerData, DataStoreInfo* callerRhythmInfo,
                      int16_t* callerRhythm) {
    // A file that cannot be read to its end leaves the caller's record,
    // buffer and spike lists as they were.
    try {
        PacemakerListsRestorer spikes;
        std::vector<uint8_t> content;
        if (path == nullptr || !CUtilityClass::ReadWholeFile(path, content)) return false;
        // Shorter than its header it is no ZRV file that could be read.
        if (content.size() < kHeaderSize) return false;
        StagedRecord staged(callerData, callerRhythmInfo, callerRhythm, nullptr, nullptr);
        GenerateData& data = staged.data();
        DataStoreInfo* rhythmInfo = staged.rhythmInfo();
        int16_t* rhythm = staged.rhythm();
        const HeaderReader header(content.data());
        readHeader(header, data);
        if (header.byte(kSpikeMark) == 'P' && !readSideFile(SideFilePath(path))) return false;

        const int64_t present = static_cast<int64_t>((content.size() - kHeaderSize) / kRecordSize);
        const int64_t records = std::min<int64_t>(header.uint32(kRecordCount), present);
        WaveformInfo& wave = data.waveform;
        wave.lead_number = kMaxLeads;
        wave.rhythm_length = static_cast<int32_t>(records);
        data.AC_filter = CUtilityClass::NumberToFilterCode(header.uint16(kMainsFilter), FilterKind::Mains);
        data.highpass_filter = CUtilityClass::NumberToFilterCode(header.uint16(kHighPassFilter), FilterKind::HighPass);
        data.lowpass_filter = CUtilityClass::NumberToFilterCode(header.uint16(kLowPassFilter), FilterKind::LowPass);

        const uint16_t interval = header.uint16(kSampleInterval);
        const int32_t fileRate = interval != 0 ? 1000000 / interval : 0;
        int32_t factor = 1;
        if (wave.sample_rate == 0) {
            if (fileRate > 0) wave.sample_rate = static_cast<int16_t>(std::min(fileRate, 32767));
        } else if (fileRate > 0) {
            // Below the file's rate every record is still stored once.
            factor = std::max(1, wave.sample_rate / fileRate);
        }
        readRecords(content.data() + kHeaderSize, records, factor, rhythmInfo, rhythm);
        staged.commit();
        spikes.Accept();
        return true;
    } catch (...) {
        return false;
    }
}
