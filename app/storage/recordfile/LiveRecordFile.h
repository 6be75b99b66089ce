#pragma once
// The temporary record file of a live recording (version 0x70). At the
// start the file is created with zeros where the header and blocks go; the
// recording appends whole blocks of frames at the end; at the stop the
// header and default result blocks are written over the zeros. A reader
// therefore sees a zero header (no record) until the stop.
//
// A file that missed a block of frames (a full disk) is never finished: its
// header stays zero, so nothing reads it as a record of empty traces.
//
// One owner at a time: the acquisition thread appends, and the stop (which
// first waits for that thread) finishes.

#include "app/storage/recordfile/RecordFile.h"

#include <filesystem>
#include <span>

class LiveRecordFile {
 public:
  LiveRecordFile() = default;
  ~LiveRecordFile();
  LiveRecordFile(const LiveRecordFile&) = delete;
  LiveRecordFile& operator=(const LiveRecordFile&) = delete;

  // Replaces any file of that name by a new one, created exclusively (mode 0600).
  RecordFileError Create(const std::filesystem::path& path, uint16_t sampleRate);
  // Appends sample instants of 12 interleaved values (values.size() a multiple of 12).
  RecordFileError AppendFrames(std::span<const int16_t> interleaved);
  // Keeps only the whole seconds appended, writes the header (with this lead
  // set, history and filter codes) and the default blocks, and closes the file.
  // After a failed append, or when the file holds fewer frames than were
  // appended, it only closes the file and returns WriteFailed.
  RecordFileError Finish(const LeadSetInfo& leadSet,
                         const std::array<uint16_t, kHeartRateHistoryLength>& heartRates,
                         const std::array<uint32_t, 3>& filterCodes);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  uint64_t InstantsAppended() const { return instants_; }
  // The system error number of the last failed write (0 when none failed).
  int LastWriteError() const { return writeError_; }

 private:
  int fd_ = -1;
  uint16_t sampleRate_ = 0;
  uint64_t framesOffset_ = 0;
  uint64_t instants_ = 0;
  int writeError_ = 0;
};
