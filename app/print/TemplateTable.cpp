// The measurement table of the template-beat pages: 24 measurements by 12 leads.
#include "app/print/ECGPrint.h"

#include "app/storage/ShownMeasures.h"

#include <algorithm>

namespace {

constexpr int kTableRows = 24;
// Word of the lead's measure block behind each row; -1 where the row is not a word.
constexpr int kRowWord[kTableRows + 1] = {-1, -1, kMeasurePr, -1, kMeasureQrs, kMeasureQt, kMeasurePDuration,
                                          15, 16, 4, 9, 5, 10, 7, 12, 6, 11, 8, 13, 17, 18, 14, 26, 27, 28};

const QString& RowUnit(int row) {
  // Built once and shared by every page.
  static const QString units[kTableRows + 1] = {
      QString(), QStringLiteral(" "), "ms", "ms", "ms", "ms", "ms", "uV", "uV", "ms", "uV", "ms", "uV",
      "ms", "uV", "ms", "uV", "ms", "uV", "uV", "uV", "uV", "uV", "uV", "uV"};
  return units[row];
}

QPen TablePen() {
  QPen pen(Qt::black);
  pen.setWidth(1);
  return pen;
}

}  // namespace

QString CECGPrint::GetTemplateCell(int row, int lead) const {
  if (row < 1 || row > kTableRows) return QString();
  if (lead == -1) return RowUnit(row);
  // An unanalysed record's beats have no measurements: its cells stay blank.
  if (lead < 0 || lead >= kLeadCount || !ShownMeasuresOf(*m_pRecord).analysed) return QString();
  if (row == 1) return m_leadQrsNames[lead];
  if (row == 3) return FormatMeasure(static_cast<int16_t>(m_pRecord->m_hr != 0 ? 60000 / m_pRecord->m_hr : 0));
  return FormatMeasure(m_pRecord->m_measures[lead].word[kRowWord[row]]);
}

void CECGPrint::DrawTemplateTable(const PageRect& a) {
  const int y0 = a.bottom + 10;
  const int width = a.right - a.left;
  const int c = width / 14;
  const int h = c / 2;
  m_pDC->save();
  for (int r = 0; r <= kTableRows; r += 2)
    m_pDC->fillRect(a.left, y0 + 36 * r + 1, width, 35, r == 0 ? QColor(232, 232, 232) : QColor(240, 240, 240));
  m_pDC->setPen(TablePen());
  for (int k = 0; k <= 13; ++k) Line(a.left + k * c, y0, a.left + k * c, y0 + 900);
  Line(a.right, y0, a.right, y0 + 900);
  for (int r = 0; r <= 25; ++r) Line(a.left, y0 + 36 * r, a.right, y0 + 36 * r);
  m_pDC->restore();
  for (int k = 2; k <= 13; ++k) {
    const int lead = k - 2;
    if (static_cast<size_t>(lead) < m_pRecord->m_leadNames.size())
      Text(m_fontNormal, false, a.left + k * c + h, y0 + 4, TextAnchor::CentreTop, m_pRecord->m_leadNames[lead]);
  }
  for (int r = 1; r <= kTableRows; ++r) {
    const int y = y0 + 4 + 36 * r;
    Text(m_fontNormal, false, a.left + c - 5, y, TextAnchor::RightTop, m_rowLabels[r - 1]);
    Text(m_fontNormal, false, a.left + c + h, y, TextAnchor::CentreTop, GetTemplateCell(r, -1));
    for (int lead = 0; lead < kLeadCount; ++lead)
      Text(m_fontNormal, false, a.left + (lead + 2) * c + h, y, TextAnchor::CentreTop, GetTemplateCell(r, lead));
  }
}

void CECGPrint::DrawTemplateTableLandscape(const PageRect& a) {
  const int x0 = a.left - 900;
  const int xEnd = a.left - 10;
  const int b = (xEnd - x0) / 14;
  const int hb = b / 2;
  const int s = (a.bottom - a.top) / 25;
  int column[26];
  column[0] = a.top;
  for (int i = 0; i < 24; ++i) column[i + 1] = column[i] + s + (i < 4 ? 0 : (i < 20 ? -2 : 8));
  column[25] = a.bottom;
  m_pDC->save();
  for (int k = 1; k <= 13; k += 2) {
    const int start = x0 + 1 + k * b;
    const int width = k == 13 ? xEnd - start : b - 1;
    m_pDC->fillRect(start, a.top, width, a.bottom - a.top, k == 13 ? QColor(232, 232, 232) : QColor(240, 240, 240));
  }
  m_pDC->setPen(TablePen());
  for (int k = 0; k <= 13; ++k) Line(x0 + k * b, a.top, x0 + k * b, a.bottom);
  Line(xEnd, a.top, xEnd, a.bottom);
  for (int i = 0; i <= 25; ++i) Line(x0, column[i], xEnd, column[i]);
  m_pDC->restore();
  for (int k = 0; k < 12; ++k) {
    const int lead = 11 - k;
    if (static_cast<size_t>(lead) < m_pRecord->m_leadNames.size())
      Text(m_fontNormal, true, x0 + k * b + hb, column[0] + s / 2, TextAnchor::CentreTop, m_pRecord->m_leadNames[lead]);
  }
  // The row names run along their rows: a name longer than its row is
  // written smaller rather than over its neighbours.
  double widest = 0;
  for (const QString& label : m_rowLabels) widest = std::max(widest, TextWidth(m_fontNormal, label));
  QFont labelFont = m_fontNormal;
  const int room = s - 8;
  if (widest > room && labelFont.pixelSize() > 0)
    labelFont.setPixelSize(std::max(1, static_cast<int>(labelFont.pixelSize() * room / widest)));
  for (int i = 1; i <= kTableRows; ++i) {
    const int y = column[i] + s / 2;
    Text(labelFont, true, x0 + 13 * b + hb, y + (i >= 20 ? 5 : 0), TextAnchor::CentreTop, m_rowLabels[i - 1]);
    Text(m_fontNormal, true, x0 + 12 * b + hb, y, TextAnchor::CentreTop, GetTemplateCell(i, -1));
    for (int k = 0; k < 12; ++k)
      Text(m_fontNormal, true, x0 + k * b + hb, y, TextAnchor::CentreTop, GetTemplateCell(i, 11 - k));
  }
}
