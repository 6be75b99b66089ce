#include "app/storage/recordfile/LiveRecordFile.h"

#include "app/storage/recordfile/ByteCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

bool WriteAll(int fd, const uint8_t* data, uint64_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t done = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) errno = ENOSPC;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<uint64_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

}  // namespace

LiveRecordFile::~LiveRecordFile() { Close(); }

void LiveRecordFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

RecordFileError LiveRecordFile::Create(const std::filesystem::path& path, uint16_t sampleRate) {
  Close();
  if (sampleRate == 0) return RecordFileError::NoSampleRate;
  RecordLayout layout;
  LayoutFor(kRecordVersion70, sampleRate, layout);
  unlink(path.c_str());
  writeError_ = 0;
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    writeError_ = errno;
    return RecordFileError::CannotOpen;
  }
  sampleRate_ = sampleRate;
  framesOffset_ = layout.frames;
  instants_ = 0;
  const std::vector<uint8_t> zeros(framesOffset_, 0);
  if (!WriteAll(fd_, zeros.data(), zeros.size(), 0)) {
    writeError_ = errno;
    Close();
    return RecordFileError::WriteFailed;
  }
  return RecordFileError::None;
}

RecordFileError LiveRecordFile::AppendFrames(std::span<const int16_t> interleaved) {
  if (fd_ < 0) return RecordFileError::CannotOpen;
  if (interleaved.size() % kLeadCount != 0) return RecordFileError::BadArgument;
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * interleaved.size());
  tavrin::recordfile::ByteWriter writer(bytes);
  for (int16_t value : interleaved) writer.I16(value);
  if (!WriteAll(fd_, bytes.data(), bytes.size(), framesOffset_ + instants_ * kBytesPerInstant)) {
    writeError_ = errno;
    return RecordFileError::WriteFailed;
  }
  instants_ += interleaved.size() / kLeadCount;
  return RecordFileError::None;
}

RecordFileError LiveRecordFile::Finish(const LeadSetInfo& leadSet,
                                       const std::array<uint16_t, kHeartRateHistoryLength>& heartRates,
                                       const std::array<uint32_t, 3>& filterCodes) {
  if (fd_ < 0) return RecordFileError::CannotOpen;
  // Growing the file to its announced length would fill the missing frames with zeros.
  struct stat info {};
  if (writeError_ == 0 && fstat(fd_, &info) != 0) writeError_ = errno;
  if (writeError_ == 0 && static_cast<uint64_t>(info.st_size) < framesOffset_ + instants_ * kBytesPerInstant)
    writeError_ = EIO;
  if (writeError_ != 0) {
    Close();
    return RecordFileError::WriteFailed;
  }
  const uint64_t seconds = std::min<uint64_t>(instants_ / sampleRate_, UINT16_MAX);
  // The default blocks of a fresh recording: marks 20, 50, 80, 130, 180,
  // templates of count 2n holding zeros, zeroed measure blocks.
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = sampleRate_;
  contents.header.seconds = static_cast<uint16_t>(seconds);
  contents.header.leadSet = leadSet;
  contents.heartRates = heartRates;
  contents.hasFilterCodes = true;
  contents.filterCodes = filterCodes;
  const std::vector<uint8_t> bytes = EncodeHeaderAndBlocks(contents);

  // Only whole seconds are kept.
  const uint64_t end = framesOffset_ + seconds * sampleRate_ * kBytesPerInstant;
  const bool ok = bytes.size() == framesOffset_ && WriteAll(fd_, bytes.data(), bytes.size(), 0) &&
                  ftruncate(fd_, static_cast<off_t>(end)) == 0 && fsync(fd_) == 0;
  if (!ok) writeError_ = errno != 0 ? errno : EIO;
  Close();
  return ok ? RecordFileError::None : RecordFileError::WriteFailed;
}
