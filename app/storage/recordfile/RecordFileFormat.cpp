#include "app/storage/recordfile/RecordFileFormat.h"

bool IsKnownRecordVersion(uint8_t version) {
  return version == kRecordVersion30 || version == kRecordVersion40 ||
         version == kRecordVersion60 || version == kRecordVersion70;
}

bool LayoutFor(uint8_t version, uint16_t sampleRate, RecordLayout& layout) {
  if (!IsKnownRecordVersion(version)) return false;
  const uint64_t n = sampleRate;
  layout = RecordLayout{};
  uint64_t offset = sizeof(RecordFileHeader);
  if (version >= kRecordVersion40) {
    layout.hasHistory = true;
    layout.history = offset;
    offset += 2 * kHeartRateHistoryLength;
  }
  if (version >= kRecordVersion60) {
    layout.hasRecordMarks = true;
    layout.recordMarks = offset;
    offset += sizeof(WaveMarks);
    if (version == kRecordVersion70) {
      layout.hasLeadMarks = true;
      layout.leadMarks = offset;
      offset += kLeadCount * sizeof(WaveMarks);
    }
    layout.hasTemplates = true;
    layout.templates = offset;
    layout.templateValues = static_cast<uint32_t>(2 * n);
    offset += kLeadCount * (2 + 2 * uint64_t{layout.templateValues});
    layout.hasFilterCodes = true;
    layout.filterCodes = offset;
    offset += 3 * 4;
    if (version == kRecordVersion70) {
      layout.hasMeasures = true;
      layout.measures = offset;
      offset += kLeadCount * sizeof(LeadMeasureBlock);
    }
  }
  layout.frames = offset;
  return true;
}
