#pragma once
// Reads an SCP-ECG file written in this library's form back into GenerateData
// and the two sample buffers. Sections are taken one after another from the
// end of section 0 in the order 1, 2, 3, 4, 5, 6, 7, 8, 10, each with the
// length its pointer gives; a section whose CRC fails is passed over and its
// fields stay as the caller had them. Every count, length and index from the
// file is held to the file's size, the buffers' capacity, 12 leads and 10
// statements.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"

class ScpReader {
public:
    ScpReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
              int16_t* beats);

    // False when the file lacks the "SCPECG" mark of section 0.
    bool read(const std::vector<uint8_t>& file);

private:
    // A section's bytes; reads outside them give 0.
    struct Bytes {
        const uint8_t* data = nullptr;
        size_t size = 0;
        bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
        uint8_t u8(size_t at) const { return has(at, 1) ? data[at] : 0; }
        uint16_t u16(size_t at) const { return has(at, 2) ? static_cast<uint16_t>(data[at] | data[at + 1] << 8) : 0; }
        uint32_t u32(size_t at) const {
            return has(at, 4) ? static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16 : 0;
        }
    };

    void readPatientData(const Bytes& section);
    void readAcquiringDevice(const Bytes& value);
    void readLeadDefinition(const Bytes& section);
    void readReferenceBeat(const Bytes& section);
    void readLeadData(const Bytes& section, bool beatsSection);
    void readGlobalMeasurements(const Bytes& section);
    void readStatements(const Bytes& section);
    void readLeadMeasurements(const Bytes& section);

    // Milliseconds per sample of the record as read so far; 0 when unknown.
    int32_t msPerSample() const;

    GenerateData& data_;
    DataStoreInfo* rhythmInfo_;
    int16_t* rhythm_;
    DataStoreInfo* beatInfo_;
    int16_t* beats_;
};
