#pragma once
// Reads a DICOM ECG file written in this library's form by walking its data
// elements in one flat pass: items and sequences are entered rather than
// stepped over, every other element is stepped over by its length. Values are
// taken by tag; the annotations are matched to measurements by their code
// meanings. Every length and count from the file is held to the file's size,
// the buffers' capacity, 12 leads and 10 statements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

class DicomReader {
public:
    DicomReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                int16_t* beats);

    // False when the file lacks "DICM" after the preamble.
    bool read(const std::vector<uint8_t>& file);

private:
    enum class Target { None, Rhythm, Beats };

    void element(uint16_t group, uint16_t element, const uint8_t* value, size_t length);
    void sequence(uint16_t group, uint16_t element);
    void patientElement(uint16_t element, const std::string& text);
    void waveformElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text);
    void annotationElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text);
    void storeSamples(const uint8_t* value, size_t length);

    GenerateData& data_;
    DataStoreInfo* rhythmInfo_;
    int16_t* rhythm_;
    DataStoreInfo* beatInfo_;
    int16_t* beats_;

    // Walk state of one parse.
    int32_t channelCount_ = 0;
    uint32_t sampleCount_ = 0;
    Target target_ = Target::None;
    int statements_ = 0;
    bool inAnnotations_ = false;
    bool nameFollows_ = false;
    std::string lastName_;
    bool hasPosition_ = false;
    uint32_t position_ = 0;
    int groupNumber_ = -1;
    int measurement_ = -1;  // index in the table chosen by groupNumber_
};
