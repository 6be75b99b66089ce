#include "app/review/ReviewLoad.h"

#include <algorithm>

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

int ReviewScrollMaximum(int recordSeconds, int secondsOnScreen) {
  return std::max(0, recordSeconds - std::max(0, secondsOnScreen));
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
