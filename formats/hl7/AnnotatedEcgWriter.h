#pragma once
// Builds the HL7 version 3 annotated-ECG document ("AnnotatedECG") of one
// record with Mini-XML. The document is a fixed template: only the lead count,
// the sample counts, the time between samples and the samples come from the
// record.
#include <mxml.h>

#include <cstdint>
#include <string>

#include "formats/FormatApi.h"

class AnnotatedEcgWriter {
public:
    AnnotatedEcgWriter(const GenerateData& data, const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                       const DataStoreInfo* beatInfo, const int16_t* beats);
    ~AnnotatedEcgWriter();
    AnnotatedEcgWriter(const AnnotatedEcgWriter&) = delete;
    AnnotatedEcgWriter& operator=(const AnnotatedEcgWriter&) = delete;

    // Builds the tree; the document node, owned by this writer.
    mxml_node_t* build();

private:
    void timepointEvent(mxml_node_t* parent);
    void subjectAssignment(mxml_node_t* parent);
    void relativeTimepoint(mxml_node_t* parent);
    void rhythmSeries(mxml_node_t* parent);
    void beatSeries(mxml_node_t* parent);
    void seriesAuthor(mxml_node_t* parent);
    void filterSetting(mxml_node_t* parent, const char* display, const char* code, const char* settingCode,
                       const char* value);
    void sequenceSet(mxml_node_t* parent, const char* scale, const char* timeName, const char* timeCode,
                     const DataStoreInfo* info, const int16_t* buffer, int64_t samples);
    void rhythmAnnotations(mxml_node_t* parent);
    void beatAnnotations(mxml_node_t* parent);
    mxml_node_t* annotationSet(mxml_node_t* parent);

    const GenerateData& data_;
    const DataStoreInfo* rhythmInfo_;
    const int16_t* rhythm_;
    const DataStoreInfo* beatInfo_;
    const int16_t* beats_;
    int32_t leadCount_;
    std::string increment_;  // seconds per sample, as written
    mxml_node_t* document_ = nullptr;
};
