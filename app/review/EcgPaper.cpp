#include "app/review/EcgPaper.h"

#include "app/review/ScreenStyle.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void DrawRun(QPainter& target, int x, int top, int n, const std::vector<QRgb>& column0,
             const std::vector<QRgb>& column1) {
  QImage run(2, n, QImage::Format_RGB32);
  for (int i = 0; i < n; ++i) {
    run.setPixel(0, i, column0[i]);
    run.setPixel(1, i, column1[i]);
  }
  target.drawImage(x, top, run);
}

void DrawGridLines(QPainter& painter, const QRect& area, int step, const QColor& colour) {
  painter.setPen(QPen(colour, 1));
  for (int x = area.left(); x < area.left() + area.width(); x += step)
    painter.drawLine(x, area.top(), x, area.top() + area.height() - 1);
  for (int y = area.top(); y < area.top() + area.height(); y += step)
    painter.drawLine(area.left(), y, area.left() + area.width() - 1, y);
}

}  // namespace

void DrawEcgGrid(QPainter& painter, const QRect& area, int gridStep, ColorRef thin, ColorRef wide) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawGridLines(painter, area, gridStep, ToQColor(thin));
  DrawGridLines(painter, area, 5 * gridStep, ToQColor(wide));
  painter.restore();
}

void DrawShadedSegment(QPainter& target, QPoint from, QPoint to, int colourScheme, QRgb wave, int maxHeight) {
  if (colourScheme < 0) return;
  if (colourScheme >= 3) {
    target.drawLine(from, to);
    return;
  }
  if (from.y() == to.y()) {
    DrawRun(target, from.x(), from.y(), 1, {wave}, {wave});
    return;
  }
  const int n = std::min(std::abs(to.y() - from.y()) + 1, std::max(1, maxHeight));
  // Single precision, as the shades were always computed.
  const float k = (colourScheme == 1 ? 200.0F : 150.0F) / static_cast<float>(n > 1 ? n - 1 : 1);
  const bool down = from.y() < to.y();
  std::vector<QRgb> column0(n), column1(n);
  auto colour = [colourScheme](int shade) {
    const int s = shade & 0xFF;
    switch (colourScheme) {
      case 1: return qRgb(s, s, s);
      case 2: return qRgb(s, s, 60);
      default: return qRgb(0, s, 0);
    }
  };
  for (int i = 0; i < n; ++i) {
    if (colourScheme == 1) {
      const int high = static_cast<int>(200 - static_cast<float>(i) * k);
      const int low = static_cast<int>(static_cast<float>(i) * k);
      column0[i] = colour(down ? low : high);
      column1[i] = colour(down ? high : low);
    } else {
      const int high = static_cast<int>(255 - static_cast<float>(i) * k);
      const int low = static_cast<int>(105 + static_cast<float>(i) * k);
      column0[i] = colour(down ? high : low);
      column1[i] = colour(down ? low : high);
    }
  }
  DrawRun(target, from.x(), std::min(from.y(), to.y()), n, column0, column1);
}

void DrawMarkerStrip(QPainter& target, QPoint from, QPoint to, QRgb wave, int maxHeight) {
  if (from.y() == to.y()) {
    DrawRun(target, from.x(), from.y(), 1, {qRgb(255, 60, 60)}, {wave});
    return;
  }
  const int n = std::min(std::abs(to.y() - from.y()) + 1, std::max(1, maxHeight));
  const float k = 100.0F / static_cast<float>(n > 1 ? n - 1 : 1);
  const bool down = from.y() < to.y();
  std::vector<QRgb> column0(n), column1(n);
  for (int i = 0; i < n; ++i) {
    const int falling = static_cast<int>(255 - static_cast<float>(i) * k) & 0xFF;
    const int rising = static_cast<int>(155 + static_cast<float>(i) * k) & 0xFF;
    column0[i] = qRgb(down ? falling : rising, 60, 60);
    column1[i] = qRgb(down ? rising : falling, 60, 60);
  }
  DrawRun(target, from.x(), down ? from.y() : to.y(), n, column0, column1);
}
