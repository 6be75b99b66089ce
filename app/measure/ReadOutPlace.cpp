#include "app/measure/ReadOutPlace.h"

#include "app/measure/RectEdges.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <set>
#include <utility>

namespace measure {

namespace {

// Moves the letters inside the area in the allowed ways; no value when they
// do not fit or would have to move a way that is not allowed.
std::optional<QRect> Inside(QRect letters, const QRect& area, Moves allowed) {
  if (letters.width() > area.width() || letters.height() > area.height()) return std::nullopt;
  if (letters.left() < area.left()) {
    if (!allowed.right) return std::nullopt;
    letters.moveLeft(area.left());
  } else if (RightOf(letters) > RightOf(area)) {
    if (!allowed.left) return std::nullopt;
    letters.moveLeft(RightOf(area) - letters.width());
  }
  if (letters.top() < area.top()) {
    if (!allowed.down) return std::nullopt;
    letters.moveTop(area.top());
  } else if (BottomOf(letters) > BottomOf(area)) {
    if (!allowed.up) return std::nullopt;
    letters.moveTop(BottomOf(area) - letters.height());
  }
  return letters;
}

const QRect* FirstMet(const QRect& letters, const std::vector<QRect>& obstacles) {
  const auto met = std::find_if(obstacles.begin(), obstacles.end(),
                                [&](const QRect& obstacle) { return obstacle.intersects(letters); });
  return met == obstacles.end() ? nullptr : &*met;
}

}  // namespace

std::optional<QRect> ClearPlace(const QRect& letters, const QRect& area, const std::vector<QRect>& obstacles,
                                Moves allowed) {
  const std::optional<QRect> start = Inside(letters, area, allowed);
  if (!start) return std::nullopt;
  // Places by how far they lie from the asked one; each place that meets an
  // obstacle leads to the places just past that obstacle's four sides. The
  // bound only guards against a pathological crowd of obstacles.
  using Candidate = std::pair<int, QPoint>;
  const auto farther = [](const Candidate& a, const Candidate& b) { return a.first > b.first; };
  std::priority_queue<Candidate, std::vector<Candidate>, decltype(farther)> queue(farther);
  std::set<std::pair<int, int>> seen;
  const auto distance = [&](const QRect& place) {
    return std::abs(place.left() - letters.left()) + std::abs(place.top() - letters.top());
  };
  const auto push = [&](const QRect& place) {
    if (seen.insert({place.left(), place.top()}).second) queue.push({distance(place), place.topLeft()});
  };
  push(*start);
  for (int expanded = 0; !queue.empty() && expanded < 1000; ++expanded) {
    QRect place = letters;
    place.moveTopLeft(queue.top().second);
    queue.pop();
    const QRect* met = FirstMet(place, obstacles);
    if (met == nullptr) return place;
    const std::pair<bool, QPoint> steps[] = {
        {allowed.left, QPoint(met->left() - kReadOutGap - RightOf(place), 0)},
        {allowed.right, QPoint(RightOf(*met) + kReadOutGap - place.left(), 0)},
        {allowed.up, QPoint(0, met->top() - kReadOutGap - BottomOf(place))},
        {allowed.down, QPoint(0, BottomOf(*met) + kReadOutGap - place.top())},
    };
    for (const auto& [permitted, step] : steps) {
      if (!permitted) continue;
      const std::optional<QRect> moved = Inside(place.translated(step), area, allowed);
      if (moved) push(*moved);
    }
  }
  return std::nullopt;
}

}  // namespace measure
