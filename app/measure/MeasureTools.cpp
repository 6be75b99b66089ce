#include "app/measure/MeasureTools.h"

#include "app/measure/ReadOutPlace.h"
#include "app/measure/RectEdges.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace measure {

namespace {

// A rectangle given by its edges, right and bottom excluded; edges given the
// wrong way round are swapped so the text still finds its place.
QRect FromEdges(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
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
  painter.drawText(box, flags | Qt::TextSingleLine | Qt::TextDontClip, text, &letters);
  texts_.push_back(DrawnText{text, box, flags, letters});
}

std::optional<QRect> MeasureTools::Placed(const QPainter& painter, const QString& text, const QRect& box, int flags,
                                          const std::vector<QRect>& obstacles, Moves allowed) const {
  const QRect letters = painter.fontMetrics().boundingRect(box, flags | Qt::TextSingleLine, text);
  const std::optional<QRect> place = ClearPlace(letters, host_.WaveArea(), obstacles, allowed);
  if (!place) return std::nullopt;
  return box.translated(place->topLeft() - letters.topLeft());
}

void MeasureTools::DrawRectangle(QPainter& painter, QPoint a, QPoint b) {
  const QRect wave = host_.WaveArea();
  const int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
  painter.drawLine(x0, y0, x0, y1);
  painter.drawLine(x0, y1, x1, y1);
  painter.drawLine(x1, y1, x1, y0);
  painter.drawLine(x1, y0, x0, y0);

  // Each read-out keeps clear of the lead names, the rectangle's sides and
  // the read-outs drawn before it, whole inside the wave area.
  std::vector<QRect> obstacles = host_.LabelBoxes();
  const int left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
  obstacles.push_back(QRect(left, y0, right - left + 1, 1));
  obstacles.push_back(QRect(left, y1, right - left + 1, 1));
  obstacles.push_back(QRect(x0, top, 1, bottom - top + 1));
  obstacles.push_back(QRect(x1, top, 1, bottom - top + 1));
  auto readOut = [&](const QString& text, const QRect& box, int flags) {
    std::optional<QRect> place = Placed(painter, text, box, flags, obstacles, Moves{});
    if (!place) place = Placed(painter, text, box, flags, {}, Moves{});  // a crowd of names: inside at least
    Text(painter, text, place.value_or(box), flags);
    obstacles.push_back(texts_.back().letters.adjusted(-kReadOutGap, -kReadOutGap, kReadOutGap, kReadOutGap));
  };

  const int dt = PixelsToMs(std::abs(x1 - x0), host_.Speed());
  const int spanLeft = left - 50, spanRight = right + 50;
  const int room = 15 * kGridStep;  // what a read-out needs before it flips side

  if (y1 + 100 - room > BottomOf(wave))
    readOut(QString::asprintf("%d ms", dt), FromEdges(spanLeft, y1 - 100, spanRight, y1),
            Qt::AlignHCenter | Qt::AlignBottom);
  else
    readOut(QString::asprintf("%d ms", dt), FromEdges(spanLeft, y1, spanRight, y1 + 100),
            Qt::AlignHCenter | Qt::AlignTop);

  const QString mv = QString::asprintf("%.3f mv", PixelsToMv(std::abs(y1 - y0), host_.Gain()));
  if (x1 + 5 + room > RightOf(wave))
    readOut(mv, FromEdges(x1 - 100, y0 - 50, x1 - 5, y1 + 50), Qt::AlignRight | Qt::AlignVCenter);
  else
    readOut(mv, FromEdges(x1 + 5, y0 - 50, x1 + 100, y1 + 50), Qt::AlignLeft | Qt::AlignVCenter);

  if (dt != 0) {
    const QString bpm = QString::asprintf("%d bpm", 60000 / dt);
    if (y0 - 100 + room < wave.top())
      readOut(bpm, FromEdges(spanLeft, y0, spanRight, y0 + 100), Qt::AlignHCenter | Qt::AlignTop);
    else
      readOut(bpm, FromEdges(spanLeft, y0 - 100, spanRight, y0), Qt::AlignHCenter | Qt::AlignBottom);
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

  // The complete gaps between the lines, the dragged one first and then
  // outwards, so the dragged interval always carries its read-outs.
  const int dragged = std::min(a.x(), b.x());
  std::vector<int> gaps;
  for (int x = a.x(); x - d > left; x -= d) gaps.push_back(x - d);
  for (int x = a.x(); x + d < right; x += d) gaps.push_back(x);
  std::stable_sort(gaps.begin(), gaps.end(),
                   [&](int p, int q) { return std::abs(p - dragged) < std::abs(q - dragged); });

  // A row of the layout may start at the middle line, its lead name just
  // below it: each text moves away from the line past the names it would
  // cover. A text that finds no such place, or would come up against a text
  // already placed (intervals narrower than the text), is left out there.
  const std::vector<QRect> labels = host_.LabelBoxes();
  struct Pending {
    QString text;
    QRect box;
    int flags;
  };
  std::vector<Pending> pending;
  std::vector<QRect> taken;
  auto place = [&](const QString& text, const QRect& box, int flags, Moves away) {
    const std::optional<QRect> placed = Placed(painter, text, box, flags, labels, away);
    if (!placed) return;
    const QRect letters = painter.fontMetrics().boundingRect(*placed, flags | Qt::TextSingleLine, text);
    const QRect spaced = letters.adjusted(-2 * kReadOutGap, 0, 2 * kReadOutGap, 0);
    if (std::any_of(taken.begin(), taken.end(), [&](const QRect& other) { return other.intersects(spaced); })) return;
    taken.push_back(letters);
    pending.push_back({text, *placed, flags});
  };
  for (int gap : gaps) {
    place(ms, FromEdges(gap, top, gap + d, top + half - k), Qt::AlignHCenter | Qt::AlignBottom,
          Moves{.left = false, .right = false, .down = false});
    if (!bpm.isEmpty())
      place(bpm, FromEdges(gap, bottom - half + k, gap + d, bottom), Qt::AlignHCenter | Qt::AlignTop,
            Moves{.left = false, .right = false, .up = false});
  }

  // The lines stop short of the texts they would cross.
  auto line = [&](int x) {
    std::vector<std::pair<int, int>> breaks;
    for (const QRect& letters : taken)
      if (x >= letters.left() - 1 && x <= RightOf(letters))
        breaks.push_back({letters.top() - 1, BottomOf(letters) + 1});
    std::sort(breaks.begin(), breaks.end());
    int from = top;
    for (const auto& [stop, resume] : breaks) {
      if (stop > from) painter.drawLine(x, from, x, stop - 1);
      from = std::max(from, resume);
    }
    if (from < bottom) painter.drawLine(x, from, x, bottom - 1);
  };
  for (int x = a.x(); x > left; x -= d) line(x);
  for (int x = a.x() + d; x < right; x += d) line(x);
  for (const Pending& text : pending) Text(painter, text.text, text.box, text.flags);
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
