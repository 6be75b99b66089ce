#pragma once
// Reading, writing and updating record files. Plain file I/O, no Qt: the
// fuzz tree builds this alone. Errors are values; nothing is loaded or
// written when a call fails.

#include "app/storage/recordfile/RecordFileFormat.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

enum class RecordFileError {
  None,
  CannotOpen,
  TooShort,            // shorter than 145 bytes
  NotARecord,          // version byte not one of the record versions
  UnsupportedVersion,  // version 0x50
  NoSampleRate,        // 0 samples per second
  TruncatedBlocks,     // ends inside the result blocks
  TruncatedFrames,     // holds fewer frames than its header says
  BadArgument,         // a writer was given samples that do not match the header
  ReadFailed,
  WriteFailed,
};

// A sentence for the user; names no file (the caller adds it).
const char* DescribeRecordFileError(RecordFileError error);

using LeadSamples = std::array<std::vector<int16_t>, kLeadCount>;

// Everything of a record file but its frames. A block the version lacks is
// flagged absent; a reader that loads into its own record keeps what it held
// for such a block (an absent history reads as all zeros).
struct RecordFileContents {
  RecordFileHeader header{};
  std::array<uint16_t, kHeartRateHistoryLength> heartRates{};
  bool hasRecordMarks = false;
  WaveMarks recordMarks{};
  bool hasLeadMarks = false;
  std::array<WaveMarks, kLeadCount> leadMarks{};
  bool hasTemplates = false;
  LeadSamples templates;  // min(count, T) values per lead
  bool hasFilterCodes = false;
  std::array<uint32_t, 3> filterCodes{};  // high-pass, low-pass, mains
  bool hasMeasures = false;
  std::array<LeadMeasureBlock, kLeadCount> measures{};
  uint64_t framesOffset = 0;
  uint32_t instantCount = 0;  // seconds x n
};

// A whole file already in memory (the fuzz target's entry).
RecordFileError ParseRecordFile(std::span<const uint8_t> bytes, RecordFileContents& contents);

// Header and blocks from disk; the frames are checked to be there, not read.
// The caller copies contents.header.leadSet into CurrentLeadSet when it opens the record.
RecordFileError ReadRecordFile(const std::filesystem::path& path, RecordFileContents& contents);

// Sample instants [first, first + count) of each lead, cut at the recorded end.
RecordFileError ReadRecordFrames(const std::filesystem::path& path, uint32_t firstInstant,
                                 uint32_t instantCount, LeadSamples& leads);

// The bytes of a whole file of the header's version (not 0x50): the blocks
// the version has from contents (default marks, zero history, codes,
// measures and templates of count 2n where a block is flagged absent), then
// the frames: header.seconds x n instants of 12 interleaved values.
RecordFileError EncodeRecordFile(const RecordFileContents& contents, std::span<const int16_t> interleavedFrames,
                                 std::vector<uint8_t>& bytes);

// EncodeRecordFile's bytes through the private-file writer: written beside
// the final name and renamed over it, so a failure never leaves half a record.
RecordFileError WriteRecordFile(const std::filesystem::path& path, const RecordFileContents& contents,
                                std::span<const int16_t> interleavedFrames);

// The header and blocks of a file of the header's version, as WriteRecordFile
// writes them; empty for 0x50 and unknown versions.
std::vector<uint8_t> EncodeHeaderAndBlocks(const RecordFileContents& contents);

// In-place update of the result blocks; the frames never move. Parts the
// file's version has no block for are skipped. A template longer than the
// block is cut to it; a shorter one is padded with zeros.
struct RecordResultsUpdate {
  std::optional<WaveMarks> recordMarks;
  std::optional<std::array<WaveMarks, kLeadCount>> leadMarks;
  std::optional<LeadSamples> templates;
  std::optional<std::array<LeadMeasureBlock, kLeadCount>> measures;
};
RecordFileError UpdateRecordResults(const std::filesystem::path& path, const RecordResultsUpdate& update);
