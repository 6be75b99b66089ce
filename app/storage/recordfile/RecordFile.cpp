#include "app/storage/recordfile/RecordFile.h"

#include "app/storage/recordfile/ByteCodec.h"
#include "platform/paths/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

using tavrin::recordfile::ByteReader;
using tavrin::recordfile::ByteWriter;

namespace {

constexpr uint64_t kHeaderSize = sizeof(RecordFileHeader);

// Closes a descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool ReadAt(int fd, void* buffer, uint64_t size, uint64_t offset) {
  auto* target = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, target, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    target += got;
    size -= static_cast<uint64_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool WriteAt(int fd, const void* buffer, uint64_t size, uint64_t offset) {
  const auto* source = static_cast<const uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t done = pwrite(fd, source, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    source += done;
    size -= static_cast<uint64_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

RecordFileHeader DecodeHeader(ByteReader& reader) {
  RecordFileHeader header{};
  header.version = reader.U8();
  header.reserved1 = reader.U8();
  header.sampleRate = reader.U16();
  header.seconds = reader.U16();
  header.reserved2 = reader.U16();
  header.leadSet.setIndex = reader.U32();
  reader.Copy(header.leadSet.names, sizeof(header.leadSet.names));
  reader.Copy(header.leadSet.shown, sizeof(header.leadSet.shown));
  return header;
}

void EncodeHeader(ByteWriter& writer, const RecordFileHeader& header) {
  writer.U8(header.version);
  writer.U8(0);
  writer.U16(header.sampleRate);
  writer.U16(header.seconds);
  writer.U16(0);
  writer.U32(header.leadSet.setIndex);
  writer.Bytes(header.leadSet.names, sizeof(header.leadSet.names));
  writer.Bytes(header.leadSet.shown, sizeof(header.leadSet.shown));
}

WaveMarks DecodeMarks(ByteReader& reader) {
  WaveMarks marks{};
  for (int32_t& position : marks.position) position = reader.I32();
  return marks;
}

void EncodeMarks(ByteWriter& writer, const WaveMarks& marks) {
  for (int32_t position : marks.position) writer.I32(position);
}

void EncodeTemplate(ByteWriter& writer, const std::vector<int16_t>& values, uint32_t blockValues) {
  const uint32_t count = static_cast<uint32_t>(
      std::min<uint64_t>({values.size(), blockValues, uint64_t{UINT16_MAX}}));
  writer.U16(static_cast<uint16_t>(count));
  for (uint32_t i = 0; i < count; ++i) writer.I16(values[i]);
  writer.Zeros(2 * static_cast<size_t>(blockValues - count));
}

void EncodeMeasures(ByteWriter& writer, const std::array<LeadMeasureBlock, kLeadCount>& measures) {
  for (const LeadMeasureBlock& block : measures)
    for (int16_t word : block.word) writer.I16(word);
}

// Checks the header against the file's size and gives the layout.
RecordFileError CheckHeader(const RecordFileHeader& header, uint64_t fileSize, RecordLayout& layout) {
  if (header.version == kRecordVersion50) return RecordFileError::UnsupportedVersion;
  if (!IsKnownRecordVersion(header.version)) return RecordFileError::NotARecord;
  if (header.sampleRate == 0) return RecordFileError::NoSampleRate;
  LayoutFor(header.version, header.sampleRate, layout);
  if (fileSize < layout.frames) return RecordFileError::TruncatedBlocks;
  const uint64_t frameBytes = uint64_t{header.seconds} * header.sampleRate * kBytesPerInstant;
  if (fileSize - layout.frames < frameBytes) return RecordFileError::TruncatedFrames;
  return RecordFileError::None;
}

// bytes holds at least the header and blocks; fileSize is the whole file's.
RecordFileError ParsePrefix(std::span<const uint8_t> bytes, uint64_t fileSize, RecordFileContents& out) {
  if (fileSize < kMinimumRecordFileSize || bytes.size() < kHeaderSize) return RecordFileError::TooShort;
  ByteReader headerReader(bytes, 0);
  RecordFileContents contents;
  contents.header = DecodeHeader(headerReader);
  RecordLayout layout;
  if (const RecordFileError error = CheckHeader(contents.header, fileSize, layout);
      error != RecordFileError::None)
    return error;
  if (bytes.size() < layout.frames) return RecordFileError::TruncatedBlocks;

  if (layout.hasHistory) {
    ByteReader reader(bytes, layout.history);
    for (uint16_t& rate : contents.heartRates) rate = reader.U16();
  }
  if (layout.hasRecordMarks) {
    ByteReader reader(bytes, layout.recordMarks);
    contents.hasRecordMarks = true;
    contents.recordMarks = DecodeMarks(reader);
  }
  if (layout.hasLeadMarks) {
    ByteReader reader(bytes, layout.leadMarks);
    contents.hasLeadMarks = true;
    for (WaveMarks& marks : contents.leadMarks) marks = DecodeMarks(reader);
  }
  if (layout.hasTemplates) {
    ByteReader reader(bytes, layout.templates);
    contents.hasTemplates = true;
    for (std::vector<int16_t>& values : contents.templates) {
      // A count above the block is limited to the block; the rest is padding.
      const uint32_t count = std::min<uint32_t>(reader.U16(), layout.templateValues);
      values.resize(count);
      for (int16_t& value : values) value = reader.I16();
      reader.Skip(2 * uint64_t{layout.templateValues - count});
    }
  }
  if (layout.hasFilterCodes) {
    ByteReader reader(bytes, layout.filterCodes);
    contents.hasFilterCodes = true;
    for (uint32_t& code : contents.filterCodes) code = reader.U32();
  }
  if (layout.hasMeasures) {
    ByteReader reader(bytes, layout.measures);
    contents.hasMeasures = true;
    for (LeadMeasureBlock& block : contents.measures)
      for (int16_t& word : block.word) word = reader.I16();
  }
  contents.framesOffset = layout.frames;
  contents.instantCount = uint32_t{contents.header.seconds} * contents.header.sampleRate;
  out = std::move(contents);
  return RecordFileError::None;
}

}  // namespace

const char* DescribeRecordFileError(RecordFileError error) {
  switch (error) {
    case RecordFileError::None: return "No error.";
    case RecordFileError::CannotOpen: return "The record file cannot be opened.";
    case RecordFileError::TooShort: return "The file is too short to be a record file.";
    case RecordFileError::NotARecord: return "The file is not a record file (unknown version).";
    case RecordFileError::UnsupportedVersion:
      return "Record files of version 0x50 cannot be read: their layout is ambiguous.";
    case RecordFileError::NoSampleRate: return "The record file gives no sample rate.";
    case RecordFileError::TruncatedBlocks: return "The record file ends inside its result blocks.";
    case RecordFileError::TruncatedFrames:
      return "The record file holds fewer samples than its header says; it is damaged.";
    case RecordFileError::BadArgument: return "The samples do not match the record's length.";
    case RecordFileError::ReadFailed: return "The record file could not be read.";
    case RecordFileError::WriteFailed: return "The record file could not be written (disk full?).";
  }
  return "Unknown record file error.";
}

RecordFileError ParseRecordFile(std::span<const uint8_t> bytes, RecordFileContents& contents) {
  return ParsePrefix(bytes, bytes.size(), contents);
}

RecordFileError ReadRecordFile(const std::filesystem::path& path, RecordFileContents& contents) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return RecordFileError::CannotOpen;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return RecordFileError::CannotOpen;
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  if (fileSize < kMinimumRecordFileSize) return RecordFileError::TooShort;
  std::vector<uint8_t> bytes(kHeaderSize);
  if (!ReadAt(fd.get(), bytes.data(), kHeaderSize, 0)) return RecordFileError::ReadFailed;
  ByteReader reader(bytes, 0);
  RecordLayout layout;
  if (const RecordFileError error = CheckHeader(DecodeHeader(reader), fileSize, layout);
      error != RecordFileError::None)
    return error;
  bytes.resize(layout.frames);
  if (!ReadAt(fd.get(), bytes.data() + kHeaderSize, layout.frames - kHeaderSize, kHeaderSize))
    return RecordFileError::ReadFailed;
  return ParsePrefix(bytes, fileSize, contents);
}

RecordFileError ReadRecordFrames(const std::filesystem::path& path, uint32_t firstInstant,
                                 uint32_t instantCount, LeadSamples& leads) {
  for (std::vector<int16_t>& lead : leads) lead.clear();
  RecordFileContents contents;
  if (const RecordFileError error = ReadRecordFile(path, contents); error != RecordFileError::None)
    return error;
  if (firstInstant >= contents.instantCount) return RecordFileError::None;
  const uint32_t count = std::min(instantCount, contents.instantCount - firstInstant);
  std::vector<uint8_t> bytes(uint64_t{count} * kBytesPerInstant);
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return RecordFileError::CannotOpen;
  if (!ReadAt(fd.get(), bytes.data(), bytes.size(),
              contents.framesOffset + uint64_t{firstInstant} * kBytesPerInstant))
    return RecordFileError::ReadFailed;
  ByteReader reader(bytes, 0);
  for (std::vector<int16_t>& lead : leads) lead.reserve(count);
  for (uint32_t instant = 0; instant < count; ++instant)
    for (std::vector<int16_t>& lead : leads) lead.push_back(reader.I16());
  return RecordFileError::None;
}

std::vector<uint8_t> EncodeHeaderAndBlocks(const RecordFileContents& contents) {
  std::vector<uint8_t> bytes;
  RecordLayout layout;
  if (!LayoutFor(contents.header.version, contents.header.sampleRate, layout)) return bytes;
  bytes.reserve(layout.frames);
  ByteWriter writer(bytes);
  EncodeHeader(writer, contents.header);
  if (layout.hasHistory)
    for (uint16_t rate : contents.heartRates) writer.U16(rate);
  if (layout.hasRecordMarks)
    EncodeMarks(writer, contents.hasRecordMarks ? contents.recordMarks : DefaultWaveMarks());
  if (layout.hasLeadMarks)
    for (const WaveMarks& marks : contents.leadMarks)
      EncodeMarks(writer, contents.hasLeadMarks ? marks : DefaultWaveMarks());
  if (layout.hasTemplates) {
    const std::vector<int16_t> empty(layout.templateValues, 0);
    for (const std::vector<int16_t>& values : contents.templates)
      EncodeTemplate(writer, contents.hasTemplates ? values : empty, layout.templateValues);
  }
  if (layout.hasFilterCodes)
    for (uint32_t code : contents.filterCodes) writer.U32(contents.hasFilterCodes ? code : 0);
  if (layout.hasMeasures) {
    if (contents.hasMeasures)
      EncodeMeasures(writer, contents.measures);
    else
      writer.Zeros(kLeadCount * sizeof(LeadMeasureBlock));
  }
  return bytes;
}

RecordFileError EncodeRecordFile(const RecordFileContents& contents, std::span<const int16_t> interleavedFrames,
                                 std::vector<uint8_t>& bytes) {
  const RecordFileHeader& header = contents.header;
  if (header.version == kRecordVersion50) return RecordFileError::UnsupportedVersion;
  if (!IsKnownRecordVersion(header.version)) return RecordFileError::NotARecord;
  if (header.sampleRate == 0) return RecordFileError::NoSampleRate;
  const uint64_t values = uint64_t{header.seconds} * header.sampleRate * kLeadCount;
  if (interleavedFrames.size() != values) return RecordFileError::BadArgument;

  bytes = EncodeHeaderAndBlocks(contents);
  bytes.reserve(bytes.size() + 2 * values);
  ByteWriter writer(bytes);
  for (int16_t value : interleavedFrames) writer.I16(value);
  return RecordFileError::None;
}

RecordFileError WriteRecordFile(const std::filesystem::path& path, const RecordFileContents& contents,
                                std::span<const int16_t> interleavedFrames) {
  std::vector<uint8_t> bytes;
  if (const RecordFileError error = EncodeRecordFile(contents, interleavedFrames, bytes);
      error != RecordFileError::None)
    return error;
  int error = 0;
  if (!tavrin::paths::WriteBytesBeside(path, tavrin::paths::Placement::ReplaceExisting,
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                       error))
    return RecordFileError::WriteFailed;
  return RecordFileError::None;
}

RecordFileError UpdateRecordResults(const std::filesystem::path& path, const RecordResultsUpdate& update) {
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return RecordFileError::CannotOpen;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return RecordFileError::CannotOpen;
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  if (fileSize < kMinimumRecordFileSize) return RecordFileError::TooShort;
  std::vector<uint8_t> headerBytes(kHeaderSize);
  if (!ReadAt(fd.get(), headerBytes.data(), kHeaderSize, 0)) return RecordFileError::ReadFailed;
  ByteReader reader(headerBytes, 0);
  RecordLayout layout;
  if (const RecordFileError error = CheckHeader(DecodeHeader(reader), fileSize, layout);
      error != RecordFileError::None && error != RecordFileError::TruncatedFrames)
    return error;

  std::vector<uint8_t> bytes;
  ByteWriter writer(bytes);
  bool ok = true;
  auto flush = [&](uint64_t offset) {
    ok = ok && WriteAt(fd.get(), bytes.data(), bytes.size(), offset);
    bytes.clear();
  };
  if (update.recordMarks && layout.hasRecordMarks) {
    EncodeMarks(writer, *update.recordMarks);
    flush(layout.recordMarks);
  }
  if (update.leadMarks && layout.hasLeadMarks) {
    for (const WaveMarks& marks : *update.leadMarks) EncodeMarks(writer, marks);
    flush(layout.leadMarks);
  }
  if (update.templates && layout.hasTemplates) {
    for (const std::vector<int16_t>& values : *update.templates)
      EncodeTemplate(writer, values, layout.templateValues);
    flush(layout.templates);
  }
  if (update.measures && layout.hasMeasures) {
    EncodeMeasures(writer, *update.measures);
    flush(layout.measures);
  }
  if (!ok || fsync(fd.get()) != 0) return RecordFileError::WriteFailed;
  return RecordFileError::None;
}
