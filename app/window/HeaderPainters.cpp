// The header strip's three boxes (patient and filters, heart rate, record
// time) and the two trace painters. Each box is built in an image of its own
// size and copied in one block, so the live screen does not flicker.
#include "app/window/TavrinDlg.h"

#include "app/window/HeaderColumns.h"

#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/review/EcgPaper.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

int32_t LastDrawnRecordSeconds = -1;

namespace {

// The status strip's own font: the plain sans face of the screen.
QFont StripFont() { return ScreenFont(QStringLiteral("DejaVu Sans"), 12); }

void TextAt(QPainter& painter, int x, int y, const QString& text, bool rightAligned = false) {
  const QRect box = rightAligned ? QRect(x - 300, y, 300, 40) : QRect(x, y, 400, 40);
  painter.drawText(box, (rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, text);
}

// A value written from x up to, not into, the next column at columnEnd; a text
// too long for that room ends in an ellipsis.
void TextBefore(QPainter& painter, int x, int y, int columnEnd, const QString& text) {
  constexpr int gap = 4;
  const int room = std::max(columnEnd - gap - x, 0);
  TextAt(painter, x, y, painter.fontMetrics().elidedText(text, Qt::ElideRight, room));
}

}  // namespace

int CTavrinDlg::SecondsShown() const { return sample.IsIdle() ? reviewSeconds : sample.SecondsRecorded(); }

bool CTavrinDlg::TakeHeartRateChanged() {
  const bool sampleFlag = sample.TakeHeartRateUpdated();
  const bool changed = heartRateChanged_ || sampleFlag;
  heartRateChanged_ = false;
  return changed;
}

void CTavrinDlg::DrawPatientInfoBox(QPainter& target, int x, int y) {
  const int w = m_statusRect.width(), h = m_statusRect.height();
  if (w <= 0 || h <= 0) return;
  QImage box(w, h, QImage::Format_RGB32);
  box.fill(ToQColor(m_backColor));
  QPainter painter(&box);
  painter.setFont(StripFont());
  painter.setPen(ToQColor(m_textColor));
  const QString colon = QStringLiteral(": ");
  const HeaderColumns at = HeaderColumnsFor(w);
  const int y1 = (h - 30) / 3, y2 = 15 + 2 * ((h - 30) / 3);
  TextAt(painter, 0, y1, LoadString(61459) + colon);
  TextBefore(painter, at.idValueLeft, y1, at.ageLeft, record.m_patientId);
  TextAt(painter, 0, y2, LoadString(104) + colon);
  TextBefore(painter, at.idValueLeft, y2, at.ageLeft, record.m_patientName);
  TextAt(painter, at.ageLeft, y1, LoadString(105) + colon);
  TextBefore(painter, at.ageValueLeft, y1, at.speedLeft, record.m_age);
  TextAt(painter, at.ageLeft, y2, LoadString(106) + colon);
  TextBefore(painter, at.ageValueLeft, y2, at.speedLeft, record.m_gender);
  TextAt(painter, at.speedLeft, y1, LoadString(107) + colon);
  TextAt(painter, at.speedValueRight, y1, gainSpeed.GetSpeedLabel(), true);
  TextAt(painter, at.speedLeft, y2, LoadString(108) + colon);
  TextAt(painter, at.speedValueRight, y2, gainSpeed.GetGainLabel(), true);
  std::string highPass, lowPass, mains;
  sample.GetFilterLabels(highPass, lowPass, mains, true);
  TextAt(painter, at.filterLeft, 0, LoadString(61537) + colon);
  TextAt(painter, at.filterValueRight, 0, QString::fromStdString(mains), true);
  TextAt(painter, at.filterLeft, h / 3, LoadString(61538) + colon);
  TextAt(painter, at.filterValueRight, h / 3, QString::fromStdString(highPass), true);
  TextAt(painter, at.filterLeft, h / 3 + h / 3, LoadString(61539) + colon);
  TextAt(painter, at.filterValueRight, h / 3 + h / 3, QString::fromStdString(lowPass), true);
  painter.end();
  target.drawImage(x, y, box);
}

void CTavrinDlg::DrawHeartRateBox(QPainter& target, int x, int y) {
  if (!TakeHeartRateChanged() && !sample.IsIdle()) return;
  const int h = m_statusRect.height();
  QImage box(120, h, QImage::Format_RGB32);
  box.fill(ToQColor(m_backColor));
  QPainter painter(&box);
  const int rate = CurrentHeartRate.load();
  const QString value = rate > 0 ? QString::number(rate) : QStringLiteral("---");
  const int baseline = h - (h - 40) / 4;
  painter.setFont(m_hrFont);
  painter.setPen(QColor(0, 255, 0));
  const QFontMetrics hrMetrics(m_hrFont);
  int right = 70;
  for (qsizetype i = value.size() - 1; i >= 0; --i, right -= 20) {
    const QString character(value[i]);
    painter.drawText(right - hrMetrics.horizontalAdvance(character), baseline - hrMetrics.descent(), character);
  }
  painter.setFont(m_unitFont);
  painter.drawText(70, baseline - QFontMetrics(m_unitFont).descent(), QStringLiteral("bpm"));
  painter.end();
  target.drawImage(x + HeaderColumnsFor(m_statusRect.width()).heartRateLeft, y, box);
}

void CTavrinDlg::DrawRecordTimeBox(QPainter& target, int x, int y) {
  const int seconds = SecondsShown();
  if (seconds == LastDrawnRecordSeconds && !sample.IsIdle()) return;
  const int h = m_statusRect.height();
  const int left = HeaderColumnsFor(m_statusRect.width()).recordTimeLeft;
  // The box ends with the strip, so it never paints over what lies beside it.
  const int width = std::clamp(m_statusRect.width() - left, 0, 175);
  if (width == 0 || h <= 0) return;
  QImage box(width, h, QImage::Format_RGB32);
  box.fill(ToQColor(m_backColor));
  QPainter painter(&box);
  painter.setFont(StripFont());
  painter.setPen(ToQColor(m_textColor));
  const int top = (h - 15) / 2;
  TextAt(painter, 0, top, LoadString(109));
  // The unit follows the four digits.
  TextAt(painter, 80 + 4 * 13 + 4, top, LoadString(110));
  if (seconds < 9999 && !m_digits.isNull()) {
    int rest = std::max(seconds, 0);
    const int digits[4] = {rest / 1000, rest / 100 % 10, rest / 10 % 10, rest % 10};
    for (int i = 0; i < 4; ++i) painter.drawImage(QPoint(80 + 13 * i, top), m_digits, QRect(digits[i] * 13, 0, 13, 20));
  }
  painter.end();
  target.drawImage(x + left, y, box);
  LastDrawnRecordSeconds = seconds;
}

void CTavrinDlg::DrawTraceSegment(QPainter& target, QPoint from, QPoint to) {
  DrawShadedSegment(target, from, to, m_colorScheme, ToQColor(m_waveColor).rgb(), m_waveRect.height());
}

void CTavrinDlg::DrawMarkerBar(QPainter& target, QPoint from, QPoint to) {
  DrawMarkerStrip(target, from, to, ToQColor(m_waveColor).rgb(), m_waveRect.height());
}
