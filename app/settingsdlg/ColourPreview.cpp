#include "app/settingsdlg/ColourPreview.h"

#include "app/settingsdlg/PageWidgets.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

void DrawColourPreview(QPainter& painter, const QRect& area, const PreviewColours& colours) {
  // Edges as end-exclusive coordinates: a line "to" an edge stops one pixel short of it.
  const int left = area.left() + 2;
  const int top = area.top() + 2;
  const int right = area.left() + area.width() - 2;
  const int bottom = area.top() + area.height() - 2;
  if (right <= left || bottom <= top) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(colours.background));
  const auto rule = [&](ColorRef colour, int step) {
    painter.setPen(QPen(ToQColor(colour), 1));
    for (int x = left; x <= right; x += step) painter.drawLine(x, top, x, bottom - 1);
    for (int y = top; y <= bottom; y += step) painter.drawLine(left, y, right - 1, y);
  };
  rule(colours.thinGrid, 5);
  rule(colours.wideGrid, 25);
  QPolygon trace;
  for (int x = left; x < right; ++x)
    trace << QPoint(x, (top + bottom) / 2 + static_cast<int>(std::sin(x / 10.0) * (bottom - top) * 0.25));
  painter.setPen(QPen(ToQColor(colours.wave), 1));
  painter.drawPolyline(trace);
  painter.setPen(ToQColor(colours.text));
  painter.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("25mm/s 10mm/mV"));
  painter.restore();
}
