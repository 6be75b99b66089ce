#pragma once
// Reads a DICOM ECG file written in this library's form by walking its data
// elements in one flat pass: items and sequences are entered rather than
// stepped over, every other element is stepped over by its length; the walk
// keeps track of the sequences it is in, so that each channel's definition is
// known. Values are taken by tag; the annotations are matched to measurements
// by their code meanings. Samples are scaled to microvolts by each channel's
// sensitivity, its correction factor and its baseline. A file that is not
// explicit VR little endian, or whose waveform cannot be stored whole and
// exactly (more than 12 channels, other sample formats, unknown units, cut
// data, values beyond 16 bits), is refused. Every length and count from the
// file is held to the file's size, the buffers' capacity, 12 leads and 10
// statements.
//
// The reader writes into what it is given as it goes; the export hands it a
// staged copy of the caller's record and buffers and keeps them only when
// read() succeeds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

class DicomReader {
public:
    DicomReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                int16_t* beats);

    // False when the file lacks "DICM" after the preamble or is refused.
    bool read(const std::vector<uint8_t>& file);

private:
    enum class Target { None, Rhythm, Beats };

    // A sequence or item the walk is inside; `end` is where it stops when its
    // length is stated.
    struct Container {
        bool item = false;
        uint32_t tag = 0;  // the sequence's tag (group << 16 | element)
        size_t end = SIZE_MAX;
    };

    // How one channel's stored values become microvolts.
    struct Channel {
        bool hasSensitivity = false;
        double sensitivity = 0;
        double correction = 1;
        double baseline = 0;
        double unitMicrovolts = 0;  // 0 while the units are unknown
    };

    bool explicitLittleEndian(const std::vector<uint8_t>& file) const;
    void enterItem();
    uint32_t innermostSequence() const;
    void channelElement(uint16_t element, const std::string& text);

    void element(uint16_t group, uint16_t element, const uint8_t* value, size_t length);
    void sequence(uint16_t group, uint16_t element);
    void patientElement(uint16_t element, const std::string& text);
    void waveformElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text);
    void annotationElement(uint16_t element, const uint8_t* value, size_t length, const std::string& text);
    bool storeSamples(const uint8_t* value, size_t length);

    GenerateData& data_;
    DataStoreInfo* rhythmInfo_;
    int16_t* rhythm_;
    DataStoreInfo* beatInfo_;
    int16_t* beats_;

    // Walk state of one parse.
    std::vector<Container> containers_;
    bool refused_ = false;
    std::vector<Channel> channels_;  // of the current multiplex group
    uint16_t bitsAllocated_ = 0;
    std::string sampleInterpretation_;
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
