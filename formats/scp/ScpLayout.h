#pragma once
// The choices this library makes within SCP-ECG 1.3, shared by its writer and
// reader.
#include <cstddef>
#include <cstdint>

namespace scp {

inline constexpr uint8_t kSectionVersion = 13;
inline constexpr uint8_t kProtocolVersion = 13;
inline constexpr size_t kSectionHeaderSize = 16;
inline constexpr int kPointerCount = 12;  // sections 0 to 11
inline constexpr size_t kPointerSize = 10;
inline constexpr size_t kSection0Offset = 6;  // after the file CRC and length
inline constexpr size_t kSection0Size = kSectionHeaderSize + kPointerCount * kPointerSize;  // 136
inline constexpr char kMark[6] = {'S', 'C', 'P', 'E', 'C', 'G'};

// Sections written, in file order.
inline constexpr uint16_t kWrittenSections[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};

inline constexpr uint16_t kDefaultHuffmanTable = 19999;
// Files of protocol versions above this one (SCP-ECG 3) lay their sections out
// differently and are not read.
inline constexpr uint8_t kHighestReadProtocol = 20;
// A measurement the file does not give.
inline constexpr uint16_t kNotAvailable = 29999;

// Difference coding of sections 5 and 6.
inline constexpr uint8_t kNoDifferences = 0;
inline constexpr uint8_t kFirstDifferences = 1;
inline constexpr uint8_t kSecondDifferences = 2;
// Section 3 flag: reference beats were subtracted from the rhythm.
inline constexpr uint8_t kReferenceBeatSubtracted = 0x01;
inline constexpr uint16_t kAmplitudeMultiplierNv = 5000;  // one stored unit is 5 uV
inline constexpr int32_t kScaleDivisor = 5;

// The eight recorded leads: their index in a 12-lead buffer and their SCP id.
inline constexpr int kStoredLeadCount = 8;
inline constexpr int kStoredBufferLead[kStoredLeadCount] = {0, 1, 6, 7, 8, 9, 10, 11};
inline constexpr uint8_t kStoredLeadId[kStoredLeadCount] = {1, 2, 3, 4, 5, 6, 7, 8};

// Lead ids of the twelve measurement blocks of section 10, in buffer order.
inline constexpr uint16_t kMeasuredLeadId[12] = {1, 2, 61, 62, 63, 64, 3, 4, 5, 6, 7, 8};
inline constexpr uint16_t kLeadBlockLength = 100;      // 31 values and 38 zero bytes
inline constexpr size_t kLeadBlockStep = 4 + kLeadBlockLength;

// Pacemaker type codes of section 7 (AAI 8, VVI 4, DDD 12) by PacemakerInfo type.
inline uint8_t PacemakerTypeToScp(uint8_t type) {
    switch (type) {
    case 1: return 8;
    case 2: return 4;
    case 3: return 12;
    default: return 0;
    }
}
inline uint8_t PacemakerTypeFromScp(uint8_t code) {
    switch (code) {
    case 8: return 1;
    case 4: return 2;
    case 12: return 3;
    default: return 0;
    }
}

}  // namespace scp
