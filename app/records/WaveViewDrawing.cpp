// The drawing steps of a view's redraw: grid, traces, panel, texts, lead names.
#include "app/records/WaveView.h"

#include "app/acquisition/ECGSample.h"
#include "app/review/EcgPaper.h"
#include "app/review/LeadNames.h"
#include "app/review/ReportPanel.h"
#include "app/review/ScreenStyle.h"
#include "app/storage/ShownMeasures.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"

#include <QFontMetrics>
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
  const int stampBottom = gridRect.top() + gridRect.height() - s;
  TextRightBottom(painter, gridRight, stampBottom, stamp);
  // The filter, speed and gain labels share the time's line at the grid's
  // foot: at its top they would run over the lead names of the right-hand
  // columns.
  const int stampWidth = QFontMetrics(valueFont).horizontalAdvance(stamp);
  TextRightBottom(painter, gridRight - stampWidth - 2 * s, stampBottom,
                  filterLabel + QLatin1Char(' ') + gainSpeed.GetSpeedLabel() + QLatin1Char(' ') +
                      gainSpeed.GetGainLabel());
  painter.restore();
}

void CWaveView::DrawLeadLabels(QPainter& painter) {
  painter.save();
  painter.setPen(ToQColor(textColour));
  DrawLeadNames(painter, boxes, gridStep);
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
  const int left = gridRect.left(), right = gridRect.left() + gridRect.width();
  const int line[4] = {4, h + 6, 2 * h + 8, 3 * h + 10};
  // Values the analysis did not produce are blank, as on the window's panel.
  const ShownMeasures shown = ShownMeasuresOf(record);
  const bool p = shown.pWave;
  const bool rv5 = shown.voltages;
  auto number = [](int value) { return QString::number(value); };
  auto measured = [&shown, &number](int value) { return shown.analysed ? number(value) : QString(); };
  const QFontMetrics metrics(valueFont);
  auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
  const QString colon = QStringLiteral(": ");
  auto withUnit = [](const QString& value, int unitId) { return value + QLatin1Char(' ') + LoadString(unitId); };
  auto valueRoom = [&](const QString& value, int unitId) { return width(withUnit(value, unitId)); };
  int gap = 6;  // between a label and its value, and between columns; 3 in a panel too narrow for 6

  // The columns' inner widths: at least where the panel's grid puts their
  // parts (in millimetres of paper, s pixels each), or, in a view too narrow
  // for that, only what the texts need.
  const int rr = record.m_hr != 0 ? 60000 / record.m_hr : 0;
  const QString rate = measured(record.m_hr);
  const QString axis[3] = {p ? number(record.m_pAxis) : QString(), measured(record.m_qrsAxis),
                           measured(record.m_tAxis)};
  const QString interval[4] = {p ? number(record.m_pDuration) : QString(), p ? number(record.m_pr) : QString(),
                               measured(record.m_qrs), measured(rr)};
  const int qtcMethod = GetQtcMethodSetting();
  const int qtLabel = qtcMethod == 1 ? 61595 : 61553;
  const QString qt =
      shown.analysed ? QString::asprintf("%d/%d", record.m_qt, ShownQtc(record, qtcMethod)) : QString();
  const QString rv5Value = QString::asprintf("%.3f", record.m_rv5sv1);
  const QString cornell = CornellProductText(record);
  struct Widths {
    int c2name, c2value, c3name, c3value, c4value;
  };
  auto columnWidths = [&](int mm) {
    Widths w{};
    // Column 2: rate and axes; label at x1, "軸: " ending at x2, values ending at x3.
    const int axisLabels = std::max({width(LoadString(61514)), width(LoadString(61516)), width(LoadString(61517))});
    w.c2name = std::max(10 * mm, axisLabels + gap + width(LoadString(61554) + colon));
    w.c2value = std::max(21 * mm, width(LoadString(61512) + colon) + gap + valueRoom(rate, 61513));
    for (const QString& value : axis) w.c2value = std::max(w.c2value, w.c2name + gap + valueRoom(value, 61515));
    // Column 3: intervals, the same way.
    const int intervalLabels = std::max(
        {width(LoadString(61552)), width(LoadString(61520)), width(LoadString(61522)), width(LoadString(61594))});
    w.c3name = std::max(17 * mm, intervalLabels + gap + width(LoadString(61555) + colon));
    w.c3value = 32 * mm;
    for (const QString& value : interval) w.c3value = std::max(w.c3value, w.c3name + gap + valueRoom(value, 61521));
    // Column 4: QT/QTc and the voltages; label at x1, values ending at x2.
    w.c4value = std::max(32 * mm, width(LoadString(qtLabel) + colon) + gap + valueRoom(qt, 61521));
    if (rv5) {
      w.c4value = std::max(w.c4value, width(LoadString(61525) + colon) + gap + valueRoom(rv5Value, 61526));
      w.c4value = std::max(w.c4value, width(LoadString(61560) + colon) + gap + valueRoom(cornell, 61562));
    }
    return w;
  };

  // Column 1: the patient; labels at left, values from valueX.
  const QString labels1[4] = {LoadString(104) + QLatin1Char(':'), QStringLiteral("ID:"),
                              LoadString(106) + QLatin1Char(':'), LoadString(61545) + QLatin1Char(':')};
  int labelWidth = 0;
  for (const QString& label : labels1) labelWidth = std::max(labelWidth, width(label));
  QString birthDate, age;
  if (!record.m_age.isEmpty()) {
    const QDate birthday = record.m_birthday.date();
    birthDate = QString::asprintf("%.4d/%.2d/%.2d", birthday.year(), birthday.month(), birthday.day());
    age = QStringLiteral(" (") + record.m_age + LoadString(61544) + QLatin1Char(')');
  }
  const QString birth = birthDate + age;

  // The columns stand where the panel's grid puts them, or further right
  // where the texts before them need the room; when that runs past the panel
  // they move back left, and the patient column, whose texts end in an
  // ellipsis, gives up its room, down to the age, which stays whole.
  int valueX = 0, column2 = 0, column3 = 0, column4 = 0;
  Widths w{};
  for (;;) {
    valueX = left + std::max(12 * s, labelWidth + gap);
    w = columnWidths(s);
    if (gap == 3 || valueX + gap + w.c2value + gap + w.c3value + gap + w.c4value > right) w = columnWidths(0);
    column2 = std::max(left + 8 * u, valueX + width(birth) + gap);
    column3 = std::max(left + 14 * u, column2 + w.c2value + gap);
    column4 = std::max(left + 22 * u, column3 + w.c3value + gap);
    if (column4 + w.c4value > right) {
      column4 = right - w.c4value;
      column3 = std::min(column3, column4 - gap - w.c3value);
      column2 = std::min(column2, column3 - gap - w.c2value);
    }
    // The patient values move left up to their labels to keep the age's
    // room; past that the columns after them move right.
    if (column2 < valueX + width(age) + gap) valueX = std::max(left + labelWidth + gap, column2 - gap - width(age));
    if (column2 < valueX + width(age) + gap) {
      column2 = valueX + width(age) + gap;
      column3 = std::max(column3, column2 + w.c2value + gap);
      column4 = std::max(column4, column3 + w.c3value + gap);
    }
    if (column4 + w.c4value <= right || gap == 3) break;
    gap = 3;
  }
  const auto [c2name, c2value, c3name, c3value, c4value] = w;
  const int patientRoom = std::max(column2 - gap - valueX, 0);
  auto text = [&out](int x, int y, const QString& value) { out.push_back({QPoint(x, y), false, value}); };
  auto patient = [&](int y, const QString& value) {
    text(valueX, y, metrics.elidedText(value, Qt::ElideRight, patientRoom));
  };
  for (int k = 0; k < 4; ++k) text(left, line[k], labels1[k]);
  patient(line[0], record.m_patientName);
  patient(line[1], record.m_patientId);
  patient(line[2], record.m_gender);
  // The age stays whole: the date before it gives way.
  if (!birth.isEmpty())
    text(valueX, line[3], metrics.elidedText(birthDate, Qt::ElideRight, std::max(patientRoom - width(age), 0)) + age);

  DrawValueRow(out, column2, column2 + c2value, line[0], 61512, 61513, rate);
  DrawValueRow3(out, column2, column2 + c2name, column2 + c2value, line[1], 61514, 61554, 61515, axis[0]);
  DrawValueRow3(out, column2, column2 + c2name, column2 + c2value, line[2], 61516, 61554, 61515, axis[1]);
  DrawValueRow3(out, column2, column2 + c2name, column2 + c2value, line[3], 61517, 61554, 61515, axis[2]);

  const int intervalLabelIds[4] = {61552, 61520, 61522, 61594};
  for (int k = 0; k < 4; ++k)
    DrawValueRow3(out, column3, column3 + c3name, column3 + c3value, line[k], intervalLabelIds[k], 61555, 61521,
                  interval[k]);

  DrawValueRow(out, column4, column4 + c4value, line[0], qtLabel, 61521, qt);
  if (rv5) {
    DrawValueRow(out, column4, column4 + c4value, line[1], 61525, 61526, rv5Value);
    DrawValueRow(out, column4, column4 + c4value, line[2], 61560, 61562, cornell);
  }
  return out;
}
