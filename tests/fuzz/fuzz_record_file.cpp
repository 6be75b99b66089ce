// The record-file reader on arbitrary bytes: it must refuse or read safely,
// and what it reads must survive being written back.

#include "app/storage/recordfile/RecordFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  RecordFileContents contents;
  if (ParseRecordFile(bytes, contents) != RecordFileError::None) return 0;

  for (int channel = 0; channel < kLeadCount; ++channel) (void)LeadName(contents.header.leadSet, channel);
  RecordLayout layout;
  if (!LayoutFor(contents.header.version, contents.header.sampleRate, layout)) __builtin_trap();
  if (contents.framesOffset != layout.frames || contents.framesOffset > size) __builtin_trap();
  for (const std::vector<int16_t>& values : contents.templates)
    if (values.size() > layout.templateValues) __builtin_trap();

  // Header and blocks written back, followed by the same frames, read the same.
  std::vector<uint8_t> rewritten = EncodeHeaderAndBlocks(contents);
  if (rewritten.size() != contents.framesOffset) __builtin_trap();
  rewritten.insert(rewritten.end(), data + contents.framesOffset, data + size);
  RecordFileContents again;
  if (ParseRecordFile(rewritten, again) != RecordFileError::None) __builtin_trap();
  if (again.templates != contents.templates || again.filterCodes != contents.filterCodes ||
      again.heartRates != contents.heartRates || again.instantCount != contents.instantCount)
    __builtin_trap();
  return 0;
}
