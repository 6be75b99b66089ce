// The twelve page layouts: rows of traces, each lead with its 1 mV pulse.
#include "app/print/ECGPrint.h"

#include "app/print/ReportText.h"
#include "app/storage/ShownMeasures.h"

namespace {

constexpr int kHeaderBand = 250;        // portrait: header above the traces
constexpr int kPortraitFooter = 650;     // portrait: measurement box below the traces
constexpr int kTemplateFooter = 1550;    // portrait template page: box and table
constexpr int kLandscapeLeft = 50;       // landscape: dates band
constexpr int kLandscapeTemplateLeft = 950;
constexpr int kLandscapeHeader = 250;
constexpr int kPulseOffset = 40;         // a trace starts 4 mm after its pulse; the pulse stands 4 mm low
// Twelve rows are too low for a name over a pulse 4 mm low: it stands 6 mm low.
constexpr int kTwelveRowPulseDrop = 60;

// Rows of equal height over [first, first + extent).
struct Rows {
  int first;
  int extent;
  int count;
  int Height() const { return extent / count; }
  int HeightUv() const { return (extent * 100 / 10) / count; }
};

}  // namespace

int CECGPrint::ShownLeadCount() const {
  int shown = 0;
  for (const auto& window : m_pRecord->m_windows)
    if (!window.empty()) ++shown;
  return shown;
}

bool CECGPrint::BeginLayout(bool templates, const QString& caption, Orientation orientation) {
  if (PreparePage(templates) == 0) return false;
  if (!templates && ShownLeadCount() == 0) return false;
  m_layoutCaption = caption;
  if (orientation == Orientation::Portrait) DrawHeader(templates);
  else DrawHeaderLandscape(templates);
  m_pDC->save();
  QPen pen(Qt::black);
  pen.setWidth(2);
  m_pDC->setPen(pen);
  m_pDC->setBrush(Qt::NoBrush);
  return true;
}

void CECGPrint::EndLayout() {
  DrawTraces();
  m_pDC->restore();
  m_divisor = 10;
}

// Portrait rows: baselines from the top down; cells of a row split the width.
void CECGPrint::PortraitMatrix(int rows, int columns, int rowCount, int firstRow, int bottom, bool templates) {
  const PageRect& page = m_pInfo->drawingRect;
  const bool beatsShown = ShownMeasuresOf(*m_pRecord).analysed;
  const Rows geometry{page.top + kHeaderBand, bottom - (page.top + kHeaderBand), rowCount};
  const int width = page.right - page.left;
  for (int r = 0; r < rows; ++r) {
    const int baseline = geometry.first + geometry.Height() / 2 + (firstRow + r) * geometry.Height();
    for (int c = 0; c < columns; ++c) {
      const int16_t lead = static_cast<int16_t>(columns == 2 ? r + 6 * c : (columns == 6 ? 6 * r + c : r + 3 * c));
      const int cellStart = page.left + (c * width) / columns;
      const int cellEnd = page.left + ((c + 1) * width) / columns;
      SetLeadScale(lead, geometry.HeightUv());
      DrawCalibration(cellStart, baseline + kPulseOffset, lead);
      int pos = 0;
      const WaveMarks* marks =
          templates && lead >= 0 && lead < kLeadCount ? &m_pRecord->m_leadMarks[lead] : nullptr;
      if (templates && (marks == nullptr || !beatsShown)) continue;
      DrawLeadStrip(lead, cellStart + kPulseOffset, cellEnd, baseline, &pos, 0, marks);
    }
  }
}

void CECGPrint::LandscapeMatrix(int rows, int columns, int rowCount, int firstRow, bool templates) {
  const PageRect& page = m_pInfo->drawingRect;
  const bool beatsShown = ShownMeasuresOf(*m_pRecord).analysed;
  const int left = page.left + (templates ? kLandscapeTemplateLeft : kLandscapeLeft);
  const Rows geometry{left, page.right - kLandscapeHeader - left, rowCount};
  const int length = page.bottom - page.top;
  for (int r = 0; r < rows; ++r) {
    const int baseline = page.right - kLandscapeHeader - geometry.Height() / 2 - (firstRow + r) * geometry.Height();
    for (int c = 0; c < columns; ++c) {
      const int16_t lead = static_cast<int16_t>(columns == 2 ? r + 6 * c : (columns == 6 ? 6 * r + c : r + 3 * c));
      const int cellStart = templates ? page.top + c * (length / 6) : page.top + (c * length) / columns;
      const int cellEnd = templates ? page.top + (c + 1) * (length / 6) : page.top + ((c + 1) * length) / columns;
      SetLeadScale(lead, geometry.HeightUv());
      DrawCalibrationLandscape(baseline - kPulseOffset, cellStart, lead);
      int pos = 0;
      const WaveMarks* marks =
          templates && lead >= 0 && lead < kLeadCount ? &m_pRecord->m_leadMarks[lead] : nullptr;
      if (templates && (marks == nullptr || !beatsShown)) continue;
      DrawLeadStripLandscape(lead, cellStart + kPulseOffset, cellEnd, baseline, &pos, 0, marks);
    }
  }
}

// One lead continued over rows [firstRow, rows): the pulse on the first of them only.
void CECGPrint::PortraitContinuous(int16_t lead, int firstRow, int rowCount, int rows) {
  const PageRect& page = m_pInfo->drawingRect;
  const Rows geometry{page.top + kHeaderBand, page.bottom - kPortraitFooter - (page.top + kHeaderBand), rowCount};
  int pos = 0;
  for (int r = firstRow; r < rows; ++r) {
    const int baseline = geometry.first + geometry.Height() / 2 + r * geometry.Height();
    SetLeadScale(lead, geometry.HeightUv());
    if (r == firstRow) {
      DrawCalibration(page.left, baseline + kPulseOffset, lead);
      DrawLeadStrip(lead, page.left + kPulseOffset, page.right, baseline, &pos, 0, nullptr);
    } else {
      DrawLeadStrip(lead, page.left, page.right, baseline, &pos, pos, nullptr);
    }
  }
}

void CECGPrint::LandscapeContinuous(int16_t lead, int firstRow, int rowCount, int rows) {
  const PageRect& page = m_pInfo->drawingRect;
  const int left = page.left + kLandscapeLeft;
  const Rows geometry{left, page.right - kLandscapeHeader - left, rowCount};
  int pos = 0;
  for (int r = firstRow; r < rows; ++r) {
    const int baseline = page.right - kLandscapeHeader - geometry.Height() / 2 - r * geometry.Height();
    SetLeadScale(lead, geometry.HeightUv());
    if (r == firstRow) {
      DrawCalibrationLandscape(baseline - kPulseOffset, page.top, lead);
      DrawLeadStripLandscape(lead, page.top + kPulseOffset, page.bottom, baseline, &pos, 0, nullptr);
    } else {
      DrawLeadStripLandscape(lead, page.top, page.bottom, baseline, &pos, pos, nullptr);
    }
  }
}

void CECGPrint::PrintPortrait12x1() {
  if (!BeginLayout(false, report_text::kCaption12x1, Orientation::Portrait)) return;
  const PageRect& page = m_pInfo->drawingRect;
  const Rows geometry{page.top + kHeaderBand, page.bottom - kPortraitFooter - (page.top + kHeaderBand),
                      ShownLeadCount()};
  int row = 0;
  for (int16_t lead = 0; lead < static_cast<int16_t>(m_pRecord->m_windows.size()); ++lead) {
    if (m_pRecord->m_windows[lead].empty()) continue;
    const int baseline = geometry.first + geometry.Height() / 2 + row * geometry.Height();
    SetLeadScale(lead, geometry.HeightUv());
    DrawCalibration(page.left, baseline + kTwelveRowPulseDrop, lead);
    int pos = 0;
    DrawLeadStrip(lead, page.left + kPulseOffset, page.right, baseline, &pos, 0, nullptr);
    ++row;
  }
  EndLayout();
}

void CECGPrint::PrintLandscape12x1() {
  if (!BeginLayout(false, report_text::kCaption12x1, Orientation::Landscape)) return;
  const PageRect& page = m_pInfo->drawingRect;
  const int left = page.left + kLandscapeLeft;
  const Rows geometry{left, page.right - kLandscapeHeader - left, ShownLeadCount()};
  int row = 0;
  for (int16_t lead = 0; lead < static_cast<int16_t>(m_pRecord->m_windows.size()); ++lead) {
    if (m_pRecord->m_windows[lead].empty()) continue;
    const int baseline = page.right - kLandscapeHeader - geometry.Height() / 2 - row * geometry.Height();
    SetLeadScale(lead, geometry.HeightUv());
    DrawCalibrationLandscape(baseline - kTwelveRowPulseDrop, page.top, lead);
    int pos = 0;
    DrawLeadStripLandscape(lead, page.top + kPulseOffset, page.bottom, baseline, &pos, 0, nullptr);
    ++row;
  }
  EndLayout();
}

void CECGPrint::PrintPortraitRhythm(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaptionRhythm, Orientation::Portrait)) return;
  PortraitContinuous(lead, 0, 6, 6);
  EndLayout();
}

void CECGPrint::PrintLandscapeRhythm(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaptionRhythm, Orientation::Landscape)) return;
  LandscapeContinuous(lead, 0, 6, 6);
  EndLayout();
}

void CECGPrint::PrintPortrait3x4Plus1(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaption3x4Plus1, Orientation::Portrait)) return;
  const PageRect& page = m_pInfo->drawingRect;
  PortraitMatrix(3, 4, 6, 0, page.bottom - kPortraitFooter, false);
  PortraitContinuous(lead, 3, 6, 6);
  EndLayout();
}

void CECGPrint::PrintLandscape3x4Plus1(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaption3x4Plus1, Orientation::Landscape)) return;
  LandscapeMatrix(3, 4, 6, 0, false);
  LandscapeContinuous(lead, 3, 6, 6);
  EndLayout();
}

void CECGPrint::PrintPortrait3x4Plus3(int16_t lead1, int16_t lead2, int16_t lead3) {
  if (!BeginLayout(false, report_text::kCaption3x4Plus3, Orientation::Portrait)) return;
  const PageRect& page = m_pInfo->drawingRect;
  PortraitMatrix(3, 4, 6, 0, page.bottom - kPortraitFooter, false);
  const Rows geometry{page.top + kHeaderBand, page.bottom - kPortraitFooter - (page.top + kHeaderBand), 6};
  const int rowThreeTop = geometry.first + 3 * geometry.Height();
  Text(m_fontNormal, false, page.left + 10, rowThreeTop, TextAnchor::LeftBottom, report_text::kHalfSpeed);
  const int16_t leads[] = {lead1, lead2, lead3};
  for (int k = 0; k < 3; ++k) {
    const int baseline = geometry.first + geometry.Height() / 2 + (3 + k) * geometry.Height();
    SetLeadScale(leads[k], geometry.HeightUv());
    DrawCalibration(page.left, baseline + kPulseOffset, leads[k]);
    int pos = 0;
    DrawHalfSpeedStrip(leads[k], page.left + kPulseOffset, page.right, baseline, &pos, 0);
  }
  EndLayout();
}

void CECGPrint::PrintLandscape3x4Plus3(int16_t lead1, int16_t lead2, int16_t lead3) {
  if (!BeginLayout(false, report_text::kCaption3x4Plus3, Orientation::Landscape)) return;
  const PageRect& page = m_pInfo->drawingRect;
  LandscapeMatrix(3, 4, 6, 0, false);
  const int left = page.left + kLandscapeLeft;
  const Rows geometry{left, page.right - kLandscapeHeader - left, 6};
  const int16_t leads[] = {lead1, lead2, lead3};
  for (int k = 0; k < 3; ++k) {
    const int baseline = page.right - kLandscapeHeader - geometry.Height() / 2 - (3 + k) * geometry.Height();
    SetLeadScale(leads[k], geometry.HeightUv());
    DrawCalibrationLandscape(baseline - kPulseOffset, page.top, leads[k]);
    int pos = 0;
    DrawLeadStripLandscape(leads[k], page.top + kPulseOffset, page.bottom, baseline, &pos, 0, nullptr);
  }
  EndLayout();
}

void CECGPrint::PrintPortrait6x2Plus1(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaption6x2Plus1, Orientation::Portrait)) return;
  const PageRect& page = m_pInfo->drawingRect;
  PortraitMatrix(6, 2, 7, 0, page.bottom - kPortraitFooter, false);
  const Rows geometry{page.top + kHeaderBand, page.bottom - kPortraitFooter - (page.top + kHeaderBand), 7};
  const int baseline = geometry.first + geometry.Height() / 2 + 6 * geometry.Height();
  SetLeadScale(lead, geometry.HeightUv());
  DrawCalibration(page.left, baseline + kPulseOffset, lead);
  Text(m_fontNormal, false, page.left + 10, baseline - geometry.Height() / 2, TextAnchor::LeftBottom,
       report_text::kHalfSpeed);
  int pos = 0;
  DrawHalfSpeedStrip(lead, page.left + kPulseOffset, page.right, baseline, &pos, 0);
  EndLayout();
}

void CECGPrint::PrintLandscape6x2Plus1(int16_t lead) {
  if (!BeginLayout(false, report_text::kCaption6x2Plus1, Orientation::Landscape)) return;
  const PageRect& page = m_pInfo->drawingRect;
  LandscapeMatrix(6, 2, 7, 0, false);
  const int left = page.left + kLandscapeLeft;
  const Rows geometry{left, page.right - kLandscapeHeader - left, 7};
  const int baseline = page.right - kLandscapeHeader - geometry.Height() / 2 - 6 * geometry.Height();
  SetLeadScale(lead, geometry.HeightUv());
  DrawCalibrationLandscape(baseline - kPulseOffset, page.top, lead);
  int pos = 0;
  DrawLeadStripLandscape(lead, page.top + kPulseOffset, page.bottom, baseline, &pos, 0, nullptr);
  EndLayout();
}

void CECGPrint::PrintPortraitTemplates() {
  if (!BeginLayout(true, report_text::kCaptionTemplates3x4, Orientation::Portrait)) return;
  PortraitMatrix(3, 4, 3, 0, m_pInfo->drawingRect.bottom - kTemplateFooter, true);
  EndLayout();
}

void CECGPrint::PrintLandscapeTemplates() {
  if (!BeginLayout(true, report_text::kCaptionTemplates6x2, Orientation::Landscape)) return;
  LandscapeMatrix(2, 6, 2, 0, true);
  EndLayout();
}
