// The wave area's geometry and the lead boxes of the five layouts.

#include "app/window/TavrinDlg.h"

#include "app/measure/RectEdges.h"
#include "app/review/LeadLayouts.h"
#include "app/settings/DisplaySettings.h"
#include "app/storage/recordfile/LeadSet.h"

namespace {

QRect FromEdges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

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
  m_leadBoxes = BuildLeadBoxes(displayMode, m_waveRect);
  sweepX.fill(0);
  const int W = waveRight - waveLeft;
  switch (displayMode) {
    case 1:
    case 2:
      sweepX[0] = waveLeft + s;
      sweepX[3] = waveRight - W / 2 + s;
      if (displayMode == 2) sweepX[4] = waveLeft + s;
      break;
    case 3:
    case 4:
      for (int c = 0; c < 4; ++c) sweepX[c] = waveLeft + c * (W / 4) + s;
      sweepX[4] = waveLeft + s;
      break;
    default: sweepX[0] = waveLeft + s; break;
  }
}
