#include "app/review/ReviewLoad.h"

#include <algorithm>
#include <cstdint>

ReviewedRecord LoadReviewRecord(const std::filesystem::path& file, CECGInfo& record) {
  ReviewedRecord result;
  if (ReadRecordFile(file, result.contents) != RecordFileError::None) return result;
  const RecordFileContents& contents = result.contents;
  CurrentLeadSet = contents.header.leadSet;
  if (contents.hasRecordMarks) record.m_marks = contents.recordMarks;
  if (contents.hasLeadMarks) record.m_leadMarks = contents.leadMarks;
  if (contents.hasTemplates)
    for (int lead = 0; lead < kLeadCount; ++lead) record.m_templates[lead] = contents.templates[lead];
  if (contents.hasMeasures) record.m_measures = contents.measures;
  result.loaded = true;
  result.seconds = contents.header.seconds;
  return result;
}

int ReviewScrollMaximum(int recordSeconds, int secondsOnScreen, int pageMs) {
  const int lastFullScreen = recordSeconds - std::max(0, secondsOnScreen);
  // A page started past its last full place is pulled back to end at the
  // record's end, so the first whole second at or after that place will do.
  const int64_t pageLead = int64_t{recordSeconds} * 1000 - std::max(0, pageMs);
  const int lastFullPage = pageMs > 0 ? static_cast<int>((pageLead + 999) / 1000) : 0;
  return std::max({0, lastFullScreen, lastFullPage});
}

int ScrollTarget(ScrollCode code, int requested, int current, int minimum, int maximum, int page) {
  int position = current;
  switch (code) {
    case ScrollCode::LineLeft: position = current - 1; break;
    case ScrollCode::LineRight: position = current + 1; break;
    case ScrollCode::PageLeft: position = current - page; break;
    case ScrollCode::PageRight: position = current + page; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: position = requested; break;
    case ScrollCode::Left: position = minimum; break;
    case ScrollCode::Right: position = maximum; break;
    case ScrollCode::Other: break;
  }
  return std::clamp(position, minimum, std::max(minimum, maximum));
}
