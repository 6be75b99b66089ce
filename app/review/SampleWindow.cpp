#include "app/review/SampleWindow.h"

#include "app/storage/recordfile/RecordFile.h"

#include <algorithm>

namespace {

void Emptied(SampleWindow& out) { out.assign(kLeadCount, {}); }

}  // namespace

bool ReadRecordWindow(const std::filesystem::path& file, int startMs, int lengthMs, SampleWindow& out,
                      CECGInfo& record) {
  Emptied(out);
  RecordFileContents contents;
  if (ReadRecordFile(file, contents) != RecordFileError::None) return false;

  if (startMs == -1 && lengthMs == -1) {
    if (contents.header.version != kRecordVersion70) return false;
    record.m_marks = contents.recordMarks;
    record.m_leadMarks = contents.leadMarks;
    record.m_measures = contents.measures;
    for (int lead = 0; lead < kLeadCount; ++lead) out[lead] = contents.templates[lead];
    return true;
  }
  if (startMs < 0 || lengthMs < 0) return false;

  const int64_t recordedMs = int64_t{contents.header.seconds} * 1000;
  int64_t length = lengthMs;
  if (int64_t{startMs} + length > recordedMs) length = recordedMs - startMs;
  if (length <= 0) return false;

  const int64_t rate = contents.header.sampleRate;
  const auto first = static_cast<uint32_t>(rate * startMs / 1000);
  const auto count = static_cast<uint32_t>(rate * length / 1000);
  LeadSamples leads;
  if (ReadRecordFrames(file, first, count, leads) != RecordFileError::None) return false;
  for (int lead = 0; lead < kLeadCount; ++lead) out[lead] = std::move(leads[lead]);
  return true;
}
