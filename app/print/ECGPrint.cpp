/*
 * Turns ECG samples, captions and grid settings into strokes and texts on a page measured in 0.1
 * mm units. PreparePage comes first, because later steps use the record and the gain without
 * testing them for null; SetLeadScale then sets the divisor that strips and calibration pulses
 * share. Grid, pulses and texts are painted at once, while strips only queue their lines. Each
 * painted text leaves its page box behind, and DrawTraces paints the queued lines around those
 * boxes, so it has to run after the last text.
 */
#include "app/print/ECGPrint.h"

#include "app/print/ReportFonts.h"
#include "app/print/ReportText.h"
#include "app/settings/PrintSettings.h"

#include <QFontMetricsF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace {

// Tick heights on each side of the trace, divided by m_divisor like samples: at divisor 10 a wave
// mark reaches 25 units (2.5 mm) up and down, a pace tick 35.
constexpr int kMarkTickUv = 250;
constexpr int kPaceTickUv = 350;

// The value a run of samples is drawn at: the pacemaker marker when the run
// holds it, otherwise the extreme that continues the trace's direction.
int16_t PickPeakSample(const int16_t* samples, int count, bool rising, int16_t previous) {
  // Needs count of at least 1, since the first sample is read before the loop.
  int16_t high = samples[0];
  int16_t low = samples[0];
  for (int i = 1; i < count; ++i) {
    high = std::max(high, samples[i]);
    low = std::min(low, samples[i]);
  }
  // Testing only the maximum finds the marker as long as kPaceMarker is larger than the real
  // samples of the run.
  if (high == kPaceMarker) return high;
  // With previous 100, the run {90, 120} gives 120 while rising and 90 while falling. When the run
  // no longer exceeds previous, as with previous 130, the rising case turns to the low, 90, so a
  // peak is followed by its descent.
  if (rising) return high > previous ? high : low;
  return low < previous ? low : high;
}

QPen SolidPen(const QColor& colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  // Flat caps end a line exactly at its end point; Qt's default square cap would lengthen it by
  // half the pen width.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QColor FromColorRef(ColorRef colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace

// The painter, page information, record and gain are borrowed: they are never deleted here and
// must outlive this object. Null pointers are accepted at this point and turned down by
// PreparePage.
CECGPrint::CECGPrint(QPainter* painter, const ReportPageInfo* info, CECGInfo* record,
                     const CGainSpeed* gainSpeed, const QString& filterCaption, int toImage)
    : m_pDC(painter),
      m_pInfo(info),
      m_filterCaption(filterCaption),
      m_pRecord(record),
      m_toImage(toImage),
      m_pGainSpeed(gainSpeed) {
  if (m_pGainSpeed != nullptr)
    m_scaleCaption = m_pGainSpeed->GetSpeedLabel() + QLatin1Char(' ') + m_pGainSpeed->GetGainLabel();
}

CECGPrint::~CECGPrint() = default;

// Zero gives one blank instead of "0"; other values, negative ones included, give their decimal
// digits.
QString CECGPrint::FormatMeasure(int16_t value) {
  return value == 0 ? QStringLiteral(" ") : QString::number(value);
}

void CECGPrint::AddSectionBrackets(QString& text) {
  text = report_text::kOpenBracket + text + report_text::kCloseBracket;
}

// Returns 0 if any of the four borrowed pointers is null, record and gain included, and then
// leaves fonts, pens and labels unset.
int CECGPrint::PreparePage(bool templates) {
  if (m_pDC == nullptr || m_pInfo == nullptr || m_pRecord == nullptr || m_pGainSpeed == nullptr) return 0;
  m_markerPen = SolidPen(QColor(255, 60, 60), 2);
  const QString face = m_pInfo->preview ? QStringLiteral("Meiryo") : QStringLiteral("IPAexGothic");
  m_fontLarge = ReportFont(face, 40);
  m_fontNormal = ReportFont(face, 30);
  m_fontFixed = ReportFont(QStringLiteral("MS Gothic"), 30);
  m_title = report_text::kTitle;
  if (templates) {
    using namespace report_text;
    const QString& I = kInterval;
    const QString& A = kAmplitude;
    m_rowLabels = {QStringLiteral("QRS"), "PR" + I,   "R-R" + I,  "QRS" + I,  "QT" + I,   "P" + I,
                   "P" + A,              "P'" + A,   "Q" + I,    "Q" + A,    "R" + I,    "R" + A,
                   "R'" + I,             "R'" + A,   "S" + I,    "S" + A,    "S'" + I,   "S'" + A,
                   "T" + A,              "T'" + A,   "STJ" + A,  "ST20" + A, "ST60" + A, "ST80" + A};
    // Replaces the constructor's caption: template strips advance one sample per unit whatever
    // speed is chosen, so only the gain part still follows the setting.
    m_scaleCaption = QStringLiteral("50mm/s ") + m_pGainSpeed->GetGainLabel();
    m_pRecord->SplitQrsNames(m_leadQrsNames);
  }
  m_prepared = true;
  return 1;
}

// Starts again from the base divisor on each call, so calls for successive leads do not build on
// one another. A lead outside the record leaves the previous divisor in force.
void CECGPrint::SetLeadScale(int16_t lead, int rowHeightUv) {
  if (lead < 0 || static_cast<size_t>(lead) >= m_pRecord->m_leadSpan.size()) return;
  // Microvolts per page unit at 10 mm/mV: 100 / 10 = 10, so 1000 uV become 100 units, or 10 mm.
  m_divisor = 100 / m_unitsPerMm;
  int32_t voltageValue = 1;
  GetPrintVoltageValueSetting(voltageValue);
  const int gain = m_pGainSpeed->GetGain();
  if (voltageValue != 0) {
    bool chestOverrun = false;
    if (lead >= 6) {
      // One overrunning lead among indexes 6 to 11 decides for all of them, so they keep a common
      // scale. The limit is a quarter above the row height: a row of 2000 uV allows a span of
      // 2500.
      for (size_t chest = 6; chest < 12 && chest < m_pRecord->m_leadSpan.size(); ++chest)
        if (m_pRecord->m_leadSpan[chest] > rowHeightUv * 5 / 4) chestOverrun = true;
    }
    // Gain 5 gives divisor 20 and gain 20 gives 5. The overrun halves the height only at gain 10,
    // where the divisor goes from 10 to 20.
    if (gain == 5) m_divisor *= 2;
    else if (gain == 10 && chestOverrun) m_divisor *= 2;
    else if (gain == 20) m_divisor /= 2;
  } else {
    // With the setting at zero, overrunning leads keep their full height.
    if (gain == 5) m_divisor *= 2;
    else if (gain == 20) m_divisor /= 2;
  }
}

void CECGPrint::Line(int x1, int y1, int x2, int y2) { m_pDC->drawLine(x1, y1, x2, y2); }

namespace {

QString WithoutLineEnds(const QString& text) {
  QString shown = text;
  // A trailing line break is part of some texts; it draws as nothing.
  while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r'))) shown.chop(1);
  return shown;
}

// Where a text's base line starts, in the text's own frame anchored at (0, 0).
QPointF BaselineStart(const QFontMetricsF& metrics, TextAnchor anchor, double width) {
  // drawText starts at the base line's left end, so right anchors step back by the whole width and
  // centre anchors by half. Top anchors put the base line one ascent below the anchor, bottom
  // anchors one descent above it.
  double left = 0;
  if (anchor == TextAnchor::RightTop || anchor == TextAnchor::RightBottom) left = -width;
  if (anchor == TextAnchor::CentreTop || anchor == TextAnchor::CentreBottom) left = -width / 2;
  const bool top = anchor == TextAnchor::LeftTop || anchor == TextAnchor::RightTop || anchor == TextAnchor::CentreTop;
  return QPointF(left, top ? metrics.ascent() : -metrics.descent());
}

// Qt applies the later call to the point first, so the text is turned about its anchor and then
// moved to (x, y). Swapping the calls would swing the anchor around the page origin.
QTransform TextFrame(bool rotated, int x, int y) {
  QTransform frame;
  frame.translate(x, y);
  if (rotated) frame.rotate(90);
  return frame;
}

}  // namespace

double CECGPrint::TextWidth(const QFont& font, const QString& text) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

// A maxWidth of zero or less means no limit. Line ends are removed before measuring, so they
// cannot cause an ellipsis.
QString CECGPrint::Shortened(const QFont& font, const QString& text, int maxWidth) {
  const QString shown = WithoutLineEnds(text);
  if (maxWidth <= 0 || TextWidth(font, shown) <= maxWidth) return shown;
  return QFontMetricsF(font).elidedText(shown, Qt::ElideRight, maxWidth);
}

// For a rotated text, width and height change places. With ascent 24, descent 6 and width 60,
// LeftTop at (100, 200) covers x 70 to 100 and y 200 to 260.
QRectF CECGPrint::TextBox(const QFont& font, bool rotated, int x, int y, TextAnchor anchor, const QString& text) {
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  const QPointF start = BaselineStart(metrics, anchor, width);
  const QRectF cell(start.x(), start.y() - metrics.ascent(), width, metrics.ascent() + metrics.descent());
  return TextFrame(rotated, x, y).mapRect(cell);
}

void CECGPrint::Text(const QFont& font, bool rotated, int x, int y, TextAnchor anchor, const QString& text,
                     int maxWidth) {
  const QString shown = Shortened(font, text, maxWidth);
  if (shown.isEmpty()) return;
  const QFontMetricsF metrics(font);
  // The box is taken from the shortened text, so traces are kept off only what is really drawn.
  m_textBoxes.push_back(TextBox(font, rotated, x, y, anchor, shown));
  m_pDC->save();
  m_pDC->setFont(font);
  // The frame is combined with the painter's current transform; replacing it would lose the
  // caller's mapping from page units to the surface.
  m_pDC->setTransform(TextFrame(rotated, x, y), true);
  m_pDC->drawText(BaselineStart(metrics, anchor, metrics.horizontalAdvance(shown)), shown);
  m_pDC->restore();
}

// Only neighbouring lines with equal pens share a group, which keeps the painting order when a
// coloured tick interrupts the trace.
void CECGPrint::TraceLine(const QPen& pen, QPoint from, QPoint to) {
  if (m_traces.empty() || m_traces.back().pen != pen) m_traces.push_back(TraceInk{pen, {}});
  m_traces.back().lines.emplace_back(from, to);
}

void CECGPrint::DrawTraces() {
  QRegion area(m_waveArea.left, m_waveArea.top, m_waveArea.right - m_waveArea.left, m_waveArea.bottom - m_waveArea.top);
  // toAlignedRect rounds outward, so a box with fractional edges is cleared completely.
  for (const QRectF& box : m_textBoxes) area -= QRegion(box.toAlignedRect());
  m_pDC->save();
  // Intersecting keeps any clip the caller has already set on the painter.
  m_pDC->setClipRegion(area, Qt::IntersectClip);
  for (const TraceInk& ink : m_traces) {
    m_pDC->setPen(ink.pen);
    m_pDC->drawLines(ink.lines.data(), static_cast<int>(ink.lines.size()));
  }
  m_pDC->restore();
  m_traces.clear();
}

void CECGPrint::DrawGrid(const PageRect& area, bool landscape) {
  int32_t colourReport = 1, dots = 0, grid = 1;
  GetPrintColorReportSetting(colourReport);
  GetPrintGridDotSetting(dots);
  GetPrintGridSetting(grid);
  if (grid != 0) {
    QPen wide, thin;
    if (colourReport != 0) {
      ColorRef wideColour = 0, thinColour = 0;
      GetPrintGridColorForColorReportSettings(wideColour, thinColour);
      wide = SolidPen(FromColorRef(wideColour), 2);
      thin = SolidPen(FromColorRef(thinColour), dots != 0 ? 2 : 1);
    } else if (m_toImage != 0) {
      wide = SolidPen(QColor(150, 150, 150), 1);
      thin = SolidPen(dots != 0 ? QColor(0, 0, 0) : QColor(200, 200, 200), 1);
    } else {
      ColorRef wideColour = 0, thinColour = 0;
      if (dots != 0) GetPrintGridColorForGrayDotReportSettings(wideColour, thinColour);
      else GetPrintGridColorForGrayLineReportSettings(wideColour, thinColour);
      wide = SolidPen(FromColorRef(wideColour), 1);
      thin = SolidPen(FromColorRef(thinColour), 1);
    }
    const QPen previous = m_pDC->pen();
    m_pDC->setPen(thin);
    // Thin lines fall every 10 units (1 mm) and skip each fifth position, where a wide line goes:
    // offsets 10 to 40 are thin, 0 and 50 wide. In dot mode each thin crossing becomes a dash two
    // units long.
    if (dots == 0) {
      for (int x = area.left; x <= area.right; x += 10)
        if ((x - area.left) % 50 != 0) Line(x, area.top, x, area.bottom);
      for (int y = area.top; y <= area.bottom; y += 10)
        if ((y - area.top) % 50 != 0) Line(area.left, y, area.right, y);
    } else {
      for (int x = area.left; x <= area.right; x += 10) {
        if ((x - area.left) % 50 == 0) continue;
        for (int y = area.top; y <= area.bottom; y += 10)
          if ((y - area.top) % 50 != 0) Line(x - 1, y, x + 1, y);
      }
    }
    m_pDC->setPen(wide);
    for (int x = area.left; x <= area.right; x += 50) Line(x, area.top, x, area.bottom);
    for (int y = area.top; y <= area.bottom; y += 50) Line(area.left, y, area.right, y);
    // Strips take their trace colour from the painter's current pen, so the grid must not leave
    // its own behind.
    m_pDC->setPen(previous);
  }
}

// Each page unit along the strip stands for a run of step samples reduced to one value. On return
// *pos is the start of the last run looked at, not the next one to draw, and it is untouched when
// x1 <= x0. The start must not be negative, as only the upper end is checked.
void CECGPrint::StripCommon(bool landscape, bool halfSpeed, int16_t lead, int x0, int x1, int y, int* pos,
                            int start, const WaveMarks* marks) {
  const auto& source = (marks != nullptr && !halfSpeed) ? m_pRecord->m_templates : m_pRecord->m_windows;
  if (lead < 0 || static_cast<size_t>(lead) >= source.size()) return;
  const std::vector<int16_t>& samples = source[lead];
  int step = 2;
  if (halfSpeed) {
    step = m_stepBase;
  } else if (marks != nullptr) {
    step = 1;
  } else {
    // With the initial members, speed 125 takes 4 samples per unit, 500 takes 1 and other speeds
    // take 2.
    switch (m_pGainSpeed->GetSpeed()) {
      case 125: step = m_stepBase; break;
      case 500: step = m_stepBase / m_stepHalver / 2; break;
      default: step = m_stepBase / m_stepHalver; break;
    }
  }
  const QPen tracePen = m_pDC->pen();
  const QPen halfSpeedMarker = SolidPen(QColor(255, 0, 0), 2);
  // Page point of (time offset along the strip, height above the baseline).
  auto at = [&](int i, int up) { return landscape ? QPoint(y + up, x0 + i) : QPoint(x0 + i, y - up); };
  QPoint current = at(0, 0);
  int16_t previous = 0;
  bool rising = false;
  const int count = static_cast<int>(samples.size());
  for (int i = 0; i < x1 - x0; ++i) {
    *pos = start + i * step;
    // Stops before a run that would reach the end of the samples; a run ending exactly there is
    // left out too.
    if (*pos + step >= count) break;
    const int16_t* run = samples.data() + *pos;
    bool holdsMark = false;
    if (marks != nullptr && !halfSpeed) {
      for (int k = 0; k < kWaveMarkCount; ++k) {
        // Without a P wave its onset and offset positions mean nothing, so they get no ticks.
        if (m_pRecord->m_pPresent == 0 && (k == kPOnset || k == kPOffset)) continue;
        const int32_t mark = marks->position[k];
        if (mark >= *pos && mark < *pos + step) holdsMark = true;
      }
    }
    const int16_t value = PickPeakSample(run, step, rising, previous);
    if (value == kPaceMarker || holdsMark) {
      // A half-speed strip shows no tick at its very start; the trace then sets out from the
      // baseline.
      if (halfSpeed && i == 0) {
        current = at(0, 0);
        continue;
      }
      const int h = holdsMark ? kMarkTickUv : kPaceTickUv;
      const QPen& tickPen = value == kPaceMarker ? (halfSpeed ? halfSpeedMarker : m_markerPen) : tracePen;
      // The tick is centred on the last drawn value. previous and rising stay as they were, so the
      // marker's own value never enters the trace, which resumes from that height.
      TraceLine(tickPen, at(i, (previous + h) / m_divisor), at(i, (previous - h) / m_divisor));
      current = at(i, previous / m_divisor);
      continue;
    }
    rising = value > previous;
    previous = value;
    const QPoint point = at(i, value / m_divisor);
    if (i != 0) TraceLine(tracePen, current, point);
    current = point;
  }
}

void CECGPrint::DrawLeadStrip(int16_t lead, int x0, int x1, int y, int* pos, int start, const WaveMarks* marks) {
  StripCommon(false, false, lead, x0, x1, y, pos, start, marks);
}

void CECGPrint::DrawLeadStripLandscape(int16_t lead, int x0, int x1, int y, int* pos, int start,
                                       const WaveMarks* marks) {
  StripCommon(true, false, lead, x0, x1, y, pos, start, marks);
}

void CECGPrint::DrawHalfSpeedStrip(int16_t lead, int x0, int x1, int y, int* pos, int start) {
  StripCommon(false, true, lead, x0, x1, y, pos, start, nullptr);
}

void CECGPrint::DrawPulseName(int16_t lead, int pulseTop, int pulseEnd, bool landscape) {
  if (lead < 0 || static_cast<size_t>(lead) >= m_pRecord->m_leadNames.size()) return;
  const QString& name = m_pRecord->m_leadNames[lead];
  constexpr int kGap = 3;  // clear of the pulse's lines
  if (landscape) {
    // Measured before drawing, because Text would record the box at once. With a text 30 units
    // high and the pulse top at x 100, outside covers 103 to 133; if the wave area ends sooner,
    // the name goes to 67 to 97.
    const QRectF outside = TextBox(m_fontNormal, true, pulseTop + kGap, pulseEnd + kGap, TextAnchor::LeftBottom, name);
    if (outside.right() <= m_waveArea.right)
      Text(m_fontNormal, true, pulseTop + kGap, pulseEnd + kGap, TextAnchor::LeftBottom, name);
    else
      Text(m_fontNormal, true, pulseTop - kGap, pulseEnd + kGap, TextAnchor::LeftTop, name);
    return;
  }
  const QRectF outside = TextBox(m_fontNormal, false, pulseEnd + kGap, pulseTop - kGap, TextAnchor::LeftBottom, name);
  if (outside.top() >= m_waveArea.top)
    Text(m_fontNormal, false, pulseEnd + kGap, pulseTop - kGap, TextAnchor::LeftBottom, name);
  else
    Text(m_fontNormal, false, pulseEnd + kGap, pulseTop + kGap, TextAnchor::LeftTop, name);
}

// The pulse shows 1000 uV at the current divisor: 100 units high at 10, 50 at 20. SetLeadScale
// must therefore have run for this lead, or the pulse would not match its strip.
void CECGPrint::DrawCalibration(int x, int y, int16_t lead) {
  const int h = 1000 / m_divisor;
  const QPoint points[] = {{x, y}, {x + 10, y}, {x + 10, y - h}, {x + 30, y - h}, {x + 30, y}, {x + 40, y}};
  m_pDC->drawPolyline(points, 6);
  DrawPulseName(lead, y - h, x + 40, false);
}

// The same pulse with its axes exchanged: height grows toward larger x and the 40 units of time
// run down the page.
void CECGPrint::DrawCalibrationLandscape(int x, int y, int16_t lead) {
  const int h = 1000 / m_divisor;
  const QPoint points[] = {{x, y}, {x, y + 10}, {x + h, y + 10}, {x + h, y + 30}, {x, y + 30}, {x, y + 40}};
  m_pDC->drawPolyline(points, 6);
  DrawPulseName(lead, x + h, y + 40, true);
}
