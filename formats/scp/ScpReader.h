#pragma once
// Reads an SCP-ECG file back into GenerateData and the two sample buffers.
// Sections are found through the pointers of section 0. The reader decodes
// the profile this library writes: eight leads I, II, V1-V6 (in any order)
// coded with the default Huffman table (section 2 stating table 19999) as
// plain values, first or second
// differences, without bimodal compression or reference-beat subtraction, in
// the section layouts of protocol versions up to 2.0; it scales them by the
// file's own amplitude multiplier and sample interval. A file outside that
// profile, or whose samples or lead definitions cannot be read whole, is
// refused. Other sections whose CRC fails are passed over. Every count,
// length and index from the file is held to the file's size, the buffers'
// capacity, 12 leads and 10 statements.
//
// The reader writes into what it is given as it goes; the export hands it a
// staged copy of the caller's record and buffers and keeps them only when
// read() succeeds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

class ScpReader {
public:
    ScpReader(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
              int16_t* beats);

    // False when the file lacks the "SCPECG" mark of section 0 or is refused.
    bool read(const std::vector<uint8_t>& file);

    // The rhythm spike list of section 7, when the file carries that section.
    const std::optional<std::vector<PacemakerInfo>>& rhythmSpikes() const { return rhythmSpikes_; }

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

    // The leads of section 3: where each stored lead goes in a 12-lead buffer.
    struct LeadSet {
        bool known = false;
        int bufferLead[8] = {};
        int64_t samples = 0;
    };

    void readPatientData(const Bytes& section);
    void readAcquiringDevice(const Bytes& value);
    bool readLeadDefinition(const Bytes& section);
    void readReferenceBeat(const Bytes& section);
    bool readLeadData(const Bytes& section, bool beatsSection);
    bool decodeLead(const Bytes& section, size_t at, size_t bytes, int64_t samples, uint8_t coding,
                    int32_t multiplierNv, std::vector<int16_t>& values) const;
    void readGlobalMeasurements(const Bytes& section);
    void readStatements(const Bytes& section);
    void readLeadMeasurements(const Bytes& section);

    // The text encoding section 1 declares; null for ASCII or unknown.
    void findTextEncoding(const Bytes& section);
    template <size_t N>
    void copyText(char (&field)[N], const uint8_t* bytes, size_t length) const;
    // A time in milliseconds as a sample count of the rhythm, rounded.
    int32_t samplesOfMilliseconds(int32_t ms) const;

    GenerateData& data_;
    DataStoreInfo* rhythmInfo_;
    int16_t* rhythm_;
    DataStoreInfo* beatInfo_;
    int16_t* beats_;

    LeadSet leads_;
    bool beatLengthKnown_ = false;
    int32_t rhythmIntervalUs_ = 0;
    const char* textEncoding_ = nullptr;
    std::optional<std::vector<PacemakerInfo>> rhythmSpikes_;
};
