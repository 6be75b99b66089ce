// CreateStandardXML: the resting_ecg document of one record.
#include <algorithm>
#include <cstdio>
#include <string>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "formats/xml/RestingEcgNames.h"
#include "formats/xml/XmlNodes.h"

using namespace xmlnodes;
using namespace restingecg;

namespace {

// The array's size comes from its type, so the read stays inside the field even when the text
// fills it without a closing zero. Only real char arrays bind here; a pointer does not compile,
// which keeps a wrong length from slipping in.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return XmlSafeText(field, BoundedLength(field));
}

std::string vocabularyText(Vocabulary table, int32_t code) {
    return CUtilityClass::CodeToText(table, code);
}

std::string dateText(const DateInfo& date) {
    return CUtilityClass::FormatDate(date.year, date.month, date.day);
}

std::string dateTimeText(const DateTimeInfo& when) { return CUtilityClass::FormatDateTime(when); }

// A value-and-unit element whose attributes are left out for "not given" (-1).
void addOptionalValue(mxml_node_t* parent, const char* name, int32_t value, const char* unit) {
    // Only -1 counts as not given: a 0 is written as value "0" with its unit. The element itself
    // is present in both cases, so a reader finds the same structure for every record.
    if (value != -1) AddValue(parent, name, value, unit);
    else AddElement(parent, name);
}

// Builds the document tree of one record in memory and leaves the saving to CreateStandardXML.
// build() runs the section methods in document order; they share the record, the open tree and
// msPerSample_, which the sections from analysisMeasurements on use to turn sample counts into
// milliseconds.
class Writer {
public:
    Writer(const char* path, GenerateType type, GenerateData& data, bool qtcBazett)
        : path_(path), type_(type), data_(data), qtcBazett_(qtcBazett) {}

    bool build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
               const int16_t* beats);
    // Lends the tree without giving it away: the pointer is good only while this Writer lives. It
    // is null when Mini-XML could not create the document, which has to be checked before build().
    mxml_node_t* tree() const { return document_.get(); }

private:
    void fileInformation(mxml_node_t* root);
    void patientInformation(mxml_node_t* root);
    void hospitalInformation(mxml_node_t* root);
    void deviceInformation(mxml_node_t* root);
    void filterParameter(mxml_node_t* root);
    void analysisMeasurements(mxml_node_t* root);
    void analysisDiagnosis(mxml_node_t* root);
    void waveforms(mxml_node_t* root, const DataStoreInfo* info, const int16_t* samples);
    void representativeBeats(mxml_node_t* root, const DataStoreInfo* info, const int16_t* samples);
    void addSamples(mxml_node_t* lead, const SampleRing& ring, const int16_t* samples, int32_t lead_index,
                    int64_t count, SpikeList spikes);
    void addSpikeList(mxml_node_t* element, SpikeList which);
    void addWavePositions(mxml_node_t* parent, const LeadWavePos& position);
    // Bounds the lead loops and the ring built for them to 0..kMaxLeads, whatever the record
    // holds. A negative lead_number gives no lead elements at all.
    int32_t leadCount() const { return std::clamp(data_.waveform.lead_number, 0, kMaxLeads); }

    // Kept as a pointer, not copied, so the caller's string has to outlive the Writer. It serves
    // only for the file name written into the document; this class opens no file.
    const char* path_;
    GenerateType type_;
    // A non-const reference to the caller's record, because build() fills in a missing sample rate
    // there.
    GenerateData& data_;
    bool qtcBazett_;
    Document document_{mxmlNewXML("1.0")};
    // Whole milliseconds between two samples. build() replaces this starting value before the
    // first section that reads it.
    int32_t msPerSample_ = 2;
};

// Adds the sections in the order they appear in the file, since each new element goes behind its
// earlier siblings. The two sample buffers are passed on with their own ring descriptions and are
// only read.
bool Writer::build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                   const int16_t* beats) {
    mxml_node_t* root = AddElement(document_.get(), "resting_ecg");
    // Only a missing root ends the build. The helpers and section methods accept a null parent or
    // stop on it, so a group that could not be created is passed over and the remaining sections
    // still run.
    if (root == nullptr) return false;
    fileInformation(root);
    patientInformation(root);
    hospitalInformation(root);
    deviceInformation(root);
    filterParameter(root);
    // Must come before the division below, which a rate of 0 would break. The 500 is stored in the
    // caller's record and stays there after the call.
    if (data_.waveform.sample_rate == 0) data_.waveform.sample_rate = 500;
    // Integer division: a rate of 500 gives 2 ms and 1000 gives 1 ms. It has to stand before
    // analysisMeasurements, the first section to write the interval.
    msPerSample_ = 1000 / data_.waveform.sample_rate;
    analysisMeasurements(root);
    analysisDiagnosis(root);
    waveforms(root, rhythmInfo, rhythm);
    representativeBeats(root, beatInfo, beats);
    return true;
}

void Writer::fileInformation(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "file_information");
    // The 4096 is an upper limit, not the length of the name: XmlSafeText stops at the zero byte.
    // The name comes from the caller's path, so it is cleaned like the text fields of the record.
    AddText(group, "file_generate_name", XmlSafeText(CUtilityClass::FileName(path_), 4096));
    // The same type code is written twice, here as a version text and below as a word from the
    // DeviceKind vocabulary.
    AddText(group, "file_generate_version", CUtilityClass::VersionText(static_cast<int32_t>(type_)));
    AddText(group, "file_generate_type", vocabularyText(Vocabulary::DeviceKind, static_cast<int32_t>(type_)));
}

void Writer::patientInformation(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "patient_information");
    AddText(group, "patient_id", fieldText(data_.patient_id));
    AddText(group, "patient_name", fieldText(data_.patient_name));
    AddText(group, "patient_last_name", fieldText(data_.patient_last_name));
    AddText(group, "patient_second_last_name", fieldText(data_.patient_second_last_name));
    AddValue(group, "patient_age", data_.patient_age, CUtilityClass::CodeToText(Vocabulary::AgeUnit, data_.patient_age_unit));
    AddText(group, "patient_birthday", dateText(data_.patient_birthday));
    AddText(group, "patient_sex", vocabularyText(Vocabulary::Sex, data_.patient_sex));
    addOptionalValue(group, "patient_height", data_.patient_height,
                     CUtilityClass::CodeToText(Vocabulary::HeightUnit, data_.patient_height_unit));
    addOptionalValue(group, "patient_weight", data_.patient_weight,
                     CUtilityClass::CodeToText(Vocabulary::WeightUnit, data_.patient_weight_unit));
    AddText(group, "patient_race", vocabularyText(Vocabulary::Race, data_.patient_race));
    // The two pressures sit one level deeper than the other patient values, each with its own unit
    // code. The group is written even when both are -1.
    mxml_node_t* pressure = AddElement(group, "patient_blood_pressure");
    addOptionalValue(pressure, "low_pressure", data_.low_pressure,
                     CUtilityClass::CodeToText(Vocabulary::PressureUnit, data_.low_pressure_unit));
    addOptionalValue(pressure, "high_pressure", data_.high_pressure,
                     CUtilityClass::CodeToText(Vocabulary::PressureUnit, data_.high_pressure_unit));
}

void Writer::hospitalInformation(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "hospital_information");
    AddText(group, "hospital_name", fieldText(data_.hospital_name));
    AddText(group, "department", fieldText(data_.department));
    AddText(group, "hospitalization_number", fieldText(data_.hospitalization_number));
    AddText(group, "outpatient_number", fieldText(data_.outpatient_number));
    AddText(group, "check_doctor", fieldText(data_.check_doctor));
    AddText(group, "check_date", dateTimeText(data_.check_date));
    AddText(group, "audit_doctor", fieldText(data_.audit_doctor));
    AddText(group, "audit_date", dateTimeText(data_.audit_date));
}

void Writer::deviceInformation(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "device_information");
    AddText(group, "device_id", fieldText(data_.device_id));
    AddText(group, "acquisition_device_version", CUtilityClass::HexText(data_.acquisition_device_version));
    AddText(group, "analysis_lib_version", CUtilityClass::DecimalText(data_.analysis_lib_version));
    AddText(group, "program_version", fieldText(data_.program_version));
    AddText(group, "manufacturer_name", fieldText(data_.manufacturer_name));
    AddText(group, "product_model", fieldText(data_.product_model));
}

void Writer::filterParameter(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "filter_parameter");
    // Pairs each element name with its vocabulary and code, so another filter needs only one more
    // row. The codes are copied from the record when the table is set up.
    const struct {
        const char* name;
        Vocabulary table;
        int32_t code;
    } filters[] = {{"lowpass_filter", Vocabulary::LowPassFilter, data_.lowpass_filter},
                   {"highpass_filter", Vocabulary::HighPassFilter, data_.highpass_filter},
                   {"AC_filter", Vocabulary::MainsFilter, data_.AC_filter}};
    for (const auto& filter : filters) {
        mxml_node_t* element = AddElement(group, filter.name);
        if (element == nullptr) continue;
        // The value is the vocabulary's text for the code, not the code itself, which is why
        // AddValue with its integer argument is not used here.
        mxmlElementSetAttr(element, "value", CUtilityClass::CodeToText(filter.table, filter.code));
        mxmlElementSetAttr(element, "unit", "Hz");
    }
}

void Writer::analysisMeasurements(mxml_node_t* root) {
    const AnalysisMeasurements& m = data_.analysis_measurements;
    mxml_node_t* group = AddElement(root, "analysis_measurements");
    AddValue(group, "sample_interval", msPerSample_, "ms");
    AddText(group, "p_exist", m.p_exist ? "true" : "false");
    // One index picks the name and unit from kGlobalMeasurements and the member pointer from
    // kGlobalMeasurementFields. Both tables must keep the same order, or a value would appear
    // under another measurement's name.
    for (int i = 0; i < static_cast<int>(std::size(kGlobalMeasurements)); ++i) {
        const char* name = kGlobalMeasurements[i].name;
        // The flag changes only the element name; the number comes from the same field either way.
        // The caller therefore has to pass the flag that matches how the stored value was
        // computed.
        if (i == kQtcMeasurement) name = qtcBazett_ ? "qtcb_interval" : "qtcf_interval";
        AddValue(group, name, m.*kGlobalMeasurementFields[i], kGlobalMeasurements[i].unit);
    }
}

void Writer::analysisDiagnosis(mxml_node_t* root) {
    mxml_node_t* group = AddElement(root, "analysis_diagnosis");
    // Writes one list up to the first code of -1, or all kStatementCount entries when there is
    // none. Statement codes 5, 7, -1, 9 give a "classify" with 5 and a "conclusion" with 7; the 9
    // is not reached. The minnesota list uses one name for all its entries.
    auto addList = [&](const AnalysisDiagnosis (&list)[kStatementCount], bool statements) {
        for (int i = 0; i < kStatementCount && list[i].code != -1; ++i) {
            const char* name = !statements ? "minnesota" : (i == 0 ? "classify" : "conclusion");
            mxml_node_t* element = AddElement(group, name);
            if (element == nullptr) return;
            mxmlElementSetAttr(element, "code", CUtilityClass::DecimalText(list[i].code));
            const std::string text = fieldText(list[i].text);
            // Without a text the element carries only its code attribute.
            if (!text.empty()) mxmlNewOpaque(element, text.c_str());
        }
    };
    addList(data_.analysis_diagnosis, true);
    addList(data_.minnesota, false);
}

// Writes the collected spikes below an element created earlier. It has to run after the samples of
// lead 0, because addSamples is what fills the list. An empty list leaves the element without a
// count.
void Writer::addSpikeList(mxml_node_t* element, SpikeList which) {
    const std::vector<PacemakerInfo>& spikes = PacemakerList(which);
    if (element == nullptr || spikes.empty()) return;
    mxmlElementSetAttr(element, "count", CUtilityClass::DecimalText(static_cast<int32_t>(spikes.size())));
    for (const PacemakerInfo& spike : spikes) {
        mxml_node_t* child = AddElement(element, "pacemaker_spike");
        AddText(child, "pacemaker_index", CUtilityClass::DecimalText(spike.index));
        AddText(child, "pacemaker_type", vocabularyText(Vocabulary::PacemakerType, spike.type));
        // Positions and widths are held in samples. Widening before the multiplication keeps a
        // large position from overflowing 32 bits; sample 150 at 2 ms per sample becomes 300 ms.
        AddValue(child, "pacemaker_position", static_cast<int64_t>(spike.position) * msPerSample_, "ms");
        AddValue(child, "pacemaker_width", static_cast<int64_t>(spike.width) * msPerSample_, "ms");
        AddValue(child, "pacemaker_amplitude", spike.amplitude, "uV");
    }
}

// Writes the samples as integer children of "digits", which Mini-XML separates with white space
// when saving. A count of zero or less leaves "digits" with only its type attribute.
void Writer::addSamples(mxml_node_t* lead, const SampleRing& ring, const int16_t* samples, int32_t leadIndex,
                        int64_t count, SpikeList spikes) {
    mxml_node_t* digits = AddElement(lead, "digits");
    if (digits == nullptr) return;
    mxmlElementSetAttr(digits, "type", "short");
    for (int64_t j = 0; j < count; ++j) {
        const int16_t value = ring.read(samples, leadIndex, j);
        // A sample of 32767 marks a spike and is recorded by its sample index. Only lead 0 is
        // searched, so a mark that appears in several leads is not listed more than once. The
        // value itself still goes into the digits.
        if (leadIndex == 0 && value == 32767) AddWrittenSpike(spikes, static_cast<int32_t>(j));
        mxmlNewInteger(digits, value);
    }
}

// Names and member pointers are matched by index, so the two tables must stay in the same order. A
// position of 100 samples is written as 200 ms when msPerSample_ is 2.
void Writer::addWavePositions(mxml_node_t* parent, const LeadWavePos& position) {
    for (int k = 0; k < 5; ++k)
        AddValue(parent, kWaveNames[k], static_cast<int64_t>(position.*kWaveFields[k]) * msPerSample_, "ms");
}

void Writer::waveforms(mxml_node_t* root, const DataStoreInfo* info, const int16_t* samples) {
    const WaveformInfo& wave = data_.waveform;
    mxml_node_t* group = AddElement(root, "waveforms_data");
    if (group == nullptr) return;
    mxmlElementSetAttr(group, "lead_number", CUtilityClass::DecimalText(wave.lead_number));
    // The returned element carries the duration as attributes and also takes the begin and end
    // times as children.
    mxml_node_t* time = AddValue(group, "acquisition_time", wave.acquisition_time, "sec");
    AddText(time, "begin_time", dateTimeText(wave.begin_time));
    AddText(time, "end_time", dateTimeText(wave.end_time));
    // Created before the leads so that it stands ahead of them in the file, but filled after the
    // loop, when the spikes of lead 0 are known.
    mxml_node_t* spikes = AddElement(group, "pacemaker_information");
    const SampleRing ring(info, leadCount());
    const int64_t count = std::max(wave.rhythm_length, 0);
    for (int32_t i = 0; i < leadCount(); ++i) {
        mxml_node_t* lead = AddElement(group, CUtilityClass::CodeToText(Vocabulary::LeadName, i));
        AddValue(lead, "sample_interval", msPerSample_, "ms");
        AddValue(lead, "origin", 0, "uV");
        AddValue(lead, "length", wave.rhythm_length, "point");
        addSamples(lead, ring, samples, i, count, SpikeList::Rhythm);
    }
    addSpikeList(spikes, SpikeList::Rhythm);
}

// Follows the layout of waveforms with the beat buffer and the Beats spike list, and adds wave
// positions and measurements for each lead.
void Writer::representativeBeats(mxml_node_t* root, const DataStoreInfo* info, const int16_t* samples) {
    const WaveformInfo& wave = data_.waveform;
    mxml_node_t* group = AddElement(root, "representative_beats_data");
    if (group == nullptr) return;
    mxmlElementSetAttr(group, "lead_number", CUtilityClass::DecimalText(wave.lead_number));
    addWavePositions(AddElement(group, "global_wave_position"), wave.global_wave_position);
    mxml_node_t* spikes = AddElement(group, "pacemaker_information");
    const SampleRing ring(info, leadCount());
    for (int32_t i = 0; i < leadCount(); ++i) {
        mxml_node_t* lead = AddElement(group, CUtilityClass::CodeToText(Vocabulary::LeadName, i));
        addWavePositions(AddElement(lead, "wave_position"), wave.lead_wave_position[i]);
        mxml_node_t* measurements = AddElement(lead, "measurements");
        const LeadMeasurements& values = wave.lead_measurements[i];
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot) {
            // A slot without a name has no element in the document and is skipped.
            if (kSlotNames[slot] == nullptr) continue;
            // Morphology slots hold a code that is written as a word; the other slots hold a
            // number that is written with the unit of its slot.
            if (IsMorphologySlot(slot)) {
                // Outside the table (negative included) reads "unknown", the first entry.
                AddText(measurements, kSlotNames[slot], vocabularyText(Vocabulary::WaveMorphology, values.slot(slot)));
            } else {
                AddValue(measurements, kSlotNames[slot], values.slot(slot), SlotUnit(slot));
            }
        }
        AddValue(lead, "sample_interval", msPerSample_, "ms");
        AddValue(lead, "origin", 0, "uV");
        AddValue(lead, "length", wave.beat_length, "point");
        addSamples(lead, ring, samples, i, wave.beat_length, SpikeList::Beats);
    }
    addSpikeList(spikes, SpikeList::Beats);
}

}  // namespace

// Builds the whole tree first and opens the file only afterwards, so a failed build leaves an
// existing file at that path untouched. Returns true only when building, writing and closing all
// succeeded.
bool CreateStandardXML(const char* path, GenerateType type, GenerateData& data, const DataStoreInfo* rhythmInfo,
                       const int16_t* rhythm, const DataStoreInfo* beatInfo, const int16_t* beats,
                       bool qtcBazett) {
    try {
        // The lists outlive a single call, so spikes of an earlier record would otherwise end up
        // in this document. After a successful call they hold the spikes found here.
        ClearPacemakerLists();
        if (path == nullptr) return false;
        Writer writer(path, type, data, qtcBazett);
        if (writer.tree() == nullptr || !writer.build(rhythmInfo, rhythm, beatInfo, beats)) return false;
        std::FILE* file = std::fopen(path, "w");
        if (file == nullptr) return false;
        const bool saved = Save(writer.tree(), file);
        // Closed even when saving failed, and the result counts too, because closing can still
        // report a write error.
        const bool closed = std::fclose(file) == 0;
        return saved && closed;
    } catch (...) {
        return false;
    }
}
