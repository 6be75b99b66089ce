#pragma once
// CRC-CCITT as SCP-ECG uses it: polynomial 0x1021, start 0xFFFF, most
// significant bit first, no final inversion.
#include <cstddef>
#include <cstdint>

uint16_t ScpCrc(const uint8_t* data, size_t length);
