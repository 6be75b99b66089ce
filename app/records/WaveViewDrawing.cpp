// The drawing steps of a view's redraw: grid, traces, panel, texts, lead names.
#include "app/records/WaveView.h"

#include "app/acquisition/ECGSample.h"
#include "app/review/EcgPaper.h"
#include "app/review/ReportPanel.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/recordfile/LeadSet.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLongText = 2000;  // room for a text aligned to a point

// Text with its top-left, or with its top-right corner, at the point.
void TextLeft(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(QRect(x, y, kLongText, kLongText), Qt::AlignLeft | Qt::AlignTop, text);
}
void TextRight(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(QRect(x - kLongText, y, kLongText, kLongText), Qt::AlignRight | Qt::AlignTop, text);
}
// Text with its bottom-right corner at the point.
void TextRightBottom(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(QRect(x - kLongText, y - kLongText, kLongText, kLongText), Qt::AlignRight | Qt::AlignBottom, text);
}

QString GroupThousands(int64_t value) {
  QString digits = QString::number(value);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

}  // namespace

QString CornellProductText(const CECGInfo& record) {
  if (static_cast<int>(record.m_rAvl * 1000) == 0 && static_cast<int>(record.m_sV3 * 1000) == 0) return QString();
  const float add = record.m_gender == LoadString(61464) ? 0.0F : 0.6F;
  // The sum in single precision (3.1 stays just below 3.1), the product in double.
  const float sum = record.m_rAvl - record.m_sV3 + add;
  const auto product = static_cast<int64_t>(static_cast<double>(sum) * 10.0 * record.m_qrs);
  if (product <= 0) return QString();
  return GroupThousands(product);
}

void CWaveView::DrawGrid(QPainter& painter) {
  painter.fillRect(clientRect, ToQColor(backgroundColour));
  DrawEcgGrid(painter, gridRect, gridStep, thinGridColour, wideGridColour);
}

void CWaveView::DrawTraces(QPainter& painter, const SampleWindow& leads) {
  painter.save();
  painter.setPen(QPen(ToQColor(waveColour), 1));
  painter.setClipRect(gridRect);
  const int s = gridStep, g = gainSpeed.GetGain(), v = gainSpeed.GetSpeed();
  const int64_t n = sampleRate;
  const QRgb wave = ToQColor(waveColour).rgb();
  const double bar = g * 350 * s / 1000.0;
  const int gridRight = gridRect.left() + gridRect.width();
  for (LeadBox& box : boxes) {
    const std::vector<int16_t>& samples = leads[box.lead];
    const int centre = (box.top + box.bottom) / 2;
    QPoint previous(box.left, centre);
    int lastY = centre;
    for (int x = box.left; x < box.right; ++x) {
      const int64_t k = x - box.left;
      const auto first = static_cast<size_t>(k * 10 * n / (s * v));
      const auto end = static_cast<size_t>((k + 1) * 10 * n / (s * v));
      if (end > samples.size()) break;
      // A rate for which a column holds no sample leaves that column empty.
      if (end <= first) continue;
      const int16_t value = PickPeakSample(samples.data() + first, static_cast<int>(end - first), box.rising,
                                           static_cast<int16_t>(box.lastValue));
      if (value == kPaceMarker) {
        if (x != box.left)
          DrawMarkerStrip(painter, QPoint(previous.x(), static_cast<int>(lastY - bar)),
                          QPoint(x, static_cast<int>(lastY + bar)), wave, gridRect.height());
        previous = QPoint(x, lastY);
        continue;
      }
      box.lastValue = value;
      const auto y = static_cast<int16_t>(static_cast<int>(centre - g * static_cast<double>(value) * s / 1000.0));
      if (x != box.left) DrawShadedSegment(painter, previous, QPoint(x, y), colourScheme, wave, gridRect.height());
      if (y < lastY) box.rising = 1;
      else if (y > lastY) box.rising = 0;
      lastY = y;
      previous = QPoint(x, y);
    }
  }
  // The examination time and the labels, inside the grid.
  painter.setPen(ToQColor(textColour));
  painter.setFont(valueFont);
  const QDateTime& time = record.m_examTime;
  const QString stamp = QString::asprintf("%.4d/%.2d/%.2d %.2d:%.2d:%.2d ", time.date().year(), time.date().month(),
                                          time.date().day(), time.time().hour(), time.time().minute(),
                                          time.time().second());
  TextRightBottom(painter, gridRight, gridRect.top() + gridRect.height() - s, stamp);
  TextRightBottom(painter, gridRight, gridRect.top() + 5 * s,
                  filterLabel + QLatin1Char(' ') + gainSpeed.GetSpeedLabel() + QLatin1Char(' ') +
                      gainSpeed.GetGainLabel());
  painter.restore();
}

void CWaveView::DrawLeadLabels(QPainter& painter) {
  painter.save();
  painter.setFont(ScreenFont(QStringLiteral("Times New Roman"), 16));
  painter.setPen(ToQColor(textColour));
  for (const LeadBox& box : boxes)
    TextLeft(painter, box.left, box.top + gridStep, QString::fromStdString(LeadName(CurrentLeadSet, box.lead)));
  painter.restore();
}

void CWaveView::DrawValueRow(std::vector<PanelText>& out, int x1, int x2, int y, int labelId, int unitId,
                             const QString& value) const {
  out.push_back({QPoint(x1, y), false, LoadString(labelId) + QStringLiteral(": ")});
  out.push_back({QPoint(x2, y), true, value + QLatin1Char(' ') + LoadString(unitId)});
}

void CWaveView::DrawValueRow3(std::vector<PanelText>& out, int x1, int x2, int x3, int y, int labelId, int nameId,
                              int unitId, const QString& value) const {
  out.push_back({QPoint(x1, y), false, LoadString(labelId)});
  out.push_back({QPoint(x2, y), true, LoadString(nameId) + QStringLiteral(": ")});
  out.push_back({QPoint(x3, y), true, value + QLatin1Char(' ') + LoadString(unitId)});
}

void CWaveView::DrawInfoPanel(QPainter& painter) {
  painter.save();
  painter.setFont(valueFont);
  painter.setPen(ToQColor(textColour));
  for (const PanelText& text : PanelTexts()) {
    if (text.rightAligned)
      TextRight(painter, text.at.x(), text.at.y(), text.text);
    else
      TextLeft(painter, text.at.x(), text.at.y(), text.text);
  }
  painter.restore();
}

std::vector<CWaveView::PanelText> CWaveView::PanelTexts() const {
  std::vector<PanelText> out;
  const int s = gridStep, h = lineHeight;
  const int u = gridRect.width() / 30;
  const int left = gridRect.left();
  const int line[4] = {4, h + 6, 2 * h + 8, 3 * h + 10};
  const int column2 = left + 8 * u, column3 = left + 14 * u, column4 = left + 22 * u;
  const bool p = record.m_pPresent != 0;
  const bool rv5 = record.m_rv5sv1Valid != 0;
  auto number = [](int value) { return QString::number(value); };
  auto text = [&out](int x, int y, const QString& value) { out.push_back({QPoint(x, y), false, value}); };

  // Column 1: the patient.
  text(left, line[0], LoadString(104) + QLatin1Char(':'));
  text(left + 12 * s, line[0], record.m_patientName);
  text(left, line[1], QStringLiteral("ID:"));
  text(left + 12 * s, line[1], record.m_patientId);
  text(left, line[2], LoadString(106) + QLatin1Char(':'));
  text(left + 12 * s, line[2], record.m_gender);
  text(left, line[3], LoadString(61545) + QLatin1Char(':'));
  if (!record.m_age.isEmpty()) {
    const QDate birthday = record.m_birthday.date();
    text(left + 12 * s, line[3],
         QString::asprintf("%.4d/%.2d/%.2d", birthday.year(), birthday.month(), birthday.day()) +
             QStringLiteral(" (") + record.m_age + LoadString(61544) + QLatin1Char(')'));
  }

  // Column 2: rate and axes.
  DrawValueRow(out, column2, column2 + 21 * s, line[0], 61512, 61513, number(record.m_hr));
  DrawValueRow3(out, column2, column2 + 10 * s, column2 + 21 * s, line[1], 61514, 61554, 61515,
                p ? number(record.m_pAxis) : QString());
  DrawValueRow3(out, column2, column2 + 10 * s, column2 + 21 * s, line[2], 61516, 61554, 61515,
                number(record.m_qrsAxis));
  DrawValueRow3(out, column2, column2 + 10 * s, column2 + 21 * s, line[3], 61517, 61554, 61515,
                number(record.m_tAxis));

  // Column 3: intervals.
  const int rr = record.m_hr != 0 ? 60000 / record.m_hr : 0;
  DrawValueRow3(out, column3, column3 + 17 * s, column3 + 32 * s, line[0], 61552, 61555, 61521,
                p ? number(record.m_pDuration) : QString());
  DrawValueRow3(out, column3, column3 + 17 * s, column3 + 32 * s, line[1], 61520, 61555, 61521,
                p ? number(record.m_pr) : QString());
  DrawValueRow3(out, column3, column3 + 17 * s, column3 + 32 * s, line[2], 61522, 61555, 61521, number(record.m_qrs));
  DrawValueRow3(out, column3, column3 + 17 * s, column3 + 32 * s, line[3], 61594, 61555, 61521, number(rr));

  // Column 4: QT/QTc and the voltages.
  const int qtcMethod = GetQtcMethodSetting();
  DrawValueRow(out, column4, column4 + 32 * s, line[0], qtcMethod == 1 ? 61595 : 61553, 61521,
               QString::asprintf("%d/%d", record.m_qt, ShownQtc(record, qtcMethod)));
  if (rv5) {
    DrawValueRow(out, column4, column4 + 32 * s, line[1], 61525, 61526, QString::asprintf("%.3f", record.m_rv5sv1));
    DrawValueRow(out, column4, column4 + 32 * s, line[2], 61560, 61562, CornellProductText(record));
  }
  return out;
}
