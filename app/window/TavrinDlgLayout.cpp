// The wave area's geometry and the lead boxes of the five layouts.
#include "app/window/TavrinDlg.h"

#include "app/settings/DisplaySettings.h"
#include "app/settings/PrintSettings.h"
#include "app/storage/recordfile/LeadSet.h"

namespace {

// Right and bottom as the window system counts them: one past the last pixel.
int RightOf(const QRect& rect) { return rect.left() + rect.width(); }
int BottomOf(const QRect& rect) { return rect.top() + rect.height(); }

QRect FromEdges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

bool Shown(int lead) { return lead >= 0 && lead < kLeadCount && CurrentLeadSet.shown[lead] != 0; }

}  // namespace

void CTavrinDlg::LayoutWaveArea() {
  const int s = gridStep;
  const int left = m_clientRect.left(), top = m_clientRect.top();
  const int right = RightOf(m_clientRect), bottom = BottomOf(m_clientRect);

  const int r = (right - left - 10) % (10 * s);
  const int waveLeft = left + r / 2 + 5;
  const int waveRight = right + r / 2 - r - 5 - (panelHidden ? 0 : panelWidth);
  const int h0 = bottom - top - 13 * s;
  const int r2 = (h0 - 10) % (5 * s);
  const int headerTop = top + 5 + r2 / 2;
  const int headerBottom = headerTop + 13 * s;
  const int waveTop = headerBottom;
  const int waveBottom = waveTop + h0 - 10 - r2;
  m_statusRect = FromEdges(waveLeft, headerTop, waveRight, headerBottom);
  m_waveRect = FromEdges(waveLeft, waveTop, waveRight, waveBottom);
  m_resultsRect = FromEdges(right - panelWidth, top, right, bottom);

  GetDisplayModeSetting(displayMode);
  m_leadBoxes.clear();
  sweepX.fill(0);
  const int W = waveRight - waveLeft;
  const int H = waveBottom - waveTop;

  auto addBox = [this](int boxLeft, int boxTop, int boxRight, int boxBottom, int lead, int inMatrix) {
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
    m_leadBoxes.push_back(box);
  };
  // One column of the shown leads among those listed, sharing the height.
  auto addColumn = [&](int columnLeft, int columnRight, int height, const std::vector<int>& leads) {
    std::vector<int> shown;
    for (int lead : leads)
      if (Shown(lead)) shown.push_back(lead);
    if (shown.empty()) return;
    const int rowHeight = height / static_cast<int>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      const int rowTop = waveTop + static_cast<int>(i) * rowHeight;
      addBox(columnLeft, rowTop, columnRight, rowTop + rowHeight, shown[i], 1);
    }
  };
  auto range = [](int first, int last) {
    std::vector<int> leads;
    for (int lead = first; lead <= last; ++lead) leads.push_back(lead);
    return leads;
  };
  int32_t printLead = 1;

  switch (displayMode) {
    case 1:
    case 2: {
      const int height = displayMode == 1 ? H : (6 * H) / 7;
      addColumn(waveLeft, waveLeft + W / 2, height, range(0, 5));
      addColumn(waveRight - W / 2, waveRight, height, range(6, 11));
      sweepX[0] = waveLeft + s;
      sweepX[3] = waveRight - W / 2 + s;
      if (displayMode == 2) {
        sweepX[4] = waveLeft + s;
        GetPrintLeadSetting(printLead);
        if (Shown(printLead)) addBox(waveLeft, waveTop + 6 * (H / 7), waveRight, waveTop + 7 * (H / 7), printLead, 0);
      }
      break;
    }
    case 3:
    case 4: {
      const int height = displayMode == 3 ? (3 * H) / 4 : (3 * H) / 6;
      for (int c = 0; c < 4; ++c) {
        addColumn(waveLeft + c * (W / 4), waveLeft + (c + 1) * (W / 4), height, range(3 * c, 3 * c + 2));
        sweepX[c] = waveLeft + c * (W / 4) + s;
      }
      sweepX[4] = waveLeft + s;
      if (displayMode == 3) {
        GetPrintLeadSetting(printLead);
        if (Shown(printLead)) addBox(waveLeft, waveTop + 3 * (H / 4), waveRight, waveBottom, printLead, 0);
      } else {
        int32_t first = 1, second = 6, third = 10;
        GetPrint3LeadsSettings(first, second, third);
        std::vector<int> strips;
        for (int lead : {first, second, third})
          if (Shown(lead)) strips.push_back(lead);
        if (!strips.empty()) {
          const int stripHeight = ((3 * H) / 6) / static_cast<int>(strips.size());
          for (size_t i = 0; i < strips.size(); ++i) {
            const int stripTop = waveTop + (3 * H) / 6 + static_cast<int>(i) * stripHeight;
            addBox(waveLeft, stripTop, waveRight, stripTop + stripHeight, strips[i], 0);
          }
        }
      }
      break;
    }
    default:
      addColumn(waveLeft, waveRight, H, range(0, 11));
      sweepX[0] = waveLeft + s;
      break;
  }
}
