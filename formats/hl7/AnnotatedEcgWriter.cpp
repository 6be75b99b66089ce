#include "formats/hl7/AnnotatedEcgWriter.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "formats/common/SampleRing.h"
#include "formats/hl7/AnnotatedEcgTemplate.h"

namespace {

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

mxml_node_t* add(mxml_node_t* parent, const char* name, Attributes attributes = {}) {
    mxml_node_t* node = mxmlNewElement(parent, name);
    for (const auto& [attribute, value] : attributes) mxmlElementSetAttr(node, attribute, value);
    return node;
}

mxml_node_t* addText(mxml_node_t* parent, const char* name, const char* text) {
    mxml_node_t* node = add(parent, name);
    if (text[0] != '\0') mxmlNewOpaque(node, text);
    return node;
}

void emptyCode(mxml_node_t* parent) {
    add(parent, "code", {{"displayName", ""}, {"codeSystemName", ""}, {"codeSystem", hl7::kPlaceholderOid}, {"code", ""}});
}

void blankCode(mxml_node_t* parent, const char* name) {
    add(parent, name, {{"codeSystemName", ""}, {"codeSystem", hl7::kPlaceholderOid}, {"code", ""}});
}

void mdcCode(mxml_node_t* parent, const char* code) {
    add(parent, "code", {{"codeSystemName", hl7::kMdcName}, {"codeSystem", hl7::kMdcSystem}, {"code", code}});
}

void mdcCode(mxml_node_t* parent, const char* display, const char* code) {
    add(parent, "code",
        {{"displayName", display}, {"codeSystemName", hl7::kMdcName}, {"codeSystem", hl7::kMdcSystem}, {"code", code}});
}

void actCode(mxml_node_t* parent, const char* display, const char* code) {
    add(parent, "code",
        {{"displayName", display}, {"codeSystemName", hl7::kActCodeName}, {"codeSystem", hl7::kActCodeSystem}, {"code", code}});
}

void interval(mxml_node_t* parent) {
    mxml_node_t* time = add(parent, "effectiveTime");
    add(time, "low", {{"value", hl7::kIntervalLow}, {"inclusive", "true"}});
    add(time, "high", {{"value", hl7::kIntervalHigh}, {"inclusive", "false"}});
}

void placeholderId(mxml_node_t* parent, const char* extension) {
    add(parent, "id", {{"root", hl7::kPlaceholderOid}, {"extension", extension}});
}

void location(mxml_node_t* parent, const char* name) {
    mxml_node_t* site = add(add(parent, "location", {{"typeCode", "LOC"}}), name, {{"classCode", "SDLOC"}});
    placeholderId(site, "");
    mxml_node_t* place = add(site, "location", {{"classCode", "PLC"}, {"determinerCode", "INSTANCE"}});
    addText(place, "name", hl7::kSiteName);
    mxml_node_t* address = add(place, "addr");
    for (const char* part : {"streetAddressLine", "city", "state", "postalCode", "country"}) add(address, part);
}

void device(mxml_node_t* parent, const char* name) {
    mxml_node_t* node = add(parent, name, {{"classCode", "DEV"}});
    add(node, "id", {{"root", hl7::kMakerOid}, {"extension", "02"}});
    mdcCode(node, "RESTING_ECG");
    addText(node, "manufacturerModelName", hl7::kModelName);
    addText(node, "softwareName", hl7::kSoftwareName);
}

// The author of an observation: a person, or the device (annotation sets).
void author(mxml_node_t* parent, bool deviceForm) {
    mxml_node_t* entity = add(add(parent, "author", {{"typeCode", "AUT"}}), "assignedEntity", {{"classCode", "ASSIGNED"}});
    placeholderId(entity, "02");
    mxml_node_t* authorType = add(entity, "assignedAuthorType");
    if (deviceForm) {
        device(authorType, "assignedDevice");
        mxml_node_t* played = add(authorType, "playedManufacturedDevice", {{"classCode", "MANU"}});
        addText(add(played, "manufacturerOrganization", {{"classCode", "ORG"}}), "name", hl7::kMakerName);
    } else {
        add(add(authorType, "assignedPerson", {{"classCode", "PSN"}}), "name");
    }
    mxml_node_t* organization = add(entity, "representedAuthoringOrganization", {{"classCode", "ORG"}});
    add(organization, "name");
    placeholderId(add(organization, "identification", {{"classCode", "IDENT"}}), "");
}

mxml_node_t* annotation(mxml_node_t* set) {
    return add(add(set, "component", {{"typeCode", "COMP"}}), "annotation", {{"classCode", "OBS"}});
}

void measurementAnnotation(mxml_node_t* set, const char* display, const char* code, int32_t number, const char* unit) {
    mxml_node_t* node = annotation(set);
    mdcCode(node, display, code);
    const std::string value = std::to_string(number);
    add(node, "value", {{"xsi:type", "PQ"}, {"value", value.c_str()}, {"unit", unit}});
}

// A wave between two times; high < 0 writes the upper bound without a value.
void waveAnnotation(mxml_node_t* set, const char* code, int32_t low, int32_t high, const char* unit, const char* lead) {
    mxml_node_t* node = annotation(set);
    mdcCode(node, "MDC_ECG_WAVE_TYPE");
    add(node, "value", {{"xsi:type", "CE"}, {"codeSystemName", hl7::kMdcName}, {"codeSystem", hl7::kMdcSystem}, {"code", code}});
    mxml_node_t* region = add(add(node, "support", {{"typeCode", "SPRT"}}), "supportingROI", {{"classCode", "SPRT"}});
    add(region, "code", {{"codeSystemName", "HL7V3"}, {"codeSystem", "2.16.840.1.113883.5.1079"}, {"code", "ROIPS"}});
    mxml_node_t* boundary = add(add(region, "component", {{"typeCode", "COMP"}}), "boundary", {{"classCode", "OBS"}});
    actCode(boundary, "Relative Time", "TIME_RELATIVE");
    mxml_node_t* range = add(boundary, "value", {{"xsi:type", "IVL_PQ"}});
    const std::string lowText = std::to_string(low);
    add(range, "low", {{"value", lowText.c_str()}, {"unit", unit}});
    if (high >= 0) {
        const std::string highText = std::to_string(high);
        add(range, "high", {{"value", highText.c_str()}, {"unit", unit}});
    } else {
        add(range, "high", {{"unit", unit}});
    }
    if (lead != nullptr) {
        mxml_node_t* leadBoundary = add(add(region, "component", {{"typeCode", "COMP"}}), "boundary", {{"classCode", "OBS"}});
        mdcCode(leadBoundary, lead);
    }
}

}  // namespace

AnnotatedEcgWriter::AnnotatedEcgWriter(const GenerateData& data, const DataStoreInfo* rhythmInfo,
                                       const int16_t* rhythm, const DataStoreInfo* beatInfo, const int16_t* beats)
    : data_(data),
      rhythmInfo_(rhythmInfo),
      rhythm_(rhythm),
      beatInfo_(beatInfo),
      beats_(beats),
      leadCount_(std::clamp(data.waveform.lead_number, 0, kMaxLeads)) {
    // The time between samples is the record's own: 0.002 s at 500 per second, 0.001 s at 1000.
    const int32_t rate = data.waveform.sample_rate > 0 ? data.waveform.sample_rate : hl7::kDefaultSampleRate;
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", 1.0 / rate);
    increment_ = text;
}

AnnotatedEcgWriter::~AnnotatedEcgWriter() {
    if (document_ != nullptr) mxmlDelete(document_);
}

mxml_node_t* AnnotatedEcgWriter::build() {
    if (document_ != nullptr) mxmlDelete(document_);
    document_ = mxmlNewXML("1.0");
    // Every element lies in the HL7 namespace, where aECG readers look for it;
    // every value element carries xsi:type: the prefix is declared once here.
    mxml_node_t* root = add(document_, "AnnotatedECG",
                            {{"xmlns", hl7::kHl7Namespace}, {"xmlns:xsi", hl7::kSchemaInstanceNamespace}});
    add(root, "id", {{"root", hl7::kDocumentRoot}});
    add(root, "code",
        {{"displayName", "Electrocardiogram"}, {"codeSystemName", "CPT-4"}, {"codeSystem", "2.16.840.1.113883.6.12"}, {"code", "93000"}});
    add(root, "text");
    interval(root);
    blankCode(root, "confidentialityCode");
    blankCode(root, "reasonCode");
    timepointEvent(add(root, "componentOf", {{"typeCode", "COMP"}}));
    relativeTimepoint(add(root, "definition", {{"typeCode", "INST"}}));
    location(root, "testingSite");
    mxml_node_t* related = add(add(root, "controlVariable", {{"typeCode", "CTRLV"}}), "relatedObservation", {{"classCode", "OBS"}});
    emptyCode(related);
    author(related, false);
    add(add(add(root, "pertainsTo", {{"typeCode", "PERT"}}), "subjectFindingComment", {{"classCode", "OBS"}}), "text");
    rhythmSeries(add(root, "component", {{"typeCode", "COMP"}}));
    return document_;
}

void AnnotatedEcgWriter::timepointEvent(mxml_node_t* parent) {
    mxml_node_t* event = add(parent, "timepointEvent", {{"classCode", "CTTEVENT"}});
    emptyCode(event);
    interval(event);
    blankCode(event, "reasonCode");
    mxml_node_t* performer =
        add(add(event, "performer", {{"typeCode", "PRF"}}), "studyEventPerformer", {{"classCode", "ASSIGNED"}});
    placeholderId(performer, "");
    add(add(performer, "assignedPerson", {{"classCode", "PSN"}, {"determinerCode", "INSTANCE"}}), "name");
    subjectAssignment(add(event, "componentOf", {{"typeCode", "COMP"}}));
}

void AnnotatedEcgWriter::subjectAssignment(mxml_node_t* parent) {
    mxml_node_t* assignment = add(parent, "subjectAssignment", {{"classCode", "CLNTRL"}});
    mxml_node_t* subject = add(add(assignment, "subject", {{"typeCode", "SBJ"}}), "trialSubject", {{"classCode", "RESBJ"}});
    placeholderId(subject, "DIAB");
    add(subject, "code", {{"codeSystemName", "CDISC"}, {"code", "ENROLLED"}});
    mxml_node_t* person =
        add(subject, "subjectDemographicPerson", {{"classCode", "PSN"}, {"determinerCode", "INSTANCE"}});
    addText(person, "name", "firstname, lastname");
    add(person, "administrativeGenderCode",
        {{"displayName", "Male"}, {"codeSystemName", "administrativeGender"}, {"codeSystem", "2.16.840.1.113883.5.1"}, {"code", "M"}});
    add(person, "birthTime", {{"value", "19010101"}});
    add(person, "raceCode",
        {{"displayName", hl7::kSubjectText}, {"codeSystemName", hl7::kMakerName}, {"codeSystem", hl7::kMakerOid}, {"code", "8"}});

    mxml_node_t* group = add(add(assignment, "definition", {{"typeCode", "INST"}}), "treatmentGroupAssignment", {{"classCode", "SBADM"}});
    blankCode(group, "code");

    mxml_node_t* trial = add(add(assignment, "componentOf", {{"typeCode", "COMP"}}), "clinicalTrial", {{"classCode", "CLNTRL"}});
    placeholderId(trial, "");
    add(trial, "title");
    add(trial, "activityTime");
    mxml_node_t* protocol = add(add(trial, "componentOf", {{"typeCode", "COMP"}}), "clinicalTrialProtocol", {{"classCode", "CLNTRL"}});
    placeholderId(protocol, "");
    add(protocol, "title");
    mxml_node_t* sponsor = add(add(add(trial, "author", {{"typeCode", "AUT"}}), "clinicalTrialSponsor", {{"classCode", "CRSPNSR"}}),
                               "sponsorOrganization", {{"classCode", "ORG"}, {"determinerCode", "INSTANCE"}});
    add(sponsor, "id", {{"root", hl7::kPlaceholderOid}});
    add(sponsor, "name");
    location(trial, "trialSite");
    mxml_node_t* investigator =
        add(add(trial, "responsibleParty", {{"typeCode", "RESP"}}), "trialInvestigator", {{"classCode", "CRINV"}});
    placeholderId(investigator, "");
    add(add(investigator, "investigatorPerson", {{"classCode", "PSN"}}), "name");
}

void AnnotatedEcgWriter::relativeTimepoint(mxml_node_t* parent) {
    mxml_node_t* timepoint = add(parent, "relativeTimepoint", {{"classCode", "OBS"}});
    emptyCode(timepoint);
    mxml_node_t* component = add(timepoint, "componentOf", {{"typeCode", "COMP"}});
    add(component, "pauseQuantity", {{"value", "0"}, {"unit", "a"}});
    mxml_node_t* event = add(component, "protocolTimepointEvent", {{"classCode", "CTTEVENT"}});
    emptyCode(event);
    emptyCode(add(add(event, "component", {{"typeCode", "COMP"}}), "referenceEvent", {{"classCode", "ACT"}}));
}

void AnnotatedEcgWriter::seriesAuthor(mxml_node_t* parent) {
    mxml_node_t* seriesAuthor = add(add(parent, "author", {{"typeCode", "AUT"}}), "seriesAuthor", {{"classCode", "MANU"}});
    placeholderId(seriesAuthor, "02");
    device(seriesAuthor, "manufacturedSeriesDevice");
    addText(add(seriesAuthor, "manufacturerOrganization", {{"classCode", "ORG"}}), "name", hl7::kMakerName);
}

void AnnotatedEcgWriter::filterSetting(mxml_node_t* parent, const char* display, const char* code,
                                       const char* settingCode, const char* value) {
    mxml_node_t* filter = add(add(parent, "controlVariable", {{"typeCode", "CTRLV"}}), "controlVariable", {{"classCode", "OBS"}});
    mdcCode(filter, display, code);
    mxml_node_t* setting = add(add(filter, "component"), "controlVariable", {{"classCode", "OBS"}});
    mdcCode(setting, "Cutoff Frequency", settingCode);
    add(setting, "value", {{"xsi:type", "PQ"}, {"value", value}, {"unit", "Hz"}});
}

void AnnotatedEcgWriter::rhythmSeries(mxml_node_t* parent) {
    mxml_node_t* series = add(parent, "series", {{"classCode", "OBSSER"}});
    add(series, "id", {{"root", hl7::kDocumentRoot}});
    actCode(series, "ECG Rhythm Waveforms", "RHYTHM");
    interval(series);
    seriesAuthor(series);
    mxml_node_t* performer =
        add(add(series, "secondaryPerformer", {{"typeCode", "SPRF"}}), "seriesPerformer", {{"classCode", "ASSIGNED"}});
    placeholderId(performer, "");
    add(add(performer, "assignedPerson", {{"classCode", "PSN"}}), "name");
    filterSetting(series, "Low Pass Filter", "MDC_ATTR_FILTER_LOW_PASS", "MDC_ATTR_FILTER_CUTOFF_FREQ", "150");
    filterSetting(series, "High Pass Filter", "MDC_ATTR_FILTER_HIGH_PASS", "MDC_ATTR_FILTER_CUTOFF_FREQ", "0.05");
    filterSetting(series, "Notch Filter", "MDC_ATTR_FILTER_NOTCH", "MDC_ATTR_NOTCH_FREQ", "0.05");
    // The digits are the samples in microvolts, so one digit is 1 uV.
    sequenceSet(series, "1", "Absolute Time", "TIME_ABSOLUTE", rhythmInfo_, rhythm_,
                std::max(data_.waveform.rhythm_length, 0));
    rhythmAnnotations(series);
    beatSeries(add(series, "derivation", {{"typeCode", "DRIV"}}));
}

void AnnotatedEcgWriter::beatSeries(mxml_node_t* parent) {
    mxml_node_t* series = add(parent, "derivedSeries", {{"classCode", "OBSSER"}});
    add(series, "id", {{"root", hl7::kDocumentRoot}});
    actCode(series, "ECG Representative Beat Waveforms", "REPRESENTATIVE_BEAT");
    interval(series);
    seriesAuthor(series);
    // The beat digits are microvolts too, like the rhythm's.
    sequenceSet(series, "1", "Relative Time", "TIME_RELATIVE", beatInfo_, beats_, data_.waveform.beat_length);
    beatAnnotations(series);
}

void AnnotatedEcgWriter::sequenceSet(mxml_node_t* parent, const char* scale, const char* timeName,
                                     const char* timeCode, const DataStoreInfo* info, const int16_t* buffer,
                                     int64_t samples) {
    mxml_node_t* set = add(add(parent, "component", {{"typeCode", "COMP"}}), "sequenceSet", {{"classCode", "OBSCOR"}});
    mxml_node_t* time = add(add(set, "component", {{"typeCode", "COMP"}}), "sequence", {{"classCode", "OBS"}});
    actCode(time, timeName, timeCode);
    mxml_node_t* timeValue = add(time, "value", {{"xsi:type", "GLIST_TS"}});
    add(timeValue, "head", {{"value", hl7::kIntervalLow}});
    add(timeValue, "increment", {{"value", increment_.c_str()}, {"unit", "s"}});

    const SampleRing ring(info, leadCount_);
    std::string digits;
    for (int lead = 0; lead < leadCount_; ++lead) {
        mxml_node_t* sequence = add(add(set, "component", {{"typeCode", "COMP"}}), "sequence", {{"classCode", "OBS"}});
        mdcCode(sequence, hl7::kLeadCodes[lead]);
        mxml_node_t* value = add(sequence, "value", {{"xsi:type", "SLIST_PQ"}});
        // A physical quantity needs its value: readers take the origin as a number.
        add(value, "origin", {{"value", "0"}, {"unit", "uV"}});
        add(value, "scale", {{"value", scale}, {"unit", "uV"}});
        digits.clear();
        digits.reserve(static_cast<size_t>(samples) * 6);
        for (int64_t j = 0; j < samples; ++j) {
            if (j > 0) digits.push_back(' ');
            digits += std::to_string(ring.read(buffer, lead, j));
        }
        addText(value, "digits", digits.c_str());
    }
}

mxml_node_t* AnnotatedEcgWriter::annotationSet(mxml_node_t* parent) {
    mxml_node_t* set = add(add(parent, "subjectOf", {{"typeCode", "SUBJ"}}), "annotationSet", {{"classCode", "OBS"}});
    add(set, "activityTime", {{"value", hl7::kIntervalHigh}});
    author(set, true);
    return set;
}

void AnnotatedEcgWriter::rhythmAnnotations(mxml_node_t* parent) {
    mxml_node_t* set = annotationSet(parent);
    waveAnnotation(set, "MDC_ECG_HEART_RATE", 88, -1, "/min", nullptr);
}

void AnnotatedEcgWriter::beatAnnotations(mxml_node_t* parent) {
    mxml_node_t* set = annotationSet(parent);
    for (int lead = 0; lead < leadCount_; ++lead) {
        const hl7::LeadMarks& marks = hl7::kLeadMarks[lead];
        const char* code = hl7::kLeadCodes[lead];
        waveAnnotation(set, "MDC_ECG_WAVE_PRSEG", marks.pOnset, marks.qrsOnset, "ms", code);
        waveAnnotation(set, "MDC_ECG_WAVE_QRSWAVE", marks.qrsOnset, marks.qrsOffset, "ms", code);
        waveAnnotation(set, "MDC_ECG_WAVE_QRSTWAVE", marks.qrsOnset, marks.tOffset, "ms", code);
    }
    measurementAnnotation(set, "P-R Interval", "MDC_ECG_TIME_PD_PR", 220, "ms");
    waveAnnotation(set, "MDC_ECG_WAVE_PRSEG", 292, 512, "ms", nullptr);
    measurementAnnotation(set, "QRS Duration", "MDC_ECG_TIME_PD_QRS", 133, "ms");
    waveAnnotation(set, "MDC_ECG_WAVE_QRSWAVE", 512, 645, "ms", nullptr);
    measurementAnnotation(set, "QT_Interval", "MDC_ECG_TIME_PD_QT", 384, "ms");
    waveAnnotation(set, "MDC_ECG_WAVE_QRSTWAVE", 512, 896, "ms", nullptr);
    measurementAnnotation(set, "P Axis", "MDC_ECG_ANGLE_P_FRONT", 223, "deg");
    measurementAnnotation(set, "QRS Axis", "MDC_ECG_ANGLE_QRS_FRONT", 114, "deg");
    measurementAnnotation(set, "T Axis", "MDC_ECG_ANGLE_T_FRONT", -13, "deg");
    measurementAnnotation(set, "QT Interval corrected, Bazett method", "MDC_ECG_TIME_PD_QTcB", 465, "ms");
    measurementAnnotation(set, "QT Interval corrected, Fridericia method", "MDC_ECG_TIME_PD_QTcF", 436, "ms");
}
