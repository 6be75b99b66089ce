#pragma once
// The record file (.tavrin): a 144-byte header, blocks that depend on the
// version byte, then seconds x n sample instants of 12 signed 16-bit values
// (I, II, III, aVR, aVL, aVF, V1-V6). Little-endian, no padding.
//
//   version  history  record marks  lead marks  templates  codes       measures    frames
//   0x30     -        -             -           -          -           -           144
//   0x40     144      -             -           -          -           -           194
//   0x60     144      194           -           214        238 + 48n   -           250 + 48n
//   0x70     144      194           214         454        478 + 48n   490 + 48n   1234 + 48n
//
// Version 0x50 is refused: nothing writes it, and its template block size is
// ambiguous, so any reading could place the frames wrongly.

#include "app/storage/recordfile/LeadSet.h"

#include <array>
#include <cstdint>

enum RecordVersion : uint8_t {
  kRecordVersion30 = 0x30,
  kRecordVersion40 = 0x40,
  kRecordVersion50 = 0x50,
  kRecordVersion60 = 0x60,
  kRecordVersion70 = 0x70,  // current
};

inline constexpr int kHeartRateHistoryLength = 25;
inline constexpr int32_t kPaceMarker = 32767;  // never a measured sample
inline constexpr uint32_t kMinimumRecordFileSize = 145;

struct RecordFileHeader {
  uint8_t version;
  uint8_t reserved1;
  uint16_t sampleRate;  // samples per second n
  uint16_t seconds;     // whole seconds of frames
  uint16_t reserved2;
  LeadSetInfo leadSet;
};
static_assert(sizeof(RecordFileHeader) == 144, "RecordFileHeader is a file block");

// Five positions within a template beat, in sample points.
enum WaveMark { kPOnset = 0, kPOffset, kQrsOnset, kQrsOffset, kTEnd, kWaveMarkCount };
struct WaveMarks {
  std::array<int32_t, kWaveMarkCount> position;
};
static_assert(sizeof(WaveMarks) == 20, "WaveMarks is a file block");
// Written until an analysis supplies values: 20, 50, 80, 130, 180.
constexpr WaveMarks DefaultWaveMarks() { return WaveMarks{{20, 50, 80, 130, 180}}; }

// 31 signed 16-bit words per lead; durations in ms, amplitudes in microvolts.
enum LeadMeasureWord {
  kMeasurePDuration = 0, kMeasurePr = 1, kMeasureQrs = 2, kMeasureQt = 3,
  kMeasureQDuration = 4,   // 4-8: durations of Q, R, S, R', S'
  kMeasureQAmplitude = 9,  // 9-13: amplitudes of Q, R, S, R', S'
  kMeasureJAmplitude = 14, kMeasurePPositive = 15, kMeasurePNegative = 16,
  kMeasureTPositive = 17, kMeasureTNegative = 18, kMeasureStSlope = 19,
  kMeasurePMorphology = 20, kMeasureTMorphology = 21,
  kMeasureQrsOnsetDelay = 22, kMeasureQrsOffsetAdvance = 23,
  kMeasureNotMeasured1 = 24, kMeasureNotMeasured2 = 25,  // 29999 after an analysis
  kMeasureStJ20 = 26,  // 26-30: ST at J+20, J+60, J+80 ms, J+RR/16, J+RR/8
  kLeadMeasureWordCount = 31,
};
inline constexpr int16_t kNotMeasured = 29999;
struct LeadMeasureBlock {
  std::array<int16_t, kLeadMeasureWordCount> word;
};
static_assert(sizeof(LeadMeasureBlock) == 62, "LeadMeasureBlock is a file block");

// Where each block of a version lies; a block the version lacks is absent.
struct RecordLayout {
  bool hasHistory = false, hasRecordMarks = false, hasLeadMarks = false, hasTemplates = false,
       hasFilterCodes = false, hasMeasures = false;
  uint64_t history = 0, recordMarks = 0, leadMarks = 0, templates = 0, filterCodes = 0,
           measures = 0, frames = 0;
  uint32_t templateValues = 0;  // T: values per template block (2n)
};

// False for version 0x50 and bytes that are no version.
bool IsKnownRecordVersion(uint8_t version);
bool LayoutFor(uint8_t version, uint16_t sampleRate, RecordLayout& layout);

inline constexpr uint64_t kBytesPerInstant = 2 * kLeadCount;
