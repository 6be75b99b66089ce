// The handheld recorder's device-record reader on arbitrary bytes: it refuses
// or reads exactly the samples the header announces, never more than the
// bytes hold.

#include "app/imports/files/DeviceRecordFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DeviceRecordHeader header;
  std::vector<int16_t> samples{1};
  const DeviceFileError error = ParseDeviceRecord(std::span<const uint8_t>(data, size), header, samples);
  if (error != DeviceFileError::None) {
    if (samples != std::vector<int16_t>{1}) __builtin_trap();  // a refusal leaves the caller's data
    return 0;
  }
  if (header.formatMark != kDeviceFormatMark) __builtin_trap();
  if (samples.size() != AnnouncedSampleCount(header) || samples.size() * 2 + kDeviceHeaderSize > size) __builtin_trap();
  for (const auto& text : header.texts)
    if (text.size() > kDeviceTextCharacters) __builtin_trap();
  return 0;
}
