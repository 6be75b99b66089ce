#include "app/imports/files/DeviceRecordFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

std::u16string Utf16Text(std::span<const uint8_t> b, size_t at, int characters) {
  std::u16string text;
  for (int i = 0; i < characters; ++i) {
    const char16_t c = static_cast<char16_t>(U16(b, at + 2 * static_cast<size_t>(i)));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// Lead-in seconds the record file puts before the device's samples.
constexpr int kLeadInSeconds = 3;

}  // namespace

bool ParseDeviceHeader(std::span<const uint8_t> bytes, DeviceRecordHeader& header) {
  if (bytes.size() < kDeviceHeaderSize) return false;
  DeviceRecordHeader h;
  for (int i = 0; i < kDeviceTextCount; ++i) h.texts[i] = Utf16Text(bytes, 100 * static_cast<size_t>(i), kDeviceTextCharacters);
  for (int i = 0; i < 8; ++i) h.examTime[i] = U16(bytes, 600 + 2 * static_cast<size_t>(i));
  h.printFormat = bytes[616];
  h.formatMark = bytes[kDeviceFormatMarkOffset];
  h.sampleRate = static_cast<int16_t>(U16(bytes, 620));
  h.seconds = static_cast<int16_t>(U16(bytes, 622));
  h.leadSetIndex = static_cast<uint32_t>(U16(bytes, 624)) | (static_cast<uint32_t>(U16(bytes, 626)) << 16);
  for (int i = 0; i < 12; ++i) {
    h.leadNames[i] = Utf16Text(bytes, 628 + 20 * static_cast<size_t>(i), kDeviceLeadNameCharacters);
    h.shown[i] = bytes[868 + static_cast<size_t>(i)];
  }
  std::copy_n(bytes.begin(), kDeviceHeaderSize, h.bytes.begin());
  header = std::move(h);
  return true;
}

uint64_t AnnouncedSampleCount(const DeviceRecordHeader& header) {
  if (header.sampleRate <= 0 || header.seconds <= 0) return 0;
  if (header.seconds + kLeadInSeconds > std::numeric_limits<uint16_t>::max()) return 0;
  return static_cast<uint64_t>(header.sampleRate) * static_cast<uint64_t>(header.seconds) * 12;
}

const char* DescribeDeviceFileError(DeviceFileError error) {
  switch (error) {
    case DeviceFileError::None: return "no error";
    case DeviceFileError::CannotOpen: return "the file cannot be opened";
    case DeviceFileError::NotADeviceFile: return "the file is not a record of the handheld recorder";
    case DeviceFileError::BadSize: return "the file announces a sample rate or length no record can hold";
    case DeviceFileError::Truncated: return "the file holds fewer samples than it announces";
  }
  return "unknown error";
}

DeviceFileError ParseDeviceRecord(std::span<const uint8_t> bytes, DeviceRecordHeader& header,
                                  std::vector<int16_t>& interleaved) {
  DeviceRecordHeader h;
  if (!ParseDeviceHeader(bytes, h) || h.formatMark != kDeviceFormatMark) return DeviceFileError::NotADeviceFile;
  const uint64_t count = AnnouncedSampleCount(h);
  if (count == 0) return DeviceFileError::BadSize;
  if ((bytes.size() - kDeviceHeaderSize) / 2 < count) return DeviceFileError::Truncated;
  std::vector<int16_t> samples(count);
  const std::span<const uint8_t> data = bytes.subspan(kDeviceHeaderSize);
  for (uint64_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(U16(data, 2 * i));
  header = std::move(h);
  interleaved = std::move(samples);
  return DeviceFileError::None;
}

DeviceFileError ReadDeviceRecordFile(const std::filesystem::path& path, DeviceRecordHeader& header,
                                     std::vector<int16_t>& interleaved) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return DeviceFileError::CannotOpen;
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(path, error);
  if (error) return DeviceFileError::CannotOpen;
  std::vector<uint8_t> head(kDeviceHeaderSize);
  if (!file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
    return DeviceFileError::NotADeviceFile;
  DeviceRecordHeader h;
  if (!ParseDeviceHeader(head, h) || h.formatMark != kDeviceFormatMark) return DeviceFileError::NotADeviceFile;
  const uint64_t count = AnnouncedSampleCount(h);
  if (count == 0) return DeviceFileError::BadSize;
  if ((length - kDeviceHeaderSize) / 2 < count) return DeviceFileError::Truncated;
  std::vector<uint8_t> bytes(kDeviceHeaderSize + 2 * count);
  std::copy(head.begin(), head.end(), bytes.begin());
  if (!file.read(reinterpret_cast<char*>(bytes.data() + kDeviceHeaderSize), static_cast<std::streamsize>(2 * count)))
    return DeviceFileError::Truncated;
  return ParseDeviceRecord(bytes, header, interleaved);
}

bool ReadDeviceHeader(const std::filesystem::path& path, DeviceRecordHeader& header) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // A file shorter than a header lists with the bytes it has; the rest read as zeros.
  std::vector<uint8_t> head(kDeviceHeaderSize, 0);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  return ParseDeviceHeader(head, header);
}
