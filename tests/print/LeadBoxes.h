#pragma once
// Where each lead of a report layout lies on the page, worked out from the
// layout rules alone (not from the renderer), and probes that tell whether a
// box carries its own lead: a box's trace must move when its lead's samples
// move, and stay put when another lead's do.

#include "app/print/ECGPrint.h"
#include "app/storage/ECGInfo.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct LeadBox {
  int lead = 0;
  QPoint pulse;        // the pulse's start: (cell start, baseline), or (baseline, cell start) in landscape
  QRect trace;         // the whole row height over the span the trace runs along
  bool landscape = false;
};

struct LayoutLeads {
  std::array<bool, kLeadCount> shown{};  // leads with samples
  int rhythm = 1;                        // the one-lead strip of formats 1, 2, 4, 6, 7, 9
  std::array<int, 3> three{1, 6, 10};    // the three strips of formats 3 and 8
  // How far a trace runs, at 500 samples a second: a window at 25 mm/s two
  // samples per 0.1 mm (the 12.5 mm/s strips four), a template beat at 50 mm/s one.
  int windowSamples = 5000;
  int templateSamples = 100000;
};

// The boxes of print format 0-9, 11 or 12 on the drawing rectangle, each as
// long as its trace runs. A lead continued over several rows has one box: its
// first row.
inline std::vector<LeadBox> LayoutLeadBoxes(int format, const PageRect& area, const LayoutLeads& leads) {
  std::vector<LeadBox> boxes;
  const bool landscape = (format >= 5 && format <= 9) || format == 12;
  const bool templates = format == 11 || format == 12;
  const int kind = templates ? -1 : format % 5;  // 0 12x1, 1 rhythm, 2 3x4+1, 3 3x4+3, 4 6x2+1
  int shownCount = 0;
  for (const bool s : leads.shown) shownCount += s ? 1 : 0;
  int rows = 6;
  if (kind == 0) rows = shownCount;
  if (kind == 4) rows = 7;
  if (format == 11) rows = 3;
  if (format == 12) rows = 2;
  // Rows run across the page in portrait, down the page's width in landscape.
  const int first = landscape ? area.left + (templates ? 950 : 50) : area.top + 250;
  const int last = landscape ? area.right - 250 : area.bottom - (templates ? 1550 : 650);
  const int rowSize = (last - first) / rows;
  const int along0 = landscape ? area.top : area.left;
  const int alongLength = landscape ? area.bottom - area.top : area.right - area.left;
  const auto baselineOf = [&](int row) {
    return landscape ? area.right - 250 - rowSize / 2 - row * rowSize : first + rowSize / 2 + row * rowSize;
  };
  const auto add = [&](int lead, int row, int column, int columns, bool halfSpeed = false) {
    const int start = format == 12 ? along0 + column * (alongLength / 6) : along0 + (column * alongLength) / columns;
    const int cellEnd = format == 12 ? along0 + (column + 1) * (alongLength / 6) : along0 + ((column + 1) * alongLength) / columns;
    const int length = templates ? leads.templateSamples : leads.windowSamples / (halfSpeed ? 4 : 2);
    const int end = std::min(cellEnd, start + 40 + length);
    const int baseline = baselineOf(row);
    LeadBox box;
    box.lead = lead;
    box.landscape = landscape;
    if (landscape) {
      box.pulse = QPoint(baseline, start);
      box.trace = QRect(QPoint(baseline - rowSize / 2, start + 40), QPoint(baseline + rowSize / 2 - 1, end - 1));
    } else {
      box.pulse = QPoint(start, baseline);
      box.trace = QRect(QPoint(start + 40, baseline - rowSize / 2), QPoint(end - 1, baseline + rowSize / 2 - 1));
    }
    boxes.push_back(box);
  };
  if (kind == 0) {
    int row = 0;
    for (int lead = 0; lead < kLeadCount; ++lead)
      if (leads.shown[lead]) add(lead, row++, 0, 1);
  } else if (kind == 1) {
    add(leads.rhythm, 0, 0, 1);
  } else if (kind == 2 || kind == 3 || format == 11) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) add(r + 3 * c, r, c, 4);
    if (kind == 2) add(leads.rhythm, 3, 0, 1);
    if (kind == 3)
      for (int k = 0; k < 3; ++k) add(leads.three[k], 3 + k, 0, 1, format == 3);
  } else if (kind == 4) {
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 2; ++c) add(r + 6 * c, r, c, 2);
    add(leads.rhythm, 6, 0, 1, format == 4);
  } else if (format == 12) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c) add(6 * r + c, r, c, 6);
  }
  return boxes;
}

// The share of the positions along a box's trace at which `touched` holds for
// some pixel across the row.
inline double ShareAlong(const LeadBox& box, const std::function<bool(int x, int y)>& touched) {
  const QRect& r = box.trace;
  const int length = box.landscape ? r.height() : r.width();
  int hit = 0;
  for (int t = 0; t < length; ++t) {
    for (int u = 0; u < (box.landscape ? r.width() : r.height()); ++u) {
      const int x = box.landscape ? r.left() + u : r.left() + t;
      const int y = box.landscape ? r.top() + t : r.top() + u;
      if (touched(x, y)) {
        ++hit;
        break;
      }
    }
  }
  return length > 0 ? static_cast<double>(hit) / length : 0.0;
}

inline double InkShare(const QImage& page, const LeadBox& box) {
  return ShareAlong(box, [&](int x, int y) { return qGray(page.pixel(x, y)) < 90; });
}

inline double ChangedShare(const QImage& before, const QImage& after, const LeadBox& box) {
  return ShareAlong(box, [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); });
}

// A copy of the record with one lead's samples raised by 0.4 mV, so every
// point of that lead's traces moves and nothing else does.
inline CECGInfo WithLeadRaised(const CECGInfo& record, int lead, bool templates) {
  CECGInfo raised = record;
  auto& samples = templates ? raised.m_templates[lead] : raised.m_windows[lead];
  for (int16_t& value : samples) value = static_cast<int16_t>(value + 400);
  return raised;
}

// Each box's trace moves when its own lead's samples move (over most of its
// length), and hardly when another lead's do (a tall wave of a neighbouring
// row may reach into it). Leads without samples are not moved.
inline void ExpectBoxesFollowTheirLeads(const std::function<QImage(const CECGInfo&)>& render, const CECGInfo& record,
                                        const std::vector<LeadBox>& boxes, bool templates, const std::string& what,
                                        double ownShare = 0.9, double otherShare = 0.2) {
  const QImage before = render(record);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    const auto& samples = templates ? record.m_templates[lead] : record.m_windows[lead];
    if (samples.empty()) continue;
    const QImage after = render(WithLeadRaised(record, lead, templates));
    for (const LeadBox& box : boxes) {
      const double changed = ChangedShare(before, after, box);
      if (box.lead == lead)
        EXPECT_GE(changed, ownShare) << what << ": the box of lead " << box.lead << " at (" << box.pulse.x() << ", "
                                     << box.pulse.y() << ") does not follow its lead";
      else
        EXPECT_LE(changed, otherShare) << what << ": the box of lead " << box.lead << " at (" << box.pulse.x() << ", "
                                       << box.pulse.y() << ") follows lead " << lead;
    }
  }
}
