#pragma once
// Page data: the samples a report page shows, read from the record file
// into the record before the page is drawn, and each lead's span over them.
// The window starts at the second the review scroll bar shows and is pulled
// back when it would run past the record's end.

#include "app/storage/ECGInfo.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"

#include <filesystem>

// The review scroll bar, in seconds; maximum 0 means no record is loaded.
struct ReviewScroll {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
};

// Milliseconds a page of the format shows at the speed (tenths of mm/s;
// other speeds count as 25 mm/s); 0 for formats without a time window.
int PageWindowMs(int format, int speed);
// The shortest of those windows at the speed: the least a printed page shows.
int ShortestPageWindowMs(int speed);

// Formats 0-9: reads the page window into record.m_windows and sets
// record.m_leadSpan. False when no record is loaded or the file cannot be read.
bool PreparePageWindow(const std::filesystem::path& recordFile, const ReviewScroll& scroll, int format,
                       int speed, CECGInfo& record);

// Takes the leads' samples as the page windows and sets each lead's span.
void SetPageWindows(CECGInfo& record, LeadSamples& leads);

// Before a second (template) page: formats 0-9 as above, 11 and 12 reload
// the template beats, marks and measure blocks of a current-version file;
// nothing when no record is loaded or for other formats.
void PreparePageData(const std::filesystem::path& recordFile, const ReviewScroll& scroll, int format, int speed,
                     CECGInfo& record);

// Whether the record file is of the current version, which carries template beats.
bool IsCurrentFormatRecord(const std::filesystem::path& recordFile);

// Empties the page samples of every hidden lead and copies the lead names of
// the set into the record; true when at least one lead is shown.
bool PreparePageLeads(CECGInfo& record, const LeadSetInfo& leadSet);
