#pragma once
// The SCP-ECG default Huffman table (table 19999): 0 as the bit 0; +-n for
// n = 1..8 as n one-bits, a zero bit and a sign bit (1 negative); other values
// in -128..127 as nine one-bits, a zero bit and the byte; anything else as ten
// one-bits and the 16-bit value, high byte first. Bits run most significant
// first.
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends bits to a byte vector; finish() completes the last byte with zeros.
class ScpBitWriter {
public:
    explicit ScpBitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void putBit(bool bit);
    void putBits(uint32_t value, int count);
    void finish();

private:
    std::vector<uint8_t>& out_;
    uint32_t current_ = 0;
    int used_ = 0;
};

// Reads bits from a byte range; reading past its end fails.
class ScpBitReader {
public:
    ScpBitReader(const uint8_t* data, size_t length) : data_(data), bitCount_(length * 8) {}
    bool getBit(bool& bit);
    bool getBits(int count, uint32_t& value);

private:
    const uint8_t* data_;
    size_t bitCount_;
    size_t position_ = 0;
};

void PutDefaultHuffman(ScpBitWriter& writer, int16_t value);
// False when the bits end before the code does.
bool GetDefaultHuffman(ScpBitReader& reader, int16_t& value);
