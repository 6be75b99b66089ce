/*
 * Loads what a report page needs from the record file into the shared CECGInfo. The format picks
 * the path: 0 to 9 read a stretch of samples through PreparePageWindow and SetPageWindows, while
 * 11 and 12 take templates, marks and measures. PreparePageLeads has to run after the samples are
 * read, because it empties the windows of hidden leads and a later read would fill them again.
 */
#include "app/print/PageData.h"

#include "app/storage/recordfile/RecordFile.h"

#include <algorithm>
#include <climits>

int PageWindowMs(int format, int speed) {
  // Per format at 12.5, 25 and 50 mm/s.
  static constexpr int kWindows[10][3] = {
      {14880, 7440, 3720},    {91200, 45600, 22800}, {45600, 22800, 11400}, {14880, 14880, 14880},
      {14880, 14880, 14880},  {22080, 11040, 5520},  {134400, 67200, 33600}, {67200, 33600, 16800},
      {22080, 11040, 5520},   {22080, 11040, 5520}};
  if (format < 0 || format > 9) return 0;
  // A speed other than 125 or 500 takes the middle column, so format 0 gives 7440 at 250 and also
  // at 100.
  const int column = speed == 125 ? 0 : (speed == 500 ? 2 : 1);
  return kWindows[format][column];
}

int ShortestPageWindowMs(int speed) {
  int shortest = PageWindowMs(0, speed);
  for (int format = 1; format <= 9; ++format) shortest = std::min(shortest, PageWindowMs(format, speed));
  return shortest;
}

bool PreparePageWindow(const std::filesystem::path& recordFile, const ReviewScroll& scroll, int format,
                       int speed, CECGInfo& record) {
  if (scroll.maximum == 0 || format < 0 || format > 9) return false;
  int64_t start = int64_t{scroll.position} * 1000;
  int64_t length = PageWindowMs(format, speed);
  const int64_t end = int64_t{scroll.maximum} * 1000;
  // Near the end the page slides back at full length: with a record of 0 to 60 s, position 58 and
  // 7440 ms, start becomes 52560. Only a record shorter than the page cuts the length: with 5 s,
  // start is 0 and length 5000.
  if (start + length > end) {
    start = end - length;
    if (start < int64_t{scroll.minimum} * 1000) {
      start = int64_t{scroll.minimum} * 1000;
      length = end - start;
    }
  }
  RecordFileContents contents;
  if (ReadRecordFile(recordFile, contents) != RecordFileError::None) return false;
  const int64_t rate = contents.header.sampleRate;
  LeadSamples leads;
  // Multiplying before dividing keeps parts of a second: at a rate of 500, 52560 ms is frame 26280
  // and 7440 ms is 3720 frames.
  if (ReadRecordFrames(recordFile, static_cast<uint32_t>(rate * start / 1000), static_cast<uint32_t>(rate * length / 1000),
                       leads) != RecordFileError::None)
    return false;
  // The record is changed only after both reads have worked, so a failure leaves its earlier page
  // data in place.
  SetPageWindows(record, leads);
  return true;
}

void SetPageWindows(CECGInfo& record, LeadSamples& leads) {
  record.m_windows.assign(kLeadCount, {});
  record.m_leadSpan.assign(kLeadCount, 0);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    record.m_windows[lead] = std::move(leads[lead]);
    int high = -30000;
    int low = 30000;
    for (const int16_t value : record.m_windows[lead]) {
      high = std::max<int>(high, value);
      low = std::min<int>(low, value);
    }
    record.m_leadSpan[lead] = static_cast<int16_t>(high - low);
  }
}

void PreparePageData(const std::filesystem::path& recordFile, const ReviewScroll& scroll, int format, int speed,
                     CECGInfo& record) {
  if (scroll.maximum == 0 || format > 12) return;
  if (format >= 0 && format <= 9) {
    PreparePageWindow(recordFile, scroll, format, speed, record);
    return;
  }
  if (format != 11 && format != 12) return;
  RecordFileContents contents;
  if (ReadRecordFile(recordFile, contents) != RecordFileError::None) return;
  if (contents.header.version != kRecordVersion70) return;
  record.m_templates.assign(contents.templates.begin(), contents.templates.end());
  // A block the file lacks leaves the record's present values as they are.
  if (contents.hasRecordMarks) record.m_marks = contents.recordMarks;
  if (contents.hasLeadMarks) record.m_leadMarks = contents.leadMarks;
  if (contents.hasMeasures) record.m_measures = contents.measures;
}

bool IsCurrentFormatRecord(const std::filesystem::path& recordFile) {
  RecordFileContents contents;
  return ReadRecordFile(recordFile, contents) == RecordFileError::None && contents.header.version == kRecordVersion70;
}

bool PreparePageLeads(CECGInfo& record, const LeadSetInfo& leadSet) {
  bool anyShown = false;
  // Resizing keeps samples already read, and gives the template formats, which read none, one
  // window per lead.
  record.m_windows.resize(kLeadCount);
  record.m_leadNames.resize(kLeadCount);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    if (leadSet.shown[lead] == 0) record.m_windows[lead].clear();
    else anyShown = true;
    record.m_leadNames[lead] = QString::fromStdString(LeadName(leadSet, lead));
  }
  return anyShown;
}
