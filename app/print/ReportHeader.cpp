// The page header: title, patient lines, dates, the grid, measurements,
// statements and Minnesota codes, in portrait and in landscape.
#include "app/print/ECGPrint.h"

#include "app/print/ReportText.h"
#include "app/controls/TextHelpers.h"
#include "app/storage/ShownMeasures.h"
#include "app/settings/AnalysisSettings.h"

#include <QDateTime>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QString DateTimeText(const QDateTime& time) {
  if (!time.isValid()) return QString();
  return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString DateText(const QDateTime& time) {
  if (!time.isValid()) return QString();
  return time.toString(QStringLiteral("yyyy/MM/dd"));
}

constexpr int kTextGap = 20;                        // between texts on one line
constexpr int kPatientValueStart = 150;             // the patient values, past their labels
constexpr int kLandscapeMeasuresStart = 450;        // landscape: the measurements' first column
constexpr int kLandscapeClassificationStart = 1850;  // landscape: the classification on the titles' line
constexpr int kPortraitCodesStart = 1100;            // portrait: the Minnesota codes' column

QPen DefaultPen() {
  QPen pen(Qt::black);
  pen.setWidth(0);  // one device pixel
  return pen;
}

}  // namespace

QStringList CECGPrint::StatementLines(const QString& statements, int maxLines) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < statements.size(); ++i) {
    line += statements[i];
    if (statements[i] != QLatin1Char(' ')) continue;
    QString shown = SplitTextAndNumber(line, nullptr);
    line.clear();
    if (static_cast<int>(lines.size()) + 1 == maxLines) {
      if (statements.size() - (i + 1) >= 3) shown += QStringLiteral("......");
      lines << shown;
      return lines;
    }
    lines << shown;
  }
  // The last statement needs no blank after it to be shown.
  if (!line.trimmed().isEmpty() && static_cast<int>(lines.size()) < maxLines) lines << SplitTextAndNumber(line, nullptr);
  return lines;
}

QStringList CECGPrint::MinnesotaLines(const QString& codes, int maxCodes) {
  QStringList lines;
  qsizetype i = 0;
  while (i < codes.size() && static_cast<int>(lines.size()) < maxCodes) {
    const qsizetype blank = codes.indexOf(QLatin1Char(' '), i);
    const qsizetype end = blank < 0 ? codes.size() : blank;
    QString code = codes.mid(i, end - i);
    i = end + 1;
    if (code.isEmpty()) continue;
    if (static_cast<int>(lines.size()) + 1 == maxCodes && blank >= 0) code += QStringLiteral("......");
    lines << code;
  }
  return lines;
}

QString CECGPrint::CornellValue(const CECGInfo& record) {
  if (static_cast<int>(record.m_rAvl * 1000) == 0 && static_cast<int>(record.m_sV3 * 1000) == 0) return QString();
  const float k = record.m_gender == report_text::kMale ? 0.0F : 0.6F;
  const float sum = record.m_rAvl - record.m_sV3 + k;
  const double product = static_cast<double>(sum) * 10.0 * static_cast<double>(record.m_qrs);
  const long long p = static_cast<long long>(product);
  if (p <= 0) return QString();
  const QString digits = QString::number(p);
  QString text;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    text += digits[i];
    const qsizetype fromRight = digits.size() - i;  // this digit's place, 1 = units
    if (fromRight > 1 && (fromRight - 1) % 3 == 0) text += QLatin1Char(',');
  }
  return text;
}

int CECGPrint::ShownQtc(const CECGInfo& record, int qtcMethod) {
  if (qtcMethod == 1 && record.m_hr > 0)
    return static_cast<int>(record.m_qt / std::cbrt(60.0 / record.m_hr));
  return record.m_qtc;
}

void CECGPrint::DrawMeasureLine(int labelPos, int valuePos, int rowPos, const QString& label,
                                const QString& unit, const QString& value) {
  Text(m_fontNormal, false, labelPos, rowPos, TextAnchor::LeftTop, label + QStringLiteral(": "));
  Text(m_fontFixed, false, valuePos, rowPos, TextAnchor::RightTop, value + QLatin1Char(' ') + unit);
}

void CECGPrint::DrawMeasureLineSub(int labelPos, int subPos, int valuePos, int rowPos, const QString& label,
                                   const QString& subLabel, const QString& unit, const QString& value) {
  Text(m_fontNormal, false, labelPos, rowPos, TextAnchor::LeftTop, label);
  Text(m_fontNormal, false, subPos, rowPos, TextAnchor::RightTop, subLabel + QStringLiteral(": "));
  Text(m_fontFixed, false, valuePos, rowPos, TextAnchor::RightTop, value + QLatin1Char(' ') + unit);
}

void CECGPrint::DrawMeasureLineLandscape(int labelPos, int valuePos, int rowPos, const QString& label,
                                         const QString& unit, const QString& value) {
  Text(m_fontNormal, true, rowPos, labelPos, TextAnchor::LeftBottom, label + QStringLiteral(": "));
  Text(m_fontFixed, true, rowPos, valuePos, TextAnchor::RightBottom, value + QLatin1Char(' ') + unit);
}

void CECGPrint::DrawMeasureLineSubLandscape(int labelPos, int subPos, int valuePos, int rowPos,
                                            const QString& label, const QString& subLabel, const QString& unit,
                                            const QString& value) {
  Text(m_fontNormal, true, rowPos, labelPos, TextAnchor::LeftBottom, label);
  Text(m_fontNormal, true, rowPos, subPos, TextAnchor::RightBottom, subLabel + QStringLiteral(": "));
  Text(m_fontFixed, true, rowPos, valuePos, TextAnchor::RightBottom, value + QLatin1Char(' ') + unit);
}

QString CECGPrint::ExamTimeText() const { return report_text::kExamTime + ":" + DateTimeText(m_pRecord->m_examTime); }

QString CECGPrint::PrintTimeText() const {
  const QDateTime time = m_pInfo != nullptr && m_pInfo->printTime.isValid() ? m_pInfo->printTime : QDateTime::currentDateTime();
  return report_text::kPrintTime + ":" + DateTimeText(time);
}

void CECGPrint::DrawPatientLines(Orientation orientation) {
  using namespace report_text;
  const CECGInfo& r = *m_pRecord;
  const QString labels[] = {kName + ":", QStringLiteral("ID:"), kGender + ":", kBirthday + ":"};
  const QString values[] = {r.m_patientName, r.m_patientId, r.m_gender};
  const PageRect& p = m_pInfo->drawingRect;
  const bool portrait = orientation == Orientation::Portrait;
  // Each value ends before what follows it on its line (portrait: the texts
  // at the line's right end; landscape: the measurements), shortened with an
  // ellipsis where it must be.
  const QString rightEnds[] = {QString(), FilterAndScaleCaption(), ExamTimeText(), PrintTimeText()};
  const auto room = [&](int k) {
    if (!portrait) return kLandscapeMeasuresStart - kPatientValueStart - kTextGap;
    const double used = rightEnds[k].isEmpty() ? 0 : TextWidth(m_fontNormal, rightEnds[k]) + kTextGap;
    return static_cast<int>(p.right - p.left - kPatientValueStart - used);
  };
  const auto draw = [&](int k, int offset, const QString& text, int maxWidth) {
    if (portrait) Text(m_fontNormal, false, p.left + offset, p.top + 120 + 40 * k, TextAnchor::LeftBottom, text, maxWidth);
    else Text(m_fontNormal, true, p.right - 120 - 40 * k, p.top + offset, TextAnchor::LeftBottom, text, maxWidth);
  };
  for (int k = 0; k < 4; ++k) draw(k, 0, labels[k], 0);
  for (int k = 0; k < 3; ++k) draw(k, kPatientValueStart, values[k], room(k));
  if (r.m_age.isEmpty()) return;
  // The age is kept whole; the date before it gives way.
  const QString age = QStringLiteral(" (") + r.m_age + kYearsOld + ")";
  const QString date = Shortened(m_fontNormal, DateText(r.m_birthday),
                                 std::max(1, room(3) - static_cast<int>(std::ceil(TextWidth(m_fontNormal, age)))));
  draw(3, kPatientValueStart, date + age, 0);
}

void CECGPrint::DrawMeasurements(Orientation orientation) {
  using namespace report_text;
  const CECGInfo& r = *m_pRecord;
  const PageRect& p = m_pInfo->drawingRect;
  const bool portrait = orientation == Orientation::Portrait;
  QString title = kMeasurements;
  AddSectionBrackets(title);
  if (portrait) Text(m_fontNormal, false, p.left + 20, p.bottom - 620, TextAnchor::LeftTop, title);
  else Text(m_fontNormal, true, p.right - 80, p.top + kLandscapeMeasuresStart, TextAnchor::LeftBottom, title);

  // Values the analysis did not produce print blank, as the screen panel shows them.
  const ShownMeasures shown = ShownMeasuresOf(r);
  const bool analysed = shown.analysed;
  const auto number = [analysed](int value) { return analysed ? QString::number(value) : QString(); };
  const bool pShown = shown.pWave;
  const bool rv5Shown = shown.voltages;
  const int qtcMethod = GetQtcMethodSetting();
  const QString qtText = analysed ? QStringLiteral("%1/%2").arg(r.m_qt).arg(ShownQtc(r, qtcMethod)) : QString();
  const QString rrText = r.m_hr != 0 ? number(60000 / r.m_hr) : QString();

  struct SubLine {
    QString label, sub, unit, value;
  };
  const SubLine column1[] = {{kP, kAxis, kDegrees, pShown ? number(r.m_pAxis) : QString()},
                             {kQrs, kAxis, kDegrees, number(r.m_qrsAxis)},
                             {kT, kAxis, kDegrees, number(r.m_tAxis)}};
  const SubLine column2[] = {{kP, kInterval, kMs, pShown ? number(r.m_pDuration) : QString()},
                             {kPr, kInterval, kMs, pShown ? number(r.m_pr) : QString()},
                             {kQrs, kInterval, kMs, number(r.m_qrs)},
                             {kRr, kInterval, kMs, rrText}};
  const QString& qtLabel = qtcMethod == 1 ? kQtQtcF : kQtQtcB;

  if (portrait) {
    const int y0 = p.bottom - 580;
    DrawMeasureLine(p.left + 20, p.left + 290, y0, kHeartRate, kBpm, number(r.m_hr));
    for (int k = 0; k < 3; ++k)
      DrawMeasureLineSub(p.left + 20, p.left + 130, p.left + 290, y0 + 40 * (k + 1), column1[k].label,
                         column1[k].sub, column1[k].unit, column1[k].value);
    for (int k = 0; k < 4; ++k)
      DrawMeasureLineSub(p.left + 400, p.left + 540, p.left + 720, y0 + 40 * k, column2[k].label, column2[k].sub,
                         column2[k].unit, column2[k].value);
    DrawMeasureLine(p.left + 830, p.left + 1180, y0, qtLabel, kMs, qtText);
    if (rv5Shown) {
      DrawMeasureLine(p.left + 830, p.left + 1180, y0 + 40, kRv5Sv1, kMv, QString::asprintf("%.3f", r.m_rv5sv1));
      DrawMeasureLine(p.left + 830, p.left + 1180, y0 + 80, kCornell, kMmMs, CornellValue(r));
    }
    return;
  }
  const int rows[] = {p.right - 120, p.right - 160, p.right - 200, p.right - 240};
  DrawMeasureLineLandscape(p.top + 450, p.top + 750, rows[0], kHeartRate, kBpm, number(r.m_hr));
  for (int k = 0; k < 3; ++k)
    DrawMeasureLineSubLandscape(p.top + 450, p.top + 560, p.top + 750, rows[k + 1], column1[k].label,
                                column1[k].sub, column1[k].unit, column1[k].value);
  for (int k = 0; k < 4; ++k)
    DrawMeasureLineSubLandscape(p.top + 800, p.top + 940, p.top + 1100, rows[k], column2[k].label, column2[k].sub,
                                column2[k].unit, column2[k].value);
  DrawMeasureLineLandscape(p.top + 1150, p.top + 1500, rows[0], qtLabel, kMs, qtText);
  if (rv5Shown) {
    DrawMeasureLineLandscape(p.top + 1150, p.top + 1500, rows[1], kRv5Sv1, kMv, QString::asprintf("%.3f", r.m_rv5sv1));
    DrawMeasureLineLandscape(p.top + 1150, p.top + 1500, rows[2], kCornell, kMmMs, CornellValue(r));
  }
}

QString CECGPrint::ShownClassification() const {
  int32_t classify = 1;
  GetEnableClassifySetting(classify);
  if (m_pRecord->m_rv5sv1Valid == 0 || classify == 0) return QString();
  return SplitTextAndNumber(m_pRecord->m_classification, nullptr);
}

void CECGPrint::DrawStatements(Orientation orientation) {
  const CECGInfo& r = *m_pRecord;
  const PageRect& p = m_pInfo->drawingRect;
  const bool portrait = orientation == Orientation::Portrait;
  QString title = report_text::kDiagnosis;
  AddSectionBrackets(title);
  if (portrait) Text(m_fontNormal, false, p.left + 20, p.bottom - 380, TextAnchor::LeftTop, title);
  else Text(m_fontNormal, true, p.right - 80, p.top + 1550, TextAnchor::LeftBottom, title);
  if (r.m_rv5sv1Valid == 0) return;
  int32_t classify = 1;
  GetEnableClassifySetting(classify);
  int line = 0;
  if (classify != 0) {
    const QString classification = ShownClassification();
    if (portrait) Text(m_fontNormal, false, p.left + 20, p.bottom - 340, TextAnchor::LeftTop, classification);
    else Text(m_fontNormal, true, p.right - 80, p.top + kLandscapeClassificationStart, TextAnchor::LeftBottom, classification);
    if (portrait) ++line;
  }
  // The statements end before the Minnesota codes' column.
  const int room = portrait ? kPortraitCodesStart - 20 - kTextGap : (p.bottom - p.top) - 300 - 1550 - kTextGap;
  const QStringList lines = StatementLines(r.m_statements, portrait ? 6 : 4);
  for (int k = 0; k < lines.size(); ++k) {
    if (portrait)
      Text(m_fontNormal, false, p.left + 20, p.bottom - 340 + 40 * (line + k), TextAnchor::LeftTop, lines[k], room);
    else
      Text(m_fontNormal, true, p.right - 120 - 40 * k, p.top + 1550, TextAnchor::LeftBottom, lines[k], room);
  }
}

void CECGPrint::DrawMinnesotaCodes(Orientation orientation) {
  const CECGInfo& r = *m_pRecord;
  int32_t enabled = 1;
  GetEnableMinnesotaSetting(enabled);
  if (enabled != 1 || r.m_analysed == 0 || r.m_minnesotaCodes.isEmpty()) return;
  const PageRect& p = m_pInfo->drawingRect;
  const bool portrait = orientation == Orientation::Portrait;
  const QStringList codes = MinnesotaLines(r.m_minnesotaCodes, portrait ? 6 : 4);
  for (int k = 0; k < codes.size(); ++k) {
    if (portrait) Text(m_fontNormal, false, p.left + kPortraitCodesStart, p.bottom - 300 + 40 * k, TextAnchor::LeftTop, codes[k]);
    else Text(m_fontNormal, true, p.right - 120 - 40 * k, p.bottom - 300, TextAnchor::LeftBottom, codes[k]);
  }
}

void CECGPrint::DrawHeader(bool templates) {
  using namespace report_text;
  const PageRect& p = m_pInfo->drawingRect;
  const CECGInfo& r = *m_pRecord;
  const int centre = (p.right - p.left) / 2 + p.left;
  Text(m_fontLarge, false, centre, p.top, TextAnchor::CentreTop, m_title);
  Text(m_fontLarge, false, p.left, p.top + 70, TextAnchor::LeftBottom, m_layoutCaption);
  // The hospital's name ends short of the title it shares some height with.
  const int hospitalRoom = p.right - (centre + static_cast<int>(std::ceil(TextWidth(m_fontLarge, m_title) / 2))) - kTextGap;
  Text(m_fontLarge, false, p.right, p.top + 70, TextAnchor::RightBottom, r.m_hospital, hospitalRoom);
  Text(m_fontNormal, false, p.right, p.top + 200, TextAnchor::RightBottom, ExamTimeText());
  Text(m_fontNormal, false, p.right, p.top + 240, TextAnchor::RightBottom, PrintTimeText());
  DrawPatientLines(Orientation::Portrait);
  // The filter, speed and gain caption goes in the header, on the ID line's
  // free right end: inside the grid it would cross the first lead's trace.
  Text(m_fontNormal, false, p.right, p.top + 160, TextAnchor::RightBottom, FilterAndScaleCaption());
  const PageRect gridArea{p.left, p.top + 250, p.right, p.bottom - (templates ? 1550 : 650)};
  m_waveArea = gridArea;
  if (templates) DrawTemplateTable(gridArea);
  DrawGrid(gridArea, false);
  m_pDC->save();
  m_pDC->setPen(DefaultPen());
  Line(p.left, p.bottom - 640, p.right, p.bottom - 640);
  Line(p.left, p.bottom - 40, p.right, p.bottom - 40);
  Line(p.left, p.bottom - 640, p.left, p.bottom - 40);
  Line(p.right, p.bottom - 640, p.right, p.bottom - 40);
  m_pDC->restore();
  DrawMeasurements(Orientation::Portrait);
  DrawStatements(Orientation::Portrait);
  DrawMinnesotaCodes(Orientation::Portrait);
  Text(m_fontNormal, false, p.right, p.bottom - 60, TextAnchor::RightBottom, kReporter);
  m_pDC->save();
  m_pDC->setPen(DefaultPen());
  Line(p.left, p.bottom - 30, p.right, p.bottom - 30);
  m_pDC->restore();
}

void CECGPrint::DrawHeaderLandscape(bool templates) {
  using namespace report_text;
  const PageRect& p = m_pInfo->drawingRect;
  const CECGInfo& r = *m_pRecord;
  Text(m_fontLarge, true, p.right - 10, p.top + (p.bottom - p.top) / 2, TextAnchor::CentreBottom, m_title);
  Text(m_fontLarge, true, p.right - 80, p.top, TextAnchor::LeftBottom, m_layoutCaption);
  // The hospital's name ends short of the classification, or of the
  // statements' title, on its line.
  QString diagnosisTitle = kDiagnosis;
  AddSectionBrackets(diagnosisTitle);
  const QString classification = ShownClassification();
  const double lineEnd = classification.isEmpty() ? 1550 + TextWidth(m_fontNormal, diagnosisTitle)
                                                  : kLandscapeClassificationStart + TextWidth(m_fontNormal, classification);
  const int hospitalRoom = (p.bottom - p.top) - static_cast<int>(std::ceil(lineEnd)) - kTextGap;
  Text(m_fontLarge, true, p.right - 80, p.bottom, TextAnchor::RightBottom, r.m_hospital, hospitalRoom);
  DrawMinnesotaCodes(Orientation::Landscape);
  DrawPatientLines(Orientation::Landscape);
  DrawMeasurements(Orientation::Landscape);
  DrawStatements(Orientation::Landscape);
  const PageRect gridArea{p.left + (templates ? 950 : 50), p.top, p.right - 250, p.bottom};
  m_waveArea = gridArea;
  if (templates) DrawTemplateTableLandscape(gridArea);
  DrawGrid(gridArea, true);
  m_pDC->save();
  m_pDC->setPen(DefaultPen());
  Line(p.left + 40, p.top, p.left + 40, p.bottom);
  m_pDC->restore();
  Text(m_fontNormal, true, p.left + 30, p.bottom, TextAnchor::RightTop, ExamTimeText() + "    " + PrintTimeText());
  const QString banner = VersionBanner();
  Text(m_fontNormal, true, p.left + 30, p.top, TextAnchor::LeftTop, banner);
  // The filter, speed and gain caption follows the version in the footer,
  // off the grid and its traces.
  const int bannerLength = static_cast<int>(QFontMetricsF(m_fontNormal).horizontalAdvance(banner));
  Text(m_fontNormal, true, p.left + 30, p.top + bannerLength + 100, TextAnchor::LeftTop, FilterAndScaleCaption());
}
