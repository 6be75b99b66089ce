#pragma once
// Files of the handheld ECG recorder: device records (*.tavrin in its
// ecg_data2 folder) and print files (*.prtecg in ecg_print2). Both are an
// 880-byte header followed by seconds x rate instants of 12 signed 16-bit
// samples (I, II, III, aVR, aVL, aVF, V1-V6). Little-endian; texts are UTF-16.
// Plain C++: nothing here allocates more than the file really holds.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

inline constexpr size_t kDeviceHeaderSize = 880;
inline constexpr size_t kDeviceFormatMarkOffset = 618;
inline constexpr uint8_t kDeviceFormatMark = '@';
inline constexpr int kDeviceTextCount = 6;
inline constexpr int kDeviceTextCharacters = 50;
inline constexpr int kDeviceLeadNameCharacters = 10;

// The six patient texts, in file order.
enum DeviceText { kDevicePatientName = 0, kDeviceAge, kDeviceGender, kDevicePatientId, kDeviceClinicNo, kDeviceHospitalNo };

struct DeviceRecordHeader {
  std::array<std::u16string, kDeviceTextCount> texts;  // up to the first NUL
  std::array<uint16_t, 8> examTime{};  // year, month, day of week, day, hour, minute, second, ms
  uint8_t printFormat = 0;             // print files: the report layout 0-9
  uint8_t formatMark = 0;              // '@' for the recorder's files
  int16_t sampleRate = 0;
  int16_t seconds = 0;
  uint32_t leadSetIndex = 0;
  std::array<std::u16string, 12> leadNames;
  std::array<uint8_t, 12> shown{};
  std::array<uint8_t, kDeviceHeaderSize> bytes{};  // the header as read, for copies that keep it unchanged
};

// The header fields of the first 880 bytes; false when there are fewer.
bool ParseDeviceHeader(std::span<const uint8_t> bytes, DeviceRecordHeader& header);

enum class DeviceFileError {
  None,
  CannotOpen,
  NotADeviceFile,  // shorter than the header, or no '@' mark
  BadSize,         // rate or seconds not positive, or too long for a record file
  Truncated,       // holds fewer samples than its header announces
};
const char* DescribeDeviceFileError(DeviceFileError error);

// The whole file in memory: the header (with its '@' mark) and the
// seconds x rate x 12 interleaved samples it announces. Nothing is filled
// unless the call succeeds.
DeviceFileError ParseDeviceRecord(std::span<const uint8_t> bytes, DeviceRecordHeader& header,
                                  std::vector<int16_t>& interleaved);
// The same from a file; the file's length is checked before anything is allocated.
DeviceFileError ReadDeviceRecordFile(const std::filesystem::path& path, DeviceRecordHeader& header,
                                     std::vector<int16_t>& interleaved);
// Only the header of a file, mark or not (the print-file list shows every
// file); a file shorter than a header reads as its bytes followed by zeros.
bool ReadDeviceHeader(const std::filesystem::path& path, DeviceRecordHeader& header);

// The number of samples (instants x 12) a header announces; 0 when the sizes
// are not positive or the record file made from it could not hold them
// (seconds + 3 lead-in seconds must fit its 16-bit seconds).
uint64_t AnnouncedSampleCount(const DeviceRecordHeader& header);
