// ParseStandardXML: fills a record from a resting_ecg document. Every value is
// looked for by name below its group; what is not found stays as the caller
// had it. Samples are stored only inside the caller's buffers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/SampleRing.h"
#include "formats/common/StagedRecord.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/xml/RestingEcgNames.h"
#include "formats/xml/XmlNodes.h"

using namespace xmlnodes;
using namespace restingecg;

namespace {

const char* valueOf(mxml_node_t* element) {
    return element != nullptr ? mxmlElementGetAttr(element, "value") : nullptr;
}

// Reads the "value" of an element below group into field when it is there.
template <typename Field>
void readValue(mxml_node_t* group, const char* name, Field& field) {
    if (const char* value = valueOf(Find(group, name))) field = static_cast<Field>(CUtilityClass::ParseDecimal(value));
}

template <size_t N>
void readText(mxml_node_t* group, const char* name, char (&field)[N]) {
    if (const char* text = TextOf(Find(group, name))) CopyTextField(field, text);
}

// The unit attribute, or the element's text, matched against a table; -1 when no entry matches.
void readUnit(mxml_node_t* group, const char* name, Vocabulary table, int32_t& field) {
    mxml_node_t* element = Find(group, name);
    if (const char* unit = element != nullptr ? mxmlElementGetAttr(element, "unit") : nullptr)
        field = CUtilityClass::TextToCode(table, unit);
}

void readCodeText(mxml_node_t* group, const char* name, Vocabulary table, int32_t& field) {
    if (const char* text = TextOf(Find(group, name))) field = CUtilityClass::TextToCode(table, text);
}

void readDateTime(mxml_node_t* group, const char* name, DateTimeInfo& field) {
    if (const char* text = TextOf(Find(group, name))) CUtilityClass::ParseDateTime(text, field);
}

void readFilter(mxml_node_t* group, const char* name, Vocabulary table, int32_t& field) {
    if (const char* value = valueOf(Find(group, name))) field = CUtilityClass::TextToCode(table, value);
}

// A position in milliseconds back to samples; left as it stands when the
// file's interval is 0 (no division by it).
int64_t toSamples(int64_t milliseconds, int32_t msPerSample) {
    return msPerSample != 0 ? milliseconds / msPerSample : milliseconds;
}

void readPatient(mxml_node_t* group, GenerateData& data) {
    readText(group, "patient_id", data.patient_id);
    readText(group, "patient_name", data.patient_name);
    readText(group, "patient_last_name", data.patient_last_name);
    readValue(group, "patient_age", data.patient_age);
    readValue(group, "patient_height", data.patient_height);
    readValue(group, "patient_weight", data.patient_weight);
    readValue(group, "low_pressure", data.low_pressure);
    readValue(group, "high_pressure", data.high_pressure);
    readUnit(group, "patient_age", Vocabulary::AgeUnit, data.patient_age_unit);
    readUnit(group, "patient_height", Vocabulary::HeightUnit, data.patient_height_unit);
    readUnit(group, "patient_weight", Vocabulary::WeightUnit, data.patient_weight_unit);
    readUnit(group, "low_pressure", Vocabulary::PressureUnit, data.low_pressure_unit);
    readUnit(group, "high_pressure", Vocabulary::PressureUnit, data.high_pressure_unit);
    readCodeText(group, "patient_sex", Vocabulary::Sex, data.patient_sex);
    readCodeText(group, "patient_race", Vocabulary::Race, data.patient_race);
    if (const char* text = TextOf(Find(group, "patient_birthday"))) {
        DateInfo& birthday = data.patient_birthday;
        CUtilityClass::ParseDate(text, birthday.year, birthday.month, birthday.day);
    }
}

void readHospital(mxml_node_t* group, GenerateData& data) {
    readText(group, "hospital_name", data.hospital_name);
    readText(group, "department", data.department);
    readText(group, "hospitalization_number", data.hospitalization_number);
    readText(group, "outpatient_number", data.outpatient_number);
    readText(group, "check_doctor", data.check_doctor);
    readText(group, "audit_doctor", data.audit_doctor);
    readDateTime(group, "check_date", data.check_date);
    readDateTime(group, "audit_date", data.audit_date);
}

void readDevice(mxml_node_t* group, GenerateData& data) {
    readText(group, "device_id", data.device_id);
    readText(group, "program_version", data.program_version);
    readText(group, "manufacturer_name", data.manufacturer_name);
    readText(group, "product_model", data.product_model);
    const char* version = TextOf(Find(group, "acquisition_device_version"));
    data.acquisition_device_version = version != nullptr ? CUtilityClass::ParseHex(version) : 0;
    if (const char* text = TextOf(Find(group, "analysis_lib_version")))
        data.analysis_lib_version = CUtilityClass::ParseDecimal(text);
}

void readFilters(mxml_node_t* group, GenerateData& data) {
    readFilter(group, "lowpass_filter", Vocabulary::LowPassFilter, data.lowpass_filter);
    readFilter(group, "highpass_filter", Vocabulary::HighPassFilter, data.highpass_filter);
    readFilter(group, "AC_filter", Vocabulary::MainsFilter, data.AC_filter);
}

void readMeasurements(mxml_node_t* group, AnalysisMeasurements& m) {
    const char* exist = TextOf(Find(group, "p_exist"));
    m.p_exist = exist != nullptr && std::strcmp(exist, "true") == 0;
    for (size_t i = 0; i < std::size(kGlobalMeasurements); ++i)
        readValue(group, kGlobalMeasurements[i].name, m.*kGlobalMeasurementFields[i]);
}

void readStatement(mxml_node_t* element, AnalysisDiagnosis& entry) {
    if (const char* code = mxmlElementGetAttr(element, "code")) entry.code = CUtilityClass::ParseDecimal(code);
    if (const char* text = TextOf(element)) CopyTextField(entry.text, text);
}

// A list whose first element is named `first` and the others `next`; at most
// kStatementCount entries are taken.
void readStatementList(mxml_node_t* group, const char* first, const char* next, AnalysisDiagnosis* list) {
    mxml_node_t* element = Find(group, first);
    for (int i = 0; element != nullptr && i < kStatementCount; ++i) {
        readStatement(element, list[i]);
        element = FindNext(element, group, next);
    }
}

void readStatements(mxml_node_t* group, GenerateData& data) {
    readStatementList(group, "classify", "conclusion", data.analysis_diagnosis);
    readStatementList(group, "minnesota", "minnesota", data.minnesota);
}

void readSpikes(mxml_node_t* block, SpikeList which, int32_t msPerSample) {
    mxml_node_t* list = Find(block, "pacemaker_information");
    if (list == nullptr) return;
    std::vector<PacemakerInfo>& spikes = PacemakerList(which);
    spikes.clear();
    PacemakerInfo spike{};
    for (mxml_node_t* element = Find(list, "pacemaker_spike"); element != nullptr;
         element = FindNext(element, list, "pacemaker_spike")) {
        if (const char* text = TextOf(Find(element, "pacemaker_index")))
            spike.index = static_cast<uint16_t>(CUtilityClass::ParseDecimal(text));
        if (const char* text = TextOf(Find(element, "pacemaker_type"))) {
            const int32_t type = CUtilityClass::TextToCode(Vocabulary::PacemakerType, text);
            spike.type = static_cast<uint8_t>(type < 0 ? 255 : type);
        }
        if (const char* value = valueOf(Find(element, "pacemaker_position")))
            spike.position = static_cast<int32_t>(toSamples(CUtilityClass::ParseDecimal(value), msPerSample));
        if (const char* value = valueOf(Find(element, "pacemaker_width")))
            spike.width = static_cast<uint16_t>(toSamples(CUtilityClass::ParseDecimal(value), msPerSample));
        if (const char* value = valueOf(Find(element, "pacemaker_amplitude")))
            spike.amplitude = CUtilityClass::ParseDecimal(value);
        spikes.push_back(spike);
    }
}

// The k-th "digits" element holds lead k; its numbers go to the lead's ring
// positions without wrapping, stopping where the lead's room ends.
void readSamples(mxml_node_t* block, DataStoreInfo* info, int16_t* buffer, int32_t leadNumber, int64_t length) {
    if (info == nullptr || buffer == nullptr) return;
    const int32_t leads = std::clamp(leadNumber, 0, kMaxLeads);
    if (info->layout == -1) FitCapacityToFile(*info, length, leads);
    const SampleRing ring(info, leads);
    if (!ring.usable()) return;
    int32_t lead = 0;
    for (mxml_node_t* digits = Find(block, "digits"); digits != nullptr && lead < leads;
         digits = FindNext(digits, block, "digits"), ++lead) {
        const char* text = TextOf(digits);
        if (text == nullptr) continue;
        int64_t sample = 0;
        const char* cursor = text;
        while (true) {
            while (*cursor != '\0' && std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
            if (*cursor == '\0') break;
            const char* pieceEnd = cursor;
            while (*pieceEnd != '\0' && !std::isspace(static_cast<unsigned char>(*pieceEnd))) ++pieceEnd;
            const int64_t index = ring.straight(lead, sample);
            if (index < 0) break;
            buffer[index] = static_cast<int16_t>(CUtilityClass::ParseDecimal(cursor));
            ++sample;
            cursor = pieceEnd;
        }
    }
}

// Reads the interval of the first "sample_interval" and the rate from it.
int32_t readInterval(mxml_node_t* block, int16_t& sampleRate) {
    const char* value = valueOf(Find(block, "sample_interval"));
    if (value == nullptr) return 0;
    const int32_t msPerSample = CUtilityClass::ParseDecimal(value);
    if (msPerSample != 0) sampleRate = static_cast<int16_t>(1000 / msPerSample);
    return msPerSample;
}

void readLeadNumber(mxml_node_t* block, int32_t& leadNumber) {
    if (const char* value = mxmlElementGetAttr(block, "lead_number")) leadNumber = CUtilityClass::ParseDecimal(value);
}

void readRhythm(mxml_node_t* block, GenerateData& data, DataStoreInfo* info, int16_t* buffer) {
    WaveformInfo& wave = data.waveform;
    readDateTime(block, "begin_time", wave.begin_time);
    readDateTime(block, "end_time", wave.end_time);
    readValue(block, "acquisition_time", wave.acquisition_time);
    readLeadNumber(block, wave.lead_number);
    readValue(block, "length", wave.rhythm_length);
    const int32_t msPerSample = readInterval(block, wave.sample_rate);
    readSpikes(block, SpikeList::Rhythm, msPerSample);
    readSamples(block, info, buffer, wave.lead_number, wave.rhythm_length);
}

void readWavePositions(mxml_node_t* parent, LeadWavePos& position) {
    if (parent == nullptr) return;
    for (int k = 0; k < 5; ++k) readValue(parent, kWaveNames[k], position.*kWaveFields[k]);
}

void readBeats(mxml_node_t* block, GenerateData& data, DataStoreInfo* info, int16_t* buffer) {
    WaveformInfo& wave = data.waveform;
    readLeadNumber(block, wave.lead_number);
    readWavePositions(Find(block, "global_wave_position"), wave.global_wave_position);
    const int32_t leads = std::clamp(wave.lead_number, 0, kMaxLeads);
    for (int32_t i = 0; i < leads; ++i) {
        mxml_node_t* lead = Find(block, CUtilityClass::CodeToText(Vocabulary::LeadName, i));
        if (lead == nullptr) continue;
        readWavePositions(Find(lead, "wave_position"), wave.lead_wave_position[i]);
        mxml_node_t* measurements = Find(lead, "measurements");
        if (measurements == nullptr) continue;
        LeadMeasurements& values = wave.lead_measurements[i];
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot) {
            if (kSlotNames[slot] == nullptr || IsMorphologySlot(slot)) continue;
            readValue(measurements, SlotReadName(slot), values.slot(slot));
        }
    }
    const int32_t msPerSample = readInterval(block, wave.sample_rate);
    readValue(block, "length", wave.beat_length);
    readSpikes(block, SpikeList::Beats, msPerSample);
    readSamples(block, info, buffer, wave.lead_number, wave.beat_length);
}

}  // namespace

bool ParseStandardXML(const char* path, GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm,
                      DataStoreInfo* beatInfo, int16_t* beats) {
    // A file that cannot be read to its end leaves the caller's record,
    // buffers and spike lists as they were.
    try {
        PacemakerListsRestorer spikes;
        const std::optional<Document> document = LoadOpaqueFile(path);
        if (!document) return false;
        mxml_node_t* tree = document->get();
        if (tree == nullptr) return true;
        StagedRecord staged(data, rhythmInfo, rhythm, beatInfo, beats);
        GenerateData& record = staged.data();
        if (mxml_node_t* group = Find(tree, "patient_information")) readPatient(group, record);
        if (mxml_node_t* group = Find(tree, "hospital_information")) readHospital(group, record);
        if (mxml_node_t* group = Find(tree, "device_information")) readDevice(group, record);
        if (mxml_node_t* group = Find(tree, "filter_parameter")) readFilters(group, record);
        if (mxml_node_t* group = Find(tree, "analysis_measurements")) readMeasurements(group, record.analysis_measurements);
        if (mxml_node_t* group = Find(tree, "analysis_diagnosis")) readStatements(group, record);
        if (mxml_node_t* group = Find(tree, "waveforms_data"))
            readRhythm(group, record, staged.rhythmInfo(), staged.rhythm());
        if (beatInfo != nullptr || beats != nullptr) {
            if (mxml_node_t* group = Find(tree, "representative_beats_data"))
                readBeats(group, record, staged.beatInfo(), staged.beats());
        }
        staged.commit();
        spikes.Accept();
        return true;
    } catch (...) {
        return false;
    }
}
