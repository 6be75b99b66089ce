#pragma once
// The five lead layouts of ECG paper on screen (12x1, 6x2, 6x2+1, 3x4+1,
// 3x4+3): one box per shown lead of CurrentLeadSet, matrix or column boxes
// first, then the rhythm strips named by the print settings. The main window
// and the stored-record views lay their leads out alike.

#include <QRect>

#include <cstdint>
#include <vector>

// One drawn lead: the box in client coordinates and the trace's state.
struct LeadBox {
  int32_t left, top, right, bottom;
  int32_t traceX, traceY;  // the trace's last point
  int32_t lead;            // 0-11, an index into CurrentLeadSet
  int32_t inMatrix;        // 1 matrix or column box, 0 rhythm strip
  int32_t rising;          // 1 while the trace last moved up
  int32_t newSegment;      // 1: the next point starts a new line
  int32_t lastValue;       // low 16 bits: the last sample value drawn
};

// The boxes of the layout over area (left + width is one past the last
// column). Any mode outside 0..4 lays out 12x1. Reads "Print Lead" and the
// "Print 3 Leads" settings for the rhythm strips.
std::vector<LeadBox> BuildLeadBoxes(int displayMode, const QRect& area);

// The whole seconds the widest of the boxes shows at gridStep pixels per mm
// and speed in tenths of mm/s: every box starts at the same instant, so that
// is what one screen shows. areaWidth stands in when there are no boxes.
int SecondsInWidestBox(const std::vector<LeadBox>& boxes, int areaWidth, int gridStep, int speed);
