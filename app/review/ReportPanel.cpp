#include "app/review/ReportPanel.h"

#include "app/controls/TextHelpers.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/storage/ShownMeasures.h"
#include "app/settings/AnalysisSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QStringList>

#include <cmath>

namespace {

const QImage& Bullet() {
  static const QImage bullet(QStringLiteral(":/images/bullet.png"));
  return bullet;
}

QString GroupThousands(int64_t value) {
  QString digits = QString::number(value);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

}  // namespace

int DrawPanelHeading(const QString& text, const QRect& area, QPainter& painter) {
  painter.save();
  const QFont font = ScreenFont(LoadString(61462), 17, true);
  painter.setFont(font);
  const int height = QFontMetrics(font).height();
  const QRect filled(area.left(), area.top(), area.width(), 7 + height);
  painter.fillRect(filled, kColor3dFace);
  const QRect band(area.left() + 3, area.top() + 3, area.width() - 6, height);
  painter.fillRect(band, kColorButtonShadow);
  Draw3dRect(painter, filled, kColor3dHighlight, kColor3dShadow);
  painter.setPen(kColorWindow);
  painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, text);
  painter.restore();
  return 7 + height;
}

int DrawPanelRow(const QString& label, const QString& value, const QRect& area, QPainter& painter) {
  painter.save();
  painter.setFont(ScreenFont(QStringLiteral("Times New Roman"), 16));
  painter.drawImage(QPoint(area.left(), area.top() + 5), Bullet());
  painter.setPen(Qt::black);
  const int iconWidth = Bullet().width();
  const QRect line(area.left() + iconWidth, area.top() + 3, area.width() - iconWidth - 5, 20);
  painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
  painter.drawText(line, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, value);
  painter.restore();
  return 20;
}

int DrawPanelTextBlock(const QString& text, const QRect& area, QPainter& painter) {
  painter.save();
  const QFont font = ScreenFont(LoadString(61463), 18);
  painter.setFont(font);
  painter.drawImage(QPoint(area.left(), area.top() + 5), Bullet());
  const int iconWidth = Bullet().width();
  const QRect box(area.left() + iconWidth, area.top() + 5, area.width() - iconWidth,
                  std::max(0, area.bottom() + 1 - (area.top() + 5)));
  painter.setPen(Qt::black);
  QRect used;
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
  painter.restore();
  const int wrapped = QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height();
  return wrapped + 5;
}

int ShownQtc(const CECGInfo& record, int qtcMethod) {
  if (qtcMethod == 1 && record.m_hr > 0)
    return static_cast<int>(record.m_qt / std::cbrt(60.0 / record.m_hr));
  return record.m_qtc;
}

QString CornellText(const CECGInfo& record) {
  const QString unit = LoadString(61562);
  if (static_cast<int>(record.m_rAvl * 1000) == 0 && static_cast<int>(record.m_sV3 * 1000) == 0) return unit;
  const double add = record.m_gender == LoadString(61464) ? 0.0 : 0.6;
  const auto product = static_cast<int64_t>(((record.m_rAvl - record.m_sV3) + add) * 10.0 * record.m_qrs);
  if (product <= 0) return unit;
  return GroupThousands(product) + unit;
}

std::vector<PanelRow> MeasurementRows(const CECGInfo& record, int qtcMethod) {
  const ShownMeasures shown = ShownMeasuresOf(record);
  const bool analysed = shown.analysed;
  const bool p = shown.pWave;
  const bool rv5 = shown.voltages;
  const QString ms = QStringLiteral("ms");
  const QString deg = LoadString(61499);
  auto msValue = [&ms](bool shown, int value) { return shown ? QString::number(value) + ms : ms; };
  auto degValue = [&deg](bool shown, int value) { return shown ? QString::number(value) + deg : deg; };
  return {
      {QStringLiteral("HR:"), analysed ? QString::number(record.m_hr) + QStringLiteral("bpm") : QStringLiteral("bpm")},
      {QStringLiteral("P duration:"), msValue(p, record.m_pDuration)},
      {QStringLiteral("PR:"), msValue(p, record.m_pr)},
      {QStringLiteral("QRS:"), msValue(analysed, record.m_qrs)},
      {QStringLiteral("R-R:"), msValue(analysed && record.m_hr != 0, record.m_hr != 0 ? 60000 / record.m_hr : 0)},
      {QStringLiteral("QT:"), msValue(analysed, record.m_qt)},
      {qtcMethod == 1 ? QStringLiteral("QTcF:") : QStringLiteral("QTcB:"), msValue(analysed, ShownQtc(record, qtcMethod))},
      {QStringLiteral("P axis:"), degValue(p, record.m_pAxis)},
      {QStringLiteral("QRS axis:"), degValue(analysed, record.m_qrsAxis)},
      {QStringLiteral("T axis:"), degValue(analysed, record.m_tAxis)},
      {QStringLiteral("RV5+SV1:"), rv5 ? QString::asprintf("%.3fmV", record.m_rv5sv1) : QStringLiteral("mV")},
      {LoadString(61560) + QStringLiteral(":"), rv5 ? CornellText(record) : LoadString(61562)},
  };
}

void DrawReportPanelInto(QPainter& painter, const QRect& panelRect, const CECGInfo& record) {
  DrawPanelFrame(painter, panelRect);
  const QRect inner = panelRect.adjusted(5, 5, -5, -5);
  painter.fillRect(inner, Qt::white);
  painter.save();
  painter.setClipRect(inner);

  int y = inner.top();
  auto area = [&inner, &y] { return QRect(inner.left(), y, inner.width(), inner.bottom() + 1 - y); };
  y += DrawPanelHeading(LoadString(61461), area(), painter);

  const bool analysed = ShownMeasuresOf(record).analysed;
  for (const PanelRow& row : MeasurementRows(record, GetQtcMethodSetting()))
    y += DrawPanelRow(row.label, row.value, area(), painter);

  y += 5;
  y += DrawPanelHeading(LoadString(61453), area(), painter);
  const int diagnosisTop = y;

  int32_t minnesota = 1;
  GetEnableMinnesotaSetting(minnesota);
  const bool limited = minnesota == 1;
  int used = 0;
  if (analysed) {
    int32_t classify = 1;
    GetEnableClassifySetting(classify);
    if (classify != 0 && !record.m_classification.isEmpty()) {
      const int height = DrawPanelTextBlock(SplitTextAndNumber(record.m_classification, nullptr), area(), painter);
      y += height;
      if (limited) used = height;
    }
    if (!record.m_statements.isEmpty()) {
      const QString& text = record.m_statements;
      qsizetype start = 0;
      while (start < text.size()) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '), start);
        const bool last = blank < 0;
        const QString statement = text.mid(start, last ? -1 : blank - start);
        start = last ? text.size() : blank + 1;
        if (statement.isEmpty()) continue;
        if (limited && used >= 220) continue;
        const int height = DrawPanelTextBlock(last ? statement : SplitTextAndNumber(statement, nullptr), area(), painter);
        y += height;
        used += height;
      }
    }
  }

  if (limited) {
    y = diagnosisTop + 225;
    y += DrawPanelHeading(LoadString(61561), area(), painter);
    if (analysed && !record.m_minnesotaCodes.isEmpty()) {
      for (const QString& code : record.m_minnesotaCodes.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        y += DrawPanelRow(code, QString(), area(), painter);
    }
  }
  painter.restore();
}
