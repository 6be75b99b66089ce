#pragma once
// Builds one record as an SCP-ECG 1.3 file in memory: sections 0 to 8 and 10,
// eight recorded leads (I, II, V1-V6) of the rhythm and of the representative
// beats as Huffman-coded second differences with the default table.
// Fills the beat and rhythm pacemaker spike lists while it walks lead I.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"

class ScpWriter {
public:
    ScpWriter(bool useGb18030, GenerateType type, const GenerateData& data);

    // The whole file; false when a lead's coded data outgrows the 65535 bytes
    // its length field can state (nothing is then to be written).
    bool build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
               const int16_t* beats, std::vector<uint8_t>& file);

private:
    struct Pointer {
        uint32_t length = 0;
        uint32_t index = 0;  // 1-based byte position in the file
    };

    void put8(uint32_t value) { file_->push_back(static_cast<uint8_t>(value)); }
    void put16(uint32_t value);
    void put32(uint32_t value);
    void set16(size_t at, uint32_t value);
    void set32(size_t at, uint32_t value);
    void putZeros(size_t count) { file_->resize(file_->size() + count, 0); }
    // A text with its terminator; at most width - 1 bytes of the field.
    void putText(const char* text, size_t width);

    size_t beginSection();
    void endSection(size_t start, uint16_t id);

    void tagHeader(uint8_t tag, uint16_t length);
    void textTag(uint8_t tag, const char* text, size_t width);
    template <size_t N>
    void textTag(uint8_t tag, const char (&text)[N]) { textTag(tag, text, N); }
    void lengthPrefixedText(const char* text, size_t width);

    void writePatientData();
    void writeAcquiringDevice();
    void writeHuffmanTables();
    void writeLeadDefinition();
    void writeReferenceBeat();
    bool writeLeadData(uint16_t id, const DataStoreInfo* info, const int16_t* buffer, SpikeList spikes);
    void writeGlobalMeasurements();
    void writeStatements();
    void writeLeadMeasurements();
    void writePointers();

    bool useGb18030_;
    GenerateType type_;
    const GenerateData& data_;
    int32_t sampleRate_;        // the record's rate; 500 when it gives none
    int32_t sampleIntervalUs_;  // 1000000 / rate, rounded
    std::vector<uint8_t>* file_ = nullptr;
    std::array<Pointer, 12> pointers_{};
};
