#pragma once
// The review load of a record file: what its header and result blocks put
// into the record on screen and the program's lead set, and how the review
// scroll bar moves.

#include "app/storage/ECGInfo.h"
#include "app/storage/recordfile/RecordFile.h"

#include <filesystem>

// What the sample object takes from the file (rate, seconds, history, filter
// codes, whether it is of the current version).
struct ReviewedRecord {
  bool loaded = false;       // a record of a readable version
  int seconds = 0;           // 0 when nothing was loaded
  RecordFileContents contents;
};

// Reads the header and blocks. A readable record copies its lead set into
// CurrentLeadSet and its marks, templates and measure blocks (those its
// version has) into record; blocks the version lacks leave record as it was.
ReviewedRecord LoadReviewRecord(const std::filesystem::path& file, CECGInfo& record);

// Scroll-bar codes as the window passes them.
enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, Left, Right, Other };

// The last review position (whole seconds) of a record: the later of where
// its last screen of secondsOnScreen is as full as whole seconds allow and
// the first whole second from which a page of pageMs (the shortest page the
// record can be printed on; 0 where nothing is printed) reaches the record's
// end, so the end of the record is always reachable on the screen and on the
// page; 0 for a record no longer than both.
int ReviewScrollMaximum(int recordSeconds, int secondsOnScreen, int pageMs);

// The position after a scroll request, clamped to [minimum, maximum].
int ScrollTarget(ScrollCode code, int requested, int current, int minimum, int maximum, int page);
