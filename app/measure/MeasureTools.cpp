#include "app/measure/MeasureTools.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace measure {

namespace {

int RightOf(const QRect& rect) { return rect.left() + rect.width(); }
int BottomOf(const QRect& rect) { return rect.top() + rect.height(); }

// A rectangle given by its edges, right and bottom excluded; edges given the
// wrong way round are swapped so the text still finds its place.
QRect FromEdges(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

constexpr int kLabelGap = 2;  // pixels kept between a read-out and a label

// A read-out's place, moved away from the wave area's middle line (up for
// direction < 0, down otherwise) past each label its letters would cover, as
// long as the letters stay inside the wave area; where no such place exists
// the text keeps its first place.
QRect ClearOfLabels(const QFontMetrics& metrics, const QString& text, const QRect& place, int flags, int direction,
                    const std::vector<QRect>& labels, const QRect& wave) {
  QRect moved = place;
  for (size_t tries = 0; tries <= labels.size(); ++tries) {
    const QRect letters = metrics.boundingRect(moved, flags | Qt::TextSingleLine, text);
    const auto covered =
        std::find_if(labels.begin(), labels.end(), [&](const QRect& label) { return label.intersects(letters); });
    if (covered == labels.end()) return moved;
    const int dy = direction < 0 ? covered->top() - kLabelGap - BottomOf(letters)
                                 : BottomOf(*covered) + kLabelGap - letters.top();
    if (letters.top() + dy < wave.top() || BottomOf(letters) + dy > BottomOf(wave)) return place;
    moved.translate(0, dy);
  }
  return place;
}

QColor Complement(const QColor& colour) {
  return QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
}

}  // namespace

int32_t PixelsToMs(int32_t d, int32_t speed) {
  if (speed <= 0) return 0;
  return d * 10000 / speed / kGridStep;
}

double PixelsToMv(int32_t d, int32_t gain) {
  if (gain <= 0) return 0.0;
  return static_cast<double>(d) / gain / kGridStep;
}

bool MeasureTools::OnCommand(int command) {
  switch (command) {
    case kCmdMeasureRectangle: toolMode_ = toolMode_ == kRectangle ? kNoTool : kRectangle; return true;
    case kCmdIntervalCaliper: toolMode_ = toolMode_ == kCaliper ? kNoTool : kCaliper; return true;
    case kCmdMagnifier: toolMode_ = toolMode_ == kMagnifier ? kNoTool : kMagnifier; return true;
    case kCmdToolsOff: toolMode_ = kNoTool; return true;
    case kCmdToolsRectangle: toolMode_ = kRectangle; return true;
    default: return false;
  }
}

QPoint MeasureTools::Clamp(QPoint point) const {
  const QRect wave = host_.WaveArea();
  return QPoint(std::clamp(point.x(), wave.left(), RightOf(wave) - 1),
                std::clamp(point.y(), wave.top(), BottomOf(wave) - 1));
}

void MeasureTools::RestoreScreen() {
  const QRect drawing = host_.DrawingRect();
  QPainter screen(&host_.ScreenImage());
  screen.drawImage(drawing.topLeft(), host_.WindowImage());
  screen.end();
  texts_.clear();
  host_.ScreenChanged(drawing);
}

void MeasureTools::Press(QPoint point) {
  if (host_.Recording() || (toolMode_ != kRectangle && toolMode_ != kCaliper)) return;
  RestoreScreen();
  measureStart_ = measureEnd_ = Clamp(point);
  dragging_ = 1;
}

void MeasureTools::Release() {
  if (host_.Recording() || toolMode_ == kNoTool) return;
  dragging_ = 0;
}

void MeasureTools::Move(QPoint point) {
  if (host_.Recording()) return;
  if (toolMode_ == kMagnifier) {
    DrawLens(point);
    return;
  }
  if (dragging_ == 0 || (toolMode_ != kRectangle && toolMode_ != kCaliper)) return;
  RestoreScreen();
  measureEnd_ = Clamp(point);
  QPainter painter(&host_.ScreenImage());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(host_.WaveArea());
  painter.setPen(QPen(Complement(host_.BackgroundColor()), 1, Qt::SolidLine));
  if (toolMode_ == kRectangle)
    DrawRectangle(painter, measureStart_, measureEnd_);
  else
    DrawCaliper(painter, measureStart_, measureEnd_);
  painter.end();
  host_.ScreenChanged(host_.WaveArea());
}

void MeasureTools::Text(QPainter& painter, const QString& text, const QRect& box, int flags) {
  QRect letters;
  painter.drawText(box, flags | Qt::TextSingleLine, text, &letters);
  texts_.push_back(DrawnText{text, box, flags, letters});
}

void MeasureTools::DrawRectangle(QPainter& painter, QPoint a, QPoint b) {
  const QRect wave = host_.WaveArea();
  const int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
  painter.drawLine(x0, y0, x0, y1);
  painter.drawLine(x0, y1, x1, y1);
  painter.drawLine(x1, y1, x1, y0);
  painter.drawLine(x1, y0, x0, y0);

  const int dt = PixelsToMs(std::abs(x1 - x0), host_.Speed());
  const int spanLeft = std::min(x0, x1) - 50, spanRight = std::max(x0, x1) + 50;
  const int room = 15 * kGridStep;  // what a read-out needs before it flips side

  if (y1 + 100 - room > BottomOf(wave))
    Text(painter, QString::asprintf("%d ms", dt), FromEdges(spanLeft, y1 - 100, spanRight, y1),
         Qt::AlignHCenter | Qt::AlignBottom);
  else
    Text(painter, QString::asprintf("%d ms", dt), FromEdges(spanLeft, y1, spanRight, y1 + 100),
         Qt::AlignHCenter | Qt::AlignTop);

  const QString mv = QString::asprintf("%.3f mv", PixelsToMv(std::abs(y1 - y0), host_.Gain()));
  if (x1 + 5 + room > RightOf(wave))
    Text(painter, mv, FromEdges(x1 - 100, y0 - 50, x1 - 5, y1 + 50), Qt::AlignRight | Qt::AlignVCenter);
  else
    Text(painter, mv, FromEdges(x1 + 5, y0 - 50, x1 + 100, y1 + 50), Qt::AlignLeft | Qt::AlignVCenter);

  if (dt != 0) {
    const QString bpm = QString::asprintf("%d bpm", 60000 / dt);
    if (y0 - 100 + room < wave.top())
      Text(painter, bpm, FromEdges(spanLeft, y0, spanRight, y0 + 100), Qt::AlignHCenter | Qt::AlignTop);
    else
      Text(painter, bpm, FromEdges(spanLeft, y0 - 100, spanRight, y0), Qt::AlignHCenter | Qt::AlignBottom);
  }
}

void MeasureTools::DrawCaliper(QPainter& painter, QPoint a, QPoint b) {
  const int d = std::abs(b.x() - a.x());
  if (d < 2) return;
  const QRect wave = host_.WaveArea();
  const int top = wave.top(), bottom = BottomOf(wave), left = wave.left(), right = RightOf(wave);
  const int dt = PixelsToMs(d, host_.Speed());
  const QString ms = QString::asprintf("%d ms", dt);
  const QString bpm = dt != 0 ? QString::asprintf("%d bpm", 60000 / dt) : QString();
  const int speed = host_.Speed();
  const int k = speed > 0 ? (10000 / speed) / kGridStep : 0;  // keeps the texts off the middle line
  const int half = (bottom - top) / 2;
  // A row of the layout may start at the middle line, its lead name just
  // below it: each text moves away from the line past the names it would cover.
  const std::vector<QRect> labels = host_.LabelBoxes();
  const QFontMetrics metrics = painter.fontMetrics();
  auto placed = [&](const QString& text, const QRect& place, int flags, int direction) {
    Text(painter, text, ClearOfLabels(metrics, text, place, flags, direction, labels, wave), flags);
  };
  auto gapTexts = [&](int from, int to) {
    placed(ms, FromEdges(from, top, to, top + half - k), Qt::AlignHCenter | Qt::AlignBottom, -1);
    placed(bpm, FromEdges(from, bottom - half + k, to, bottom), Qt::AlignHCenter | Qt::AlignTop, 1);
  };
  for (int x = a.x(); x > left; x -= d) {
    painter.drawLine(x, top, x, bottom - 1);
    if (x - d > left) gapTexts(x - d, x);
  }
  for (int x = a.x(); x < right; x += d) {
    painter.drawLine(x, top, x, bottom - 1);
    if (x + d < right) gapTexts(x, x + d);
  }
}

void MeasureTools::DrawLens(QPoint point) {
  const QRect wave = host_.WaveArea();
  if (!wave.contains(point)) {
    RestoreScreen();
    return;
  }
  const QRect drawing = host_.DrawingRect();
  const QImage& window = host_.WindowImage();
  lensImage_ = window.copy();
  // The lens works in window-image coordinates; only the part of the square
  // that lies in the picture is enlarged, each pixel keeping its place.
  const QPoint centre = point - drawing.topLeft();
  const QRect source = QRect(centre.x() - 50, centre.y() - 50, 100, 100) & window.rect();
  if (!source.isEmpty()) {
    const QRect target(centre.x() + 2 * (source.left() - centre.x()), centre.y() + 2 * (source.top() - centre.y()),
                       2 * source.width(), 2 * source.height());
    QPainter lens(&lensImage_);
    lens.setRenderHint(QPainter::SmoothPixmapTransform, true);
    lens.drawImage(target, window, source);
  }
  QPainter screen(&host_.ScreenImage());
  screen.setClipRect(wave);
  screen.drawImage(drawing.topLeft(), lensImage_);
  screen.end();
  texts_.clear();
  host_.ScreenChanged(drawing);
}

}  // namespace measure
