#include "formats/scp/ScpWriter.h"

#include <algorithm>
#include <cstring>

#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/scp/ScpCrc.h"
#include "formats/scp/ScpHuffman.h"
#include "formats/scp/ScpLayout.h"

namespace {

constexpr size_t kWorkingBufferSize = 1024 * 1024;
constexpr size_t kMaxLeadBytes = 65535;
// Section 7 states the spike count in one byte.
constexpr size_t kMaxWrittenSpikes = 255;

uint8_t scpSexCode(int32_t sex) {
    switch (sex) {
    case 0: return 1;  // male
    case 1: return 2;  // female
    case 3: return 9;  // not stated
    default: return 0;
    }
}

// Length of a fixed-width field's text: up to its terminator, at most width - 1
// bytes, never ending inside a UTF-8 character.
size_t fieldLength(const char* text, size_t width) {
    return Utf8PrefixLength(text, BoundedLength(text, width), width - 1);
}

uint8_t mainsFrequencyCode(int32_t acFilter) {
    if (acFilter == 0) return 1;  // 50 Hz
    if (acFilter == 1) return 2;  // 60 Hz
    return 0;
}

}  // namespace

ScpWriter::ScpWriter(bool useGb18030, GenerateType type, const GenerateData& data)
    : useGb18030_(useGb18030), type_(type), data_(data) {
    // A record without a rate is taken at 500 per second rather than divided by zero.
    sampleRate_ = data.waveform.sample_rate > 0 ? data.waveform.sample_rate : 500;
    // Rounded: 3333 us at 300 per second, not a whole millisecond.
    sampleIntervalUs_ = (1000000 + sampleRate_ / 2) / sampleRate_;
}

void ScpWriter::put16(uint32_t value) {
    put8(value);
    put8(value >> 8);
}

void ScpWriter::put32(uint32_t value) {
    put16(value);
    put16(value >> 16);
}

void ScpWriter::set16(size_t at, uint32_t value) {
    (*file_)[at] = static_cast<uint8_t>(value);
    (*file_)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void ScpWriter::set32(size_t at, uint32_t value) {
    set16(at, value);
    set16(at + 2, value >> 16);
}

void ScpWriter::putText(const char* text, size_t width) {
    const size_t length = fieldLength(text, width);
    file_->insert(file_->end(), text, text + length);
    put8(0);
}

size_t ScpWriter::beginSection() {
    const size_t start = file_->size();
    putZeros(scp::kSectionHeaderSize);
    return start;
}

void ScpWriter::endSection(size_t start, uint16_t id) {
    const size_t length = file_->size() - start;
    set16(start + 2, id);
    set32(start + 4, static_cast<uint32_t>(length));
    (*file_)[start + 8] = scp::kSectionVersion;
    (*file_)[start + 9] = scp::kProtocolVersion;
    set16(start, ScpCrc(file_->data() + start + 2, length - 2));
    pointers_[id] = Pointer{static_cast<uint32_t>(length), static_cast<uint32_t>(start + 1)};
}

void ScpWriter::tagHeader(uint8_t tag, uint16_t length) {
    put8(tag);
    put16(length);
}

void ScpWriter::textTag(uint8_t tag, const char* text, size_t width) {
    tagHeader(tag, static_cast<uint16_t>(fieldLength(text, width) + 1));
    putText(text, width);
}

void ScpWriter::lengthPrefixedText(const char* text, size_t width) {
    put8(static_cast<uint8_t>(fieldLength(text, width) + 1));
    putText(text, width);
}

bool ScpWriter::build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                      const int16_t* beats, std::vector<uint8_t>& file) {
    file.clear();
    file.reserve(kWorkingBufferSize);
    file_ = &file;
    pointers_ = {};
    // File CRC and length, then room for section 0, which is completed last.
    putZeros(scp::kSection0Offset + scp::kSection0Size);

    writePatientData();
    writeHuffmanTables();
    writeLeadDefinition();
    writeReferenceBeat();
    if (!writeLeadData(5, beatInfo, beats, SpikeList::Beats)) return false;
    if (!writeLeadData(6, rhythmInfo, rhythm, SpikeList::Rhythm)) return false;
    writeGlobalMeasurements();
    writeStatements();
    writeLeadMeasurements();
    writePointers();

    set32(2, static_cast<uint32_t>(file.size()));
    set16(0, ScpCrc(file.data() + 2, file.size() - 2));
    return true;
}

void ScpWriter::writePatientData() {
    const GenerateData& d = data_;
    const size_t start = beginSection();
    textTag(0, d.patient_last_name);
    textTag(1, d.patient_name);
    textTag(2, d.patient_id);
    textTag(3, d.patient_second_last_name);
    tagHeader(4, 3);
    put16(static_cast<uint32_t>(d.patient_age));
    put8(static_cast<uint32_t>(d.patient_age_unit));
    tagHeader(5, 4);
    put16(static_cast<uint32_t>(d.patient_birthday.year));
    put8(static_cast<uint32_t>(d.patient_birthday.month));
    put8(static_cast<uint32_t>(d.patient_birthday.day));
    tagHeader(6, 3);
    put16(static_cast<uint32_t>(d.patient_height));
    put8(static_cast<uint32_t>(d.patient_height_unit));
    tagHeader(7, 3);
    put16(static_cast<uint32_t>(d.patient_weight));
    put8(static_cast<uint32_t>(d.patient_weight_unit));
    tagHeader(8, 1);
    put8(scpSexCode(d.patient_sex));
    tagHeader(9, 1);
    put8(static_cast<uint32_t>(d.patient_race));
    tagHeader(11, 2);
    put16(static_cast<uint32_t>(d.high_pressure));
    tagHeader(12, 2);
    put16(static_cast<uint32_t>(d.low_pressure));
    writeAcquiringDevice();
    const char* libVersion = CUtilityClass::DecimalText(d.analysis_lib_version);
    textTag(15, libVersion, std::strlen(libVersion) + 1);
    textTag(16, d.hospital_name);
    textTag(17, d.department);
    textTag(18, d.outpatient_number);
    textTag(19, d.hospitalization_number);
    textTag(20, d.check_doctor);
    textTag(21, d.audit_doctor);
    tagHeader(25, 4);
    put16(static_cast<uint32_t>(d.check_date.year));
    put8(static_cast<uint32_t>(d.check_date.month));
    put8(static_cast<uint32_t>(d.check_date.day));
    tagHeader(26, 3);
    put8(static_cast<uint32_t>(d.check_date.hour));
    put8(static_cast<uint32_t>(d.check_date.minute));
    put8(static_cast<uint32_t>(d.check_date.second));
    tagHeader(27, 2);
    put16(static_cast<uint32_t>(CUtilityClass::FilterCodeToNumber(d.highpass_filter)));
    tagHeader(28, 2);
    put16(static_cast<uint32_t>(CUtilityClass::FilterCodeToNumber(d.lowpass_filter)));
    tagHeader(33, 2);  // standard 12-lead electrode placement, no XYZ system
    put8(1);
    put8(0);
    tagHeader(255, 0);
    put8(0);
    endSection(start, 1);
}

void ScpWriter::writeAcquiringDevice() {
    const GenerateData& d = data_;
    const char* typeText = CUtilityClass::CodeToText(Vocabulary::DeviceKind, static_cast<int32_t>(type_));
    const size_t typeWidth = std::strlen(typeText) + 1;
    auto prefixed = [](const char* text, size_t width) { return fieldLength(text, width) + 2; };
    const size_t length = 35 + prefixed(d.program_version, sizeof d.program_version) +
                          prefixed(d.device_id, sizeof d.device_id) +
                          prefixed(d.product_model, sizeof d.product_model) + prefixed(typeText, typeWidth) +
                          prefixed(d.manufacturer_name, sizeof d.manufacturer_name);
    tagHeader(14, static_cast<uint16_t>(length));
    put16(0);  // institution number
    put16(0);  // department number
    put16(0);  // device id
    put8(1);   // device type
    put8(0);   // manufacturer code
    // Model description: the hexadecimal device version with its terminator, in 6 bytes.
    char model[6] = {};
    const char* hex = CUtilityClass::HexText(d.acquisition_device_version);
    std::memcpy(model, hex, std::min<size_t>(std::strlen(hex) + 1, sizeof model));
    file_->insert(file_->end(), model, model + sizeof model);
    put8(scp::kProtocolVersion);  // protocol revision
    put8(scp::kProtocolVersion);  // compatibility level
    put8(useGb18030_ ? 39 : 220);
    put8(240);  // capabilities
    put8(mainsFrequencyCode(d.AC_filter));
    putZeros(16);
    lengthPrefixedText(d.program_version, sizeof d.program_version);
    lengthPrefixedText(d.device_id, sizeof d.device_id);
    lengthPrefixedText(d.product_model, sizeof d.product_model);
    lengthPrefixedText(typeText, typeWidth);
    lengthPrefixedText(d.manufacturer_name, sizeof d.manufacturer_name);
}

void ScpWriter::writeHuffmanTables() {
    const size_t start = beginSection();
    put16(scp::kDefaultHuffmanTable);
    endSection(start, 2);
}

void ScpWriter::writeLeadDefinition() {
    const size_t start = beginSection();
    put8(scp::kStoredLeadCount);
    put8(0x44);  // simultaneously recorded, 8 leads at once
    for (uint8_t id : scp::kStoredLeadId) {
        put32(1);
        put32(static_cast<uint32_t>(data_.waveform.rhythm_length));
        put8(id);
    }
    endSection(start, 3);
}

void ScpWriter::writeReferenceBeat() {
    const size_t start = beginSection();
    // The length in milliseconds, rounded, so that a reader finds the sample count again.
    put16(static_cast<uint32_t>((int64_t{data_.waveform.beat_length} * sampleIntervalUs_ + 500) / 1000));
    put16(0);  // fiducial sample
    put16(0);  // QRS complexes
    endSection(start, 4);
}

bool ScpWriter::writeLeadData(uint16_t id, const DataStoreInfo* info, const int16_t* buffer, SpikeList spikes) {
    const size_t start = beginSection();
    put16(scp::kAmplitudeMultiplierNv);
    put16(static_cast<uint32_t>(sampleIntervalUs_));
    put8(2);  // second differences
    put8(0);  // no bimodal compression
    const size_t lengthTable = file_->size();
    putZeros(2 * scp::kStoredLeadCount);

    // The buffer holds 12 leads whatever lead_number says.
    const SampleRing ring(info, kMaxLeads);
    const int64_t samplesPerLead = info != nullptr ? std::max(info->capacity, 0) / kMaxLeads : 0;
    for (int k = 0; k < scp::kStoredLeadCount; ++k) {
        const int lead = scp::kStoredBufferLead[k];
        const size_t dataStart = file_->size();
        ScpBitWriter bits(*file_);
        int32_t previous = 0;
        int32_t beforePrevious = 0;
        for (int64_t j = 0; j < samplesPerLead; ++j) {
            const int16_t sample = ring.read(buffer, lead, j);
            if (lead == 0 && sample == 32767) AddWrittenSpike(spikes, static_cast<int32_t>(j));
            const int32_t x = sample / scp::kScaleDivisor;
            const int32_t value = j < 2 ? x : x - 2 * previous + beforePrevious;
            PutDefaultHuffman(bits, static_cast<int16_t>(value));
            beforePrevious = previous;
            previous = x;
        }
        bits.finish();
        const size_t leadBytes = file_->size() - dataStart;
        if (leadBytes > kMaxLeadBytes) return false;
        set16(lengthTable + 2 * k, static_cast<uint32_t>(leadBytes));
    }
    endSection(start, id);
    return true;
}

void ScpWriter::writeGlobalMeasurements() {
    const AnalysisMeasurements& m = data_.analysis_measurements;
    const LeadWavePos& wave = data_.waveform.global_wave_position;
    const std::vector<PacemakerInfo>& spikes = PacemakerList(SpikeList::Rhythm);
    const size_t spikeCount = std::min(spikes.size(), kMaxWrittenSpikes);
    // Sample positions as the milliseconds they stand for, rounded: a reader
    // converts them back with the same sample interval.
    auto ms = [this](int64_t samples) {
        return static_cast<uint32_t>((samples * sampleIntervalUs_ + 500) / 1000);
    };

    const size_t start = beginSection();
    put8(1);  // one QRS type
    put8(static_cast<uint32_t>(spikeCount));
    put16(static_cast<uint16_t>(m.rr_interval));
    put16(static_cast<uint16_t>(m.pp_interval));
    put16(ms(wave.p_onset));
    put16(ms(wave.p_offset));
    put16(ms(wave.qrs_onset));
    put16(ms(wave.qrs_offset));
    put16(ms(wave.t_offset));
    put16(static_cast<uint16_t>(m.p_axis));
    put16(static_cast<uint16_t>(m.qrs_axis));
    put16(static_cast<uint16_t>(m.t_axis));
    for (size_t i = 0; i < spikeCount; ++i) {
        put16(ms(spikes[i].position));
        put16(static_cast<uint32_t>(spikes[i].amplitude));
    }
    for (size_t i = 0; i < spikeCount; ++i) {
        put8(scp::PacemakerTypeToScp(spikes[i].type));
        put8(0);  // source
        put16(spikes[i].index);
        put16(ms(spikes[i].width));
    }
    put16(0);  // no QRS complexes listed, so no type bytes follow
    put16(static_cast<uint16_t>(m.heart_rate));  // ventricular rate
    put16(static_cast<uint16_t>(m.heart_rate));  // atrial rate
    put16(static_cast<uint16_t>(m.qtc_interval));
    put8(0);   // QT correction formula
    put16(0);  // no further bytes
    endSection(start, 7);
}

void ScpWriter::writeStatements() {
    const DateTimeInfo& when = data_.audit_date;
    int count = 0;
    while (count < kStatementCount && data_.analysis_diagnosis[count].code != -1) ++count;

    const size_t start = beginSection();
    put8(1);  // confirmed
    put16(static_cast<uint32_t>(when.year));
    put8(static_cast<uint32_t>(when.month));
    put8(static_cast<uint32_t>(when.day));
    put8(static_cast<uint32_t>(when.hour));
    put8(static_cast<uint32_t>(when.minute));
    put8(static_cast<uint32_t>(when.second));
    put8(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* text = data_.analysis_diagnosis[i].text;
        put8(static_cast<uint32_t>(i));
        put16(static_cast<uint32_t>(fieldLength(text, kStatementTextSize) + 1));
        putText(text, kStatementTextSize);
    }
    endSection(start, 8);
}

void ScpWriter::writeLeadMeasurements() {
    const size_t start = beginSection();
    put16(kMaxLeads);
    put16(scp::kLeadBlockStep);
    for (int lead = 0; lead < kMaxLeads; ++lead) {
        put16(scp::kMeasuredLeadId[lead]);
        put16(scp::kLeadBlockLength);
        const LeadMeasurements& values = data_.waveform.lead_measurements[lead];
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot) put16(static_cast<uint16_t>(values.slot(slot)));
        putZeros(scp::kLeadBlockLength - 2 * kLeadMeasurementSlots);
    }
    endSection(start, 10);
}

void ScpWriter::writePointers() {
    pointers_[0] = Pointer{static_cast<uint32_t>(scp::kSection0Size), static_cast<uint32_t>(scp::kSection0Offset + 1)};
    size_t at = scp::kSection0Offset + scp::kSectionHeaderSize;
    for (int id = 0; id < scp::kPointerCount; ++id) {
        set16(at, static_cast<uint32_t>(id));
        set32(at + 2, pointers_[id].length);
        set32(at + 6, pointers_[id].index);
        at += scp::kPointerSize;
    }
    const size_t start = scp::kSection0Offset;
    set16(start + 2, 0);
    set32(start + 4, static_cast<uint32_t>(scp::kSection0Size));
    (*file_)[start + 8] = scp::kSectionVersion;
    (*file_)[start + 9] = scp::kProtocolVersion;
    std::memcpy(file_->data() + start + 10, scp::kMark, sizeof scp::kMark);
    set16(start, ScpCrc(file_->data() + start + 2, scp::kSection0Size - 2));
}
