#include "formats/scp/ScpReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/common/PacemakerLists.h"
#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/scp/ScpCrc.h"
#include "formats/scp/ScpHuffman.h"
#include "formats/scp/ScpLayout.h"

namespace {

// A zero-ended copy of a text value that may lack its terminator.
std::string textOf(const uint8_t* data, size_t length) {
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, BoundedLength(text, length));
}

template <size_t N>
void copyText(char (&field)[N], const uint8_t* data, size_t length) {
    CopyTextField(field, N, reinterpret_cast<const char*>(data), length);
}

int32_t sexFromScp(uint8_t code) {
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 9: return 3;
    default: return 2;
    }
}

int32_t acFilterFromMains(uint8_t code) {
    if (code == 1) return 0;
    if (code == 2) return 1;
    return 2;
}

}  // namespace

ScpReader::ScpReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                     int16_t* beats)
    : data_(data), rhythmInfo_(rhythmInfo), rhythm_(rhythm), beatInfo_(beatInfo), beats_(beats) {}

int32_t ScpReader::msPerSample() const {
    const int32_t rate = data_.waveform.sample_rate;
    return rate > 0 ? 1000 / rate : 0;
}

bool ScpReader::read(const std::vector<uint8_t>& file) {
    const Bytes whole{file.data(), file.size()};
    const size_t markAt = scp::kSection0Offset + 10;
    if (!whole.has(markAt, sizeof scp::kMark) ||
        std::memcmp(file.data() + markAt, scp::kMark, sizeof scp::kMark) != 0) {
        return false;
    }
    uint32_t lengths[scp::kPointerCount] = {};
    const size_t pointersAt = scp::kSection0Offset + scp::kSectionHeaderSize;
    for (int i = 0; i < scp::kPointerCount; ++i) lengths[i] = whole.u32(pointersAt + i * scp::kPointerSize + 2);

    size_t position = std::min(file.size(), scp::kSection0Offset + scp::kSection0Size);
    for (uint16_t id : scp::kWrittenSections) {
        const size_t wanted = lengths[id];
        if (wanted == 0) continue;
        const size_t available = std::min(wanted, file.size() - position);
        const Bytes section{file.data() + position, available};
        position += available;
        // A cut-off section cannot be checked and is not used.
        if (available < wanted || available < scp::kSectionHeaderSize) continue;
        if (section.u16(0) != ScpCrc(section.data + 2, section.size - 2)) continue;
        switch (id) {
        case 1: readPatientData(section); break;
        case 3: readLeadDefinition(section); break;
        case 4: readReferenceBeat(section); break;
        case 5: readLeadData(section, true); break;
        case 6: readLeadData(section, false); break;
        case 7: readGlobalMeasurements(section); break;
        case 8: readStatements(section); break;
        case 10: readLeadMeasurements(section); break;
        default: break;  // section 2: the default table is always used
        }
    }
    return true;
}

void ScpReader::readPatientData(const Bytes& section) {
    GenerateData& d = data_;
    size_t at = scp::kSectionHeaderSize;
    while (section.has(at, 3)) {
        const uint8_t tag = section.u8(at);
        const uint16_t length = section.u16(at + 1);
        const size_t valueAt = at + 3;
        if (!section.has(valueAt, length)) break;
        const Bytes value{section.data + valueAt, length};
        at = valueAt + (length == 0 ? 1 : length);
        switch (tag) {
        case 0: copyText(d.patient_last_name, value.data, length); break;
        case 1: copyText(d.patient_name, value.data, length); break;
        case 2: copyText(d.patient_id, value.data, length); break;
        case 3: copyText(d.patient_second_last_name, value.data, length); break;
        case 4:
            if (length < 3) break;
            d.patient_age = value.u16(0);
            d.patient_age_unit = value.u8(2);
            break;
        case 5:
            if (length != 4) break;
            d.patient_birthday = DateInfo{value.u16(0), value.u8(2), value.u8(3)};
            break;
        case 6:
            if (length < 3) break;
            d.patient_height = value.u16(0);
            d.patient_height_unit = value.u8(2);
            break;
        case 7:
            if (length < 3) break;
            d.patient_weight = value.u16(0);
            d.patient_weight_unit = value.u8(2);
            break;
        case 8:
            if (length >= 1) d.patient_sex = sexFromScp(value.u8(0));
            break;
        case 9:
            if (length >= 1) d.patient_race = value.u8(0);
            break;
        case 11:
            if (length >= 2) d.high_pressure = value.u16(0);
            break;
        case 12:
            if (length >= 2) d.low_pressure = value.u16(0);
            break;
        case 14: readAcquiringDevice(value); break;
        case 15: d.analysis_lib_version = CUtilityClass::ParseDecimal(textOf(value.data, length).c_str()); break;
        case 16: copyText(d.hospital_name, value.data, length); break;
        case 17: copyText(d.department, value.data, length); break;
        case 18: copyText(d.outpatient_number, value.data, length); break;
        case 19: copyText(d.hospitalization_number, value.data, length); break;
        case 20: copyText(d.check_doctor, value.data, length); break;
        case 21: copyText(d.audit_doctor, value.data, length); break;
        case 25:
            if (length != 4) break;
            d.check_date.year = value.u16(0);
            d.check_date.month = value.u8(2);
            d.check_date.day = value.u8(3);
            break;
        case 26:
            if (length == 3) {
                d.check_date.hour = value.u8(0);
                d.check_date.minute = value.u8(1);
                d.check_date.second = value.u8(2);
            }
            // The recording is taken as ten seconds from the examination time.
            d.waveform.begin_time = d.check_date;
            d.waveform.acquisition_time = 10;
            d.waveform.end_time = CUtilityClass::AddSeconds(d.waveform.begin_time, 10);
            break;
        case 27:
            if (length >= 2) d.highpass_filter = CUtilityClass::NumberToFilterCode(value.u16(0), FilterKind::HighPass);
            break;
        case 28:
            if (length >= 2) d.lowpass_filter = CUtilityClass::NumberToFilterCode(value.u16(0), FilterKind::LowPass);
            break;
        default: break;
        }
    }
}

void ScpReader::readAcquiringDevice(const Bytes& value) {
    GenerateData& d = data_;
    if (value.has(8, 6)) d.acquisition_device_version = CUtilityClass::ParseHex(textOf(value.data + 8, 6).c_str());
    if (value.has(18, 1)) d.AC_filter = acFilterFromMains(value.u8(18));
    // Five texts, each a length byte and the text: analysing program, serial
    // number, system software, implementation software, manufacturer.
    size_t at = 35;
    for (int text = 0; text < 5; ++text) {
        if (!value.has(at, 1)) return;
        const uint8_t length = value.u8(at);
        if (!value.has(at + 1, length)) return;
        const uint8_t* bytes = value.data + at + 1;
        switch (text) {
        case 0: copyText(d.program_version, bytes, length); break;
        case 1: copyText(d.device_id, bytes, length); break;
        case 2: copyText(d.product_model, bytes, length); break;
        case 4: copyText(d.manufacturer_name, bytes, length); break;
        default: break;
        }
        at += 1 + length;
    }
}

void ScpReader::readLeadDefinition(const Bytes& section) {
    // The last sample number of the eighth lead entry.
    const size_t at = scp::kSectionHeaderSize + 2 + 7 * 9 + 4;
    if (section.has(at, 4)) data_.waveform.rhythm_length = static_cast<int32_t>(section.u32(at));
}

void ScpReader::readReferenceBeat(const Bytes& section) {
    // Kept as stored, in milliseconds; the beat section converts it to samples.
    if (section.has(scp::kSectionHeaderSize, 2)) data_.waveform.beat_length = section.u16(scp::kSectionHeaderSize);
}

void ScpReader::readLeadData(const Bytes& section, bool beatsSection) {
    const size_t headerAt = scp::kSectionHeaderSize;
    const size_t dataAt = headerAt + 6 + 2 * scp::kStoredLeadCount;
    if (!section.has(headerAt, dataAt - headerAt)) return;
    const int32_t multiplier = section.u16(headerAt) / 1000;
    const int32_t intervalMs = section.u16(headerAt + 2) / 1000;
    if (intervalMs > 0) data_.waveform.sample_rate = static_cast<int16_t>(1000 / intervalMs);

    int64_t samplesPerLead = 0;
    if (beatsSection) {
        const int32_t ms = msPerSample();
        samplesPerLead = ms > 0 ? data_.waveform.beat_length / ms : 0;
    } else {
        samplesPerLead = std::max(data_.waveform.rhythm_length, 0);
    }

    DataStoreInfo* info = beatsSection ? beatInfo_ : rhythmInfo_;
    int16_t* buffer = beatsSection ? beats_ : rhythm_;
    if (info == nullptr || buffer == nullptr) return;
    if (info->layout != 0 && info->layout != 1 && info->layout != -1) return;
    if (info->layout == -1) FitCapacityToFile(*info, samplesPerLead, kMaxLeads);
    const SampleRing ring(info, kMaxLeads);
    if (!ring.usable()) return;

    auto store = [&](int lead, int64_t sample, int32_t value) {
        const int64_t index = ring.straight(lead, sample);
        if (index >= 0) buffer[index] = static_cast<int16_t>(value);
    };

    std::vector<int32_t> leadI;
    std::vector<int32_t> leadII;
    size_t leadAt = dataAt;
    for (int k = 0; k < scp::kStoredLeadCount; ++k) {
        const size_t leadBytes = section.u16(headerAt + 6 + 2 * k);
        if (!section.has(leadAt, leadBytes)) break;
        ScpBitReader bits(section.data + leadAt, leadBytes);
        leadAt += leadBytes;
        const int lead = scp::kStoredBufferLead[k];
        // Kept in 16 bits as the writer's values are, so a hostile file cannot overflow the sums.
        int16_t previous = 0;
        int16_t beforePrevious = 0;
        int16_t difference = 0;
        for (int64_t j = 0; j < samplesPerLead && GetDefaultHuffman(bits, difference); ++j) {
            const int16_t x = j < 2 ? difference
                                    : static_cast<int16_t>(difference + 2 * previous - beforePrevious);
            beforePrevious = previous;
            previous = x;
            const int32_t value = static_cast<int16_t>(x * multiplier);
            store(lead, j, value);
            if (k == 0) leadI.push_back(value);
            if (k == 1) leadII.push_back(value);
        }
        if (k == 1) {
            const size_t derived = std::min(leadI.size(), leadII.size());
            for (size_t j = 0; j < derived; ++j) {
                const int32_t one = leadI[j];
                const int32_t two = leadII[j];
                store(2, static_cast<int64_t>(j), two - one);
                store(3, static_cast<int64_t>(j), -(one + two) / 2);
                store(4, static_cast<int64_t>(j), one - two / 2);
                store(5, static_cast<int64_t>(j), two - one / 2);
            }
        }
    }
}

void ScpReader::readGlobalMeasurements(const Bytes& section) {
    AnalysisMeasurements& m = data_.analysis_measurements;
    LeadWavePos& wave = data_.waveform.global_wave_position;
    const size_t at = scp::kSectionHeaderSize;
    if (!section.has(at, 6)) return;
    const uint8_t typeCount = section.u8(at);
    const uint8_t spikeCount = section.u8(at + 1);
    m.rr_interval = static_cast<int16_t>(section.u16(at + 2));
    m.pp_interval = static_cast<int16_t>(section.u16(at + 4));
    const int32_t ms = msPerSample();
    const int32_t divisor = std::max(ms, 1);

    size_t typeAt = at + 6;
    bool typeRead = false;
    for (int type = 0; type < typeCount; ++type, typeAt += 16) {
        if (!section.has(typeAt, 16)) continue;
        wave.p_onset = static_cast<uint16_t>(section.u16(typeAt) / divisor);
        wave.p_offset = static_cast<uint16_t>(section.u16(typeAt + 2) / divisor);
        wave.qrs_onset = static_cast<uint16_t>(section.u16(typeAt + 4) / divisor);
        wave.qrs_offset = static_cast<uint16_t>(section.u16(typeAt + 6) / divisor);
        wave.t_offset = static_cast<uint16_t>(section.u16(typeAt + 8) / divisor);
        m.p_axis = static_cast<int16_t>(section.u16(typeAt + 10));
        m.qrs_axis = static_cast<int16_t>(section.u16(typeAt + 12));
        m.t_axis = static_cast<int16_t>(section.u16(typeAt + 14));
        typeRead = true;
    }

    const size_t measuresAt = typeAt;
    const size_t infoAt = measuresAt + 4 * spikeCount;
    std::vector<PacemakerInfo>& spikes = PacemakerList(SpikeList::Rhythm);
    spikes.clear();
    for (int i = 0; i < spikeCount; ++i) {
        const size_t measureAt = measuresAt + 4 * i;
        const size_t spikeInfoAt = infoAt + 6 * i;
        if (!section.has(measureAt, 4) || !section.has(spikeInfoAt, 6)) break;
        PacemakerInfo spike{};
        spike.position = section.u16(measureAt) / divisor;
        spike.amplitude = section.u16(measureAt + 2);
        spike.type = scp::PacemakerTypeFromScp(section.u8(spikeInfoAt));
        spike.index = section.u16(spikeInfoAt + 2);
        spike.width = static_cast<uint16_t>(section.u16(spikeInfoAt + 4) / divisor);
        spikes.push_back(spike);
    }

    const size_t ratesAt = infoAt + 6 * spikeCount;
    if (section.has(ratesAt, 6)) {
        m.heart_rate = static_cast<int16_t>(section.u16(ratesAt));      // ventricular rate
        m.heart_rate = static_cast<int16_t>(section.u16(ratesAt + 2));  // atrial rate wins
        m.qtc_interval = static_cast<int16_t>(section.u16(ratesAt + 4));
    }
    if (typeRead) m.p_width = static_cast<int16_t>((wave.p_offset - wave.p_onset) * ms);
}

void ScpReader::readStatements(const Bytes& section) {
    const size_t at = scp::kSectionHeaderSize;
    if (!section.has(at, 9)) return;
    DateTimeInfo& when = data_.audit_date;
    when.year = section.u16(at + 1);
    when.month = section.u8(at + 3);
    when.day = section.u8(at + 4);
    when.hour = section.u8(at + 5);
    when.minute = section.u8(at + 6);
    when.second = section.u8(at + 7);
    const int count = std::min<int>(section.u8(at + 8), kStatementCount);
    size_t statementAt = at + 9;
    for (int i = 0; i < count; ++i) {
        if (!section.has(statementAt, 3)) return;
        const uint16_t length = section.u16(statementAt + 1);
        if (!section.has(statementAt + 3, length)) return;
        AnalysisDiagnosis& statement = data_.analysis_diagnosis[i];
        statement.code = 29999;
        copyText(statement.text, section.data + statementAt + 3, length);
        statementAt += 3 + length;
    }
}

void ScpReader::readLeadMeasurements(const Bytes& section) {
    const size_t at = scp::kSectionHeaderSize;
    if (!section.has(at, 4)) return;
    const int leads = std::min<int>(section.u16(at), kMaxLeads);
    for (int lead = 0; lead < leads; ++lead) {
        const size_t valuesAt = at + 4 + lead * scp::kLeadBlockStep + 4;
        if (!section.has(valuesAt, 2 * kLeadMeasurementSlots)) break;
        LeadMeasurements& values = data_.waveform.lead_measurements[lead];
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot) {
            values.slot(slot) = static_cast<int16_t>(section.u16(valuesAt + 2 * slot));
        }
    }

    AnalysisMeasurements& m = data_.analysis_measurements;
    const LeadMeasurements* lm = data_.waveform.lead_measurements;
    m.pr_interval = lm[0].pr_interval;
    m.qrs_duration = lm[0].qrs_duration;
    m.qt_interval = lm[0].qt_interval;
    m.p_exist = m.pr_interval != 0;
    m.rv5 = std::max(lm[10].r_amplitude, lm[10].r2_amplitude);
    m.sv1 = std::min(lm[6].s_amplitude, lm[6].s2_amplitude);
    m.rv6 = std::max(lm[11].r_amplitude, lm[11].r2_amplitude);
    m.sv2 = std::min(lm[7].s_amplitude, lm[7].s2_amplitude);
    m.ravl = std::max(lm[4].r_amplitude, lm[4].r2_amplitude);
    m.sv3 = std::min(lm[8].s_amplitude, lm[8].s2_amplitude);
}
