#include "app/review/LeadLayouts.h"

#include "app/settings/PrintSettings.h"
#include "app/storage/recordfile/LeadSet.h"

#include <algorithm>

namespace {

bool Shown(int lead) { return lead >= 0 && lead < kLeadCount && CurrentLeadSet.shown[lead] != 0; }

std::vector<int> Range(int first, int last) {
  std::vector<int> leads;
  for (int lead = first; lead <= last; ++lead) leads.push_back(lead);
  return leads;
}

}  // namespace

std::vector<LeadBox> BuildLeadBoxes(int displayMode, const QRect& area) {
  std::vector<LeadBox> boxes;
  const int left = area.left(), top = area.top();
  const int right = left + area.width(), bottom = top + area.height();
  const int W = area.width(), H = area.height();

  auto addBox = [&boxes](int boxLeft, int boxTop, int boxRight, int boxBottom, int lead, int inMatrix) {
    LeadBox box{};
    box.left = boxLeft;
    box.top = boxTop;
    box.right = boxRight;
    box.bottom = boxBottom;
    box.traceX = boxLeft;
    box.traceY = boxTop + (boxBottom - boxTop) / 2;
    box.lead = lead;
    box.inMatrix = inMatrix;
    box.newSegment = 1;
    boxes.push_back(box);
  };
  // One column of the shown leads among those listed, sharing the height.
  auto addColumn = [&](int columnLeft, int columnRight, int height, const std::vector<int>& leads) {
    std::vector<int> shown;
    for (int lead : leads)
      if (Shown(lead)) shown.push_back(lead);
    if (shown.empty()) return;
    const int rowHeight = height / static_cast<int>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      const int rowTop = top + static_cast<int>(i) * rowHeight;
      addBox(columnLeft, rowTop, columnRight, rowTop + rowHeight, shown[i], 1);
    }
  };
  int32_t printLead = 1;

  switch (displayMode) {
    case 1:
    case 2: {
      const int height = displayMode == 1 ? H : (6 * H) / 7;
      addColumn(left, left + W / 2, height, Range(0, 5));
      addColumn(right - W / 2, right, height, Range(6, 11));
      if (displayMode == 2) {
        GetPrintLeadSetting(printLead);
        if (Shown(printLead)) addBox(left, top + 6 * (H / 7), right, top + 7 * (H / 7), printLead, 0);
      }
      break;
    }
    case 3:
    case 4: {
      const int height = displayMode == 3 ? (3 * H) / 4 : (3 * H) / 6;
      for (int c = 0; c < 4; ++c) addColumn(left + c * (W / 4), left + (c + 1) * (W / 4), height, Range(3 * c, 3 * c + 2));
      if (displayMode == 3) {
        GetPrintLeadSetting(printLead);
        if (Shown(printLead)) addBox(left, top + 3 * (H / 4), right, bottom, printLead, 0);
      } else {
        int32_t first = 1, second = 6, third = 10;
        GetPrint3LeadsSettings(first, second, third);
        std::vector<int> strips;
        for (int lead : {first, second, third})
          if (Shown(lead)) strips.push_back(lead);
        if (!strips.empty()) {
          const int stripHeight = ((3 * H) / 6) / static_cast<int>(strips.size());
          for (size_t i = 0; i < strips.size(); ++i) {
            const int stripTop = top + (3 * H) / 6 + static_cast<int>(i) * stripHeight;
            addBox(left, stripTop, right, stripTop + stripHeight, strips[i], 0);
          }
        }
      }
      break;
    }
    default: addColumn(left, right, H, Range(0, 11)); break;
  }
  return boxes;
}

int SecondsInWidestBox(const std::vector<LeadBox>& boxes, int areaWidth, int gridStep, int speed) {
  int widest = 0;
  for (const LeadBox& box : boxes) widest = std::max(widest, box.right - box.left);
  if (widest == 0) widest = areaWidth;
  const int pixelsPerTenSeconds = gridStep * speed;
  return pixelsPerTenSeconds > 0 ? (widest * 10) / pixelsPerTenSeconds : 0;
}
