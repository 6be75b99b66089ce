#include "formats/scp/ScpHuffman.h"

void ScpBitWriter::putBit(bool bit) {
    current_ = (current_ << 1) | (bit ? 1u : 0u);
    if (++used_ == 8) {
        out_.push_back(static_cast<uint8_t>(current_));
        current_ = 0;
        used_ = 0;
    }
}

void ScpBitWriter::putBits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) putBit(((value >> i) & 1u) != 0);
}

void ScpBitWriter::finish() {
    if (used_ == 0) return;
    out_.push_back(static_cast<uint8_t>(current_ << (8 - used_)));
    current_ = 0;
    used_ = 0;
}

bool ScpBitReader::getBit(bool& bit) {
    if (position_ >= bitCount_) return false;
    bit = ((data_[position_ / 8] >> (7 - position_ % 8)) & 1u) != 0;
    ++position_;
    return true;
}

bool ScpBitReader::getBits(int count, uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        bool bit = false;
        if (!getBit(bit)) return false;
        value = (value << 1) | (bit ? 1u : 0u);
    }
    return true;
}

void PutDefaultHuffman(ScpBitWriter& writer, int16_t value) {
    const int32_t v = value;
    const int32_t magnitude = v < 0 ? -v : v;
    if (v == 0) {
        writer.putBit(false);
    } else if (magnitude <= 8) {
        writer.putBits((1u << magnitude) - 1, magnitude);
        writer.putBit(false);
        writer.putBit(v < 0);
    } else if (v >= -128 && v <= 127) {
        writer.putBits(0x1FF, 9);
        writer.putBit(false);
        writer.putBits(static_cast<uint8_t>(v), 8);
    } else {
        writer.putBits(0x3FF, 10);
        writer.putBits(static_cast<uint16_t>(v), 16);
    }
}

bool GetDefaultHuffman(ScpBitReader& reader, int16_t& value) {
    int ones = 0;
    bool bit = false;
    while (ones < 10) {
        if (!reader.getBit(bit)) return false;
        if (!bit) break;
        ++ones;
    }
    uint32_t raw = 0;
    if (ones == 0) {
        value = 0;
    } else if (ones <= 8) {
        if (!reader.getBit(bit)) return false;
        value = static_cast<int16_t>(bit ? -ones : ones);
    } else if (ones == 9) {
        if (!reader.getBits(8, raw)) return false;
        value = static_cast<int8_t>(raw);
    } else {
        if (!reader.getBits(16, raw)) return false;
        value = static_cast<int16_t>(raw);
    }
    return true;
}
