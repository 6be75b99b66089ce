#include "formats/scp/ScpReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "formats/common/SampleRing.h"
#include "formats/common/TextEncoding.h"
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

// The character set a language support code of section 1 declares, as iconv
// names it; null for 8-bit ASCII and for sets without a conversion here.
const char* encodingOfLanguage(uint8_t code) {
    if ((code & 0x01) == 0) return nullptr;  // ASCII only
    switch (code) {
    case 0x01: return "ISO-8859-1";
    case 0x03: return "ISO-8859-2";
    case 0x0B: return "ISO-8859-4";
    case 0x13: return "ISO-8859-5";
    case 0x1B: return "ISO-8859-6";
    case 0x23: return "ISO-8859-7";
    case 0x2B: return "ISO-8859-8";
    case 0x33: return "TIS-620";
    case 0x3B: return "ISO-8859-15";
    case 0x27: return "GB18030";  // GB 2312 and its extension
    case 0x2F: return "EUC-KR";
    default: return nullptr;
    }
}

// value * numerator / denominator rounded half away from zero.
int64_t scaledRounded(int64_t value, int64_t numerator, int64_t denominator) {
    const int64_t product = value * numerator;
    const int64_t half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

constexpr int64_t kLargestDecodedValue = int64_t{1} << 40;
constexpr size_t kLeadDataHeader = 6;

}  // namespace

ScpReader::ScpReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                     int16_t* beats)
    : data_(data), rhythmInfo_(rhythmInfo), rhythm_(rhythm), beatInfo_(beatInfo), beats_(beats) {}

template <size_t N>
void ScpReader::copyText(char (&field)[N], const uint8_t* bytes, size_t length) const {
    const char* text = reinterpret_cast<const char*>(bytes);
    const std::string utf8 = TextToUtf8(text, BoundedLength(text, length), textEncoding_);
    CopyTextField(field, N, utf8.data(), utf8.size());
}

int32_t ScpReader::samplesOfMilliseconds(int32_t ms) const {
    if (rhythmIntervalUs_ > 0) return static_cast<int32_t>(scaledRounded(ms, 1000, rhythmIntervalUs_));
    const int32_t rate = data_.waveform.sample_rate;
    if (rate > 0) return static_cast<int32_t>(scaledRounded(ms, rate, 1000));
    return ms;
}

bool ScpReader::read(const std::vector<uint8_t>& file) {
    const Bytes whole{file.data(), file.size()};
    const size_t markAt = scp::kSection0Offset + 10;
    if (!whole.has(markAt, sizeof scp::kMark) ||
        std::memcmp(file.data() + markAt, scp::kMark, sizeof scp::kMark) != 0) {
        return false;
    }
    // Without its whole pointer table the file's sections cannot be found.
    const uint32_t section0Length = whole.u32(scp::kSection0Offset + 4);
    if (section0Length < scp::kSectionHeaderSize || !whole.has(scp::kSection0Offset, section0Length)) return false;
    if (whole.u8(scp::kSection0Offset + 9) > scp::kHighestReadProtocol) return false;

    struct Located {
        bool present = false;
        bool usable = false;
        Bytes bytes;
    };
    Located sections[scp::kPointerCount];
    const size_t entries = (section0Length - scp::kSectionHeaderSize) / scp::kPointerSize;
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = scp::kSection0Offset + scp::kSectionHeaderSize + i * scp::kPointerSize;
        const uint16_t id = whole.u16(at);
        const uint32_t length = whole.u32(at + 2);
        const uint32_t index = whole.u32(at + 6);
        if (id == 0 || id >= scp::kPointerCount || length == 0) continue;
        Located& section = sections[id];
        section.present = true;
        // The index is the 1-based byte position of the section in the file.
        if (index == 0 || length < scp::kSectionHeaderSize || !whole.has(index - 1, length)) continue;
        const Bytes bytes{file.data() + index - 1, length};
        if (bytes.u16(2) != id || bytes.u16(0) != ScpCrc(bytes.data + 2, length - 2)) continue;
        section.usable = true;
        section.bytes = bytes;
    }

    // Without section 2 the samples are stored without Huffman coding, which
    // this reader does not decode.
    if ((sections[5].present || sections[6].present) && !sections[2].present) return false;
    if (sections[1].usable) findTextEncoding(sections[1].bytes);
    for (uint16_t id : scp::kWrittenSections) {
        const Located& section = sections[id];
        // The samples, their tables and their lead definitions are read whole or not at all.
        const bool describesSamples = id == 2 || id == 3 || id == 5 || id == 6;
        if (section.present && !section.usable && describesSamples) return false;
        if (!section.usable) continue;
        switch (id) {
        case 1: readPatientData(section.bytes); break;
        case 2:
            if (section.bytes.u16(scp::kSectionHeaderSize) != scp::kDefaultHuffmanTable) return false;
            break;
        case 3:
            if (!readLeadDefinition(section.bytes)) return false;
            break;
        case 4: readReferenceBeat(section.bytes); break;
        case 5:
            if (!readLeadData(section.bytes, true)) return false;
            break;
        case 6:
            if (!readLeadData(section.bytes, false)) return false;
            break;
        case 7: readGlobalMeasurements(section.bytes); break;
        case 8: readStatements(section.bytes); break;
        case 10: readLeadMeasurements(section.bytes); break;
        default: break;
        }
    }
    return true;
}

void ScpReader::findTextEncoding(const Bytes& section) {
    size_t at = scp::kSectionHeaderSize;
    while (section.has(at, 3)) {
        const uint8_t tag = section.u8(at);
        const uint16_t length = section.u16(at + 1);
        if (tag == 14 && length > 16 && section.has(at + 3 + 16, 1)) {
            textEncoding_ = encodingOfLanguage(section.u8(at + 3 + 16));
            return;
        }
        at += 3 + (length == 0 ? 1 : length);
    }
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

bool ScpReader::readLeadDefinition(const Bytes& section) {
    const size_t at = scp::kSectionHeaderSize;
    const uint8_t count = section.u8(at);
    if (count != scp::kStoredLeadCount || (section.u8(at + 1) & scp::kReferenceBeatSubtracted) != 0) return false;
    if (!section.has(at + 2, 9 * size_t{count})) return false;
    bool seen[scp::kStoredLeadCount] = {};
    uint32_t first = 0;
    uint32_t last = 0;
    for (int k = 0; k < scp::kStoredLeadCount; ++k) {
        const size_t entry = at + 2 + 9 * k;
        const uint8_t id = section.u8(entry + 8);
        const int known = static_cast<int>(std::find(std::begin(scp::kStoredLeadId), std::end(scp::kStoredLeadId), id) -
                                           std::begin(scp::kStoredLeadId));
        if (known == scp::kStoredLeadCount || seen[known]) return false;
        seen[known] = true;
        leads_.bufferLead[k] = scp::kStoredBufferLead[known];
        // Leads of one record share their sample range.
        if (k == 0) {
            first = section.u32(entry);
            last = section.u32(entry + 4);
        } else if (section.u32(entry) != first || section.u32(entry + 4) != last) {
            return false;
        }
    }
    if (last < first) return false;
    leads_.samples = int64_t{last} - first + 1;
    leads_.known = true;
    data_.waveform.rhythm_length = static_cast<int32_t>(std::min<int64_t>(leads_.samples, INT32_MAX));
    return true;
}

void ScpReader::readReferenceBeat(const Bytes& section) {
    // Kept as stored, in milliseconds; the beat section converts it to samples.
    if (!section.has(scp::kSectionHeaderSize, 2)) return;
    data_.waveform.beat_length = section.u16(scp::kSectionHeaderSize);
    beatLengthKnown_ = true;
}

bool ScpReader::decodeLead(const Bytes& section, size_t at, size_t bytes, int64_t samples, uint8_t coding,
                           int32_t multiplierNv, std::vector<int16_t>& values) const {
    // Every code takes at least one bit: data too short for its samples is cut off.
    if (!section.has(at, bytes) || samples > static_cast<int64_t>(bytes) * 8) return false;
    ScpBitReader bits(section.data + at, bytes);
    values.clear();
    values.reserve(static_cast<size_t>(samples));
    int64_t previous = 0;
    int64_t beforePrevious = 0;
    for (int64_t j = 0; j < samples; ++j) {
        int16_t code = 0;
        if (!GetDefaultHuffman(bits, code)) return false;
        int64_t x = code;
        if (coding == scp::kFirstDifferences && j >= 1) x = code + previous;
        if (coding == scp::kSecondDifferences && j >= 2) x = code + 2 * previous - beforePrevious;
        if (x > kLargestDecodedValue || x < -kLargestDecodedValue) return false;
        beforePrevious = previous;
        previous = x;
        // Multiplier in nanovolts: the stored microvolts, rounded.
        const int64_t microvolts = scaledRounded(x, multiplierNv, 1000);
        if (microvolts > INT16_MAX || microvolts < INT16_MIN) return false;
        values.push_back(static_cast<int16_t>(microvolts));
    }
    return true;
}

bool ScpReader::readLeadData(const Bytes& section, bool beatsSection) {
    if (!leads_.known) return false;
    const size_t headerAt = scp::kSectionHeaderSize;
    const size_t dataAt = headerAt + kLeadDataHeader + 2 * scp::kStoredLeadCount;
    if (!section.has(headerAt, dataAt - headerAt)) return false;
    const int32_t multiplierNv = section.u16(headerAt);
    const int32_t intervalUs = section.u16(headerAt + 2);
    const uint8_t coding = section.u8(headerAt + 4);
    if (multiplierNv == 0 || intervalUs == 0 || coding > scp::kSecondDifferences) return false;
    // In section 6 this byte announces bimodal compression; in section 5 it is reserved.
    if (!beatsSection && section.u8(headerAt + 5) != 0) return false;
    const int64_t rate = scaledRounded(1, 1000000, intervalUs);
    if (rate > INT16_MAX) return false;
    data_.waveform.sample_rate = static_cast<int16_t>(rate);
    if (!beatsSection) rhythmIntervalUs_ = intervalUs;

    int64_t samplesPerLead = leads_.samples;
    if (beatsSection) {
        // The beats' length is stated only in milliseconds.
        if (!beatLengthKnown_) return true;
        samplesPerLead = scaledRounded(data_.waveform.beat_length, 1000, intervalUs);
    }

    std::vector<int16_t> values[scp::kStoredLeadCount];
    size_t leadAt = dataAt;
    for (int k = 0; k < scp::kStoredLeadCount; ++k) {
        const size_t leadBytes = section.u16(headerAt + kLeadDataHeader + 2 * k);
        if (!decodeLead(section, leadAt, leadBytes, samplesPerLead, coding, multiplierNv, values[k])) return false;
        leadAt += leadBytes;
    }

    DataStoreInfo* info = beatsSection ? beatInfo_ : rhythmInfo_;
    int16_t* buffer = beatsSection ? beats_ : rhythm_;
    if (info == nullptr || buffer == nullptr) return true;
    if (info->layout != 0 && info->layout != 1 && info->layout != -1) return true;
    if (info->layout == -1) FitCapacityToFile(*info, samplesPerLead, kMaxLeads);
    const SampleRing ring(info, kMaxLeads);
    if (!ring.usable()) return true;
    auto store = [&](int lead, size_t sample, int32_t value) {
        const int64_t index = ring.straight(lead, static_cast<int64_t>(sample));
        if (index >= 0) buffer[index] = static_cast<int16_t>(value);
    };
    const std::vector<int16_t>* leadI = nullptr;
    const std::vector<int16_t>* leadII = nullptr;
    for (int k = 0; k < scp::kStoredLeadCount; ++k) {
        const int lead = leads_.bufferLead[k];
        if (lead == 0) leadI = &values[k];
        if (lead == 1) leadII = &values[k];
        for (size_t j = 0; j < values[k].size(); ++j) store(lead, j, values[k][j]);
    }
    for (size_t j = 0; j < leadI->size(); ++j) {
        const int32_t one = (*leadI)[j];
        const int32_t two = (*leadII)[j];
        store(2, j, two - one);
        store(3, j, -(one + two) / 2);
        store(4, j, one - two / 2);
        store(5, j, two - one / 2);
    }
    return true;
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

    size_t typeAt = at + 6;
    for (int type = 0; type < typeCount; ++type, typeAt += 16) {
        if (!section.has(typeAt, 16)) continue;
        auto position = [&](size_t offset) {
            return static_cast<uint16_t>(samplesOfMilliseconds(section.u16(typeAt + offset)));
        };
        wave.p_onset = position(0);
        wave.p_offset = position(2);
        wave.qrs_onset = position(4);
        wave.qrs_offset = position(6);
        wave.t_offset = position(8);
        m.p_axis = static_cast<int16_t>(section.u16(typeAt + 10));
        m.qrs_axis = static_cast<int16_t>(section.u16(typeAt + 12));
        m.t_axis = static_cast<int16_t>(section.u16(typeAt + 14));
        m.p_width = static_cast<int16_t>(section.u16(typeAt + 2) - section.u16(typeAt));
    }

    const size_t measuresAt = typeAt;
    const size_t infoAt = measuresAt + 4 * size_t{spikeCount};
    std::vector<PacemakerInfo>& spikes = rhythmSpikes_.emplace();
    for (int i = 0; i < spikeCount; ++i) {
        const size_t measureAt = measuresAt + 4 * i;
        const size_t spikeInfoAt = infoAt + 6 * i;
        if (!section.has(measureAt, 4) || !section.has(spikeInfoAt, 6)) break;
        PacemakerInfo spike{};
        spike.position = samplesOfMilliseconds(section.u16(measureAt));
        spike.amplitude = section.u16(measureAt + 2);
        spike.type = scp::PacemakerTypeFromScp(section.u8(spikeInfoAt));
        spike.index = section.u16(spikeInfoAt + 2);
        spike.width = static_cast<uint16_t>(samplesOfMilliseconds(section.u16(spikeInfoAt + 4)));
        spikes.push_back(spike);
    }

    // The QRS complexes: their count, one type byte each, then the rates, the
    // QTc, its formula and the length of further fields. A section without
    // all of these (such as one that lacks the count) gives none of them.
    const size_t complexesAt = infoAt + 6 * size_t{spikeCount};
    if (!section.has(complexesAt, 2)) return;
    const size_t ratesAt = complexesAt + 2 + section.u16(complexesAt);
    if (!section.has(ratesAt, 9)) return;
    const uint16_t ventricular = section.u16(ratesAt);
    const uint16_t atrial = section.u16(ratesAt + 2);
    const uint16_t qtc = section.u16(ratesAt + 4);
    auto given = [](uint16_t value) { return value != 0 && value != scp::kNotAvailable; };
    if (given(ventricular)) {
        m.heart_rate = static_cast<int16_t>(ventricular);
    } else if (given(atrial)) {
        m.heart_rate = static_cast<int16_t>(atrial);
    }
    if (qtc != scp::kNotAvailable) m.qtc_interval = static_cast<int16_t>(qtc);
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
