#pragma once
// Where a measuring read-out may be drawn: whole inside the wave area and
// clear of what must stay readable (lead names, the tool's own lines, the
// other read-outs). Rectangles are half-open, as in MeasureHost.

#include <QRect>

#include <optional>
#include <vector>

namespace measure {

inline constexpr int kReadOutGap = 2;  // pixels kept between a read-out and what it keeps clear of

// The ways a read-out may be moved from the place it asks for.
struct Moves {
  bool left = true, right = true, up = true, down = true;
};

// The nearest place for letters (the rectangle the text's letters take at
// the place it asks for) that lies whole inside area and meets no obstacle,
// reached by moving only in the allowed ways: the letters are first moved
// inside the area, then past each obstacle they meet, nearest first. No value
// when no such place exists (letters larger than the area, or walled in).
std::optional<QRect> ClearPlace(const QRect& letters, const QRect& area, const std::vector<QRect>& obstacles,
                                Moves allowed);

}  // namespace measure
