#pragma once
// The edges just past a rectangle: QRect's own right() and bottom() are the
// last pixel inside, one less than where the next rectangle begins.

#include <QRect>

inline int RightOf(const QRect& rect) { return rect.left() + rect.width(); }
inline int BottomOf(const QRect& rect) { return rect.top() + rect.height(); }
