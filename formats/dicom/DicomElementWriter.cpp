#include "formats/dicom/DicomElementWriter.h"

#include <cstring>

void DicomElementWriter::put16(uint32_t value) {
    out_.push_back(static_cast<uint8_t>(value));
    out_.push_back(static_cast<uint8_t>(value >> 8));
}

void DicomElementWriter::put32(uint32_t value) {
    put16(value);
    put16(value >> 16);
}

void DicomElementWriter::tag(uint16_t group, uint16_t element) {
    put16(group);
    put16(element);
}

uint32_t DicomElementWriter::paddedLength(std::string_view value) {
    if (value.empty()) return 2;
    return static_cast<uint32_t>((value.size() + 1) / 2 * 2);
}

void DicomElementWriter::text(uint16_t group, uint16_t element, const char* vr, std::string_view value) {
    const uint8_t pad = std::strcmp(vr, "UI") == 0 ? 0 : ' ';
    const uint32_t length = paddedLength(value);
    tag(group, element);
    out_.push_back(static_cast<uint8_t>(vr[0]));
    out_.push_back(static_cast<uint8_t>(vr[1]));
    put16(length);
    out_.insert(out_.end(), value.begin(), value.end());
    out_.resize(out_.size() + (length - value.size()), pad);
}

void DicomElementWriter::us(uint16_t group, uint16_t element, uint16_t value) {
    tag(group, element);
    out_.push_back('U');
    out_.push_back('S');
    put16(2);
    put16(value);
}

void DicomElementWriter::usPair(uint16_t group, uint16_t element, uint16_t first, uint16_t second) {
    tag(group, element);
    out_.push_back('U');
    out_.push_back('S');
    put16(4);
    put16(first);
    put16(second);
}

void DicomElementWriter::ul(uint16_t group, uint16_t element, uint32_t value) {
    tag(group, element);
    out_.push_back('U');
    out_.push_back('L');
    put16(4);
    put32(value);
}

void DicomElementWriter::bytesHeader(uint16_t group, uint16_t element, const char* vr, uint32_t length) {
    tag(group, element);
    out_.push_back(static_cast<uint8_t>(vr[0]));
    out_.push_back(static_cast<uint8_t>(vr[1]));
    put16(0);
    put32(length);
}

void DicomElementWriter::bytes(uint16_t group, uint16_t element, const char* vr, const uint8_t* data,
                               uint32_t length) {
    bytesHeader(group, element, vr, length);
    out_.insert(out_.end(), data, data + length);
}

void DicomElementWriter::beginSequence(uint16_t group, uint16_t element) {
    bytesHeader(group, element, "SQ", 0xFFFFFFFF);
    tag(0xFFFE, 0xE000);
    put32(0xFFFFFFFF);
}

void DicomElementWriter::nextItem() {
    tag(0xFFFE, 0xE00D);
    put32(0);
    tag(0xFFFE, 0xE000);
    put32(0xFFFFFFFF);
}

void DicomElementWriter::endSequence() {
    tag(0xFFFE, 0xE00D);
    put32(0);
    tag(0xFFFE, 0xE0DD);
    put32(0);
}

void DicomElementWriter::codeSequence(uint16_t group, uint16_t element, std::string_view code,
                                      std::string_view scheme, std::string_view version, std::string_view meaning) {
    beginSequence(group, element);
    text(0x0008, 0x0100, "SH", code);
    text(0x0008, 0x0102, "SH", scheme);
    text(0x0008, 0x0103, "SH", version);
    text(0x0008, 0x0104, "LO", meaning);
    endSequence();
}
