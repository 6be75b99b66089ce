#pragma once
// Encodes DICOM data elements in explicit VR little endian, appending them to
// a byte vector. Text values of odd length get one padding byte (a space, a
// zero for UI); an empty text is written as two padding bytes. Sequences and
// their items have undefined length and end with delimitation items.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DicomElementWriter {
public:
    explicit DicomElementWriter(std::vector<uint8_t>& out) : out_(out) {}

    void text(uint16_t group, uint16_t element, const char* vr, std::string_view value);
    void us(uint16_t group, uint16_t element, uint16_t value);
    void usPair(uint16_t group, uint16_t element, uint16_t first, uint16_t second);
    void ul(uint16_t group, uint16_t element, uint32_t value);
    // OB or OW: a 32-bit length.
    void bytes(uint16_t group, uint16_t element, const char* vr, const uint8_t* data, uint32_t length);
    // Writes the element's header only; the caller appends length bytes.
    void bytesHeader(uint16_t group, uint16_t element, const char* vr, uint32_t length);
    void append(const std::vector<uint8_t>& raw) { out_.insert(out_.end(), raw.begin(), raw.end()); }

    // A sequence opened with its first item; nextItem() closes one item and
    // opens the next; endSequence() closes the item and the sequence.
    void beginSequence(uint16_t group, uint16_t element);
    void nextItem();
    void endSequence();
    // A sequence of one code item: code value, scheme, scheme version, meaning.
    void codeSequence(uint16_t group, uint16_t element, std::string_view code, std::string_view scheme,
                      std::string_view version, std::string_view meaning);

    // Length an element of this text would take in the file (header and padded value).
    static uint32_t paddedLength(std::string_view value);

private:
    void tag(uint16_t group, uint16_t element);
    void put16(uint32_t value);
    void put32(uint32_t value);

    std::vector<uint8_t>& out_;
};
