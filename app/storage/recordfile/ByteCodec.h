#pragma once
// Little-endian encoding of the record file's fields, bounds-checked.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tavrin::recordfile {

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> bytes, uint64_t offset) : bytes_(bytes), offset_(offset) {}
  bool Has(uint64_t count) const { return offset_ <= bytes_.size() && bytes_.size() - offset_ >= count; }
  uint8_t U8() { return bytes_[offset_++]; }
  uint16_t U16() {
    const uint16_t value = static_cast<uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[offset_ + static_cast<uint64_t>(i)];
    offset_ += 4;
    return value;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Copy(void* target, uint64_t count) {
    std::memcpy(target, bytes_.data() + offset_, count);
    offset_ += count;
  }
  void Skip(uint64_t count) { offset_ += count; }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t offset_;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t value) { out_.push_back(value); }
  void U16(uint16_t value) {
    out_.push_back(static_cast<uint8_t>(value));
    out_.push_back(static_cast<uint8_t>(value >> 8));
  }
  void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Bytes(const void* data, size_t count) {
    const auto* begin = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), begin, begin + count);
  }
  void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace tavrin::recordfile
