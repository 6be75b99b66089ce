#include "app/review/ScreenStyle.h"

#include "app/fonts/DrawingFonts.h"

QFont ScreenFont(const QString& face, int pixelHeight, bool bold) {
  QFont font = tavrin::fonts::DrawingFont(face);
  font.setPixelSize(pixelHeight);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  // Pixel-exact edges: the last column and row belong to the shadow.
  const int left = rect.left(), top = rect.top(), right = rect.left() + rect.width() - 1,
            bottom = rect.top() + rect.height() - 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(left, top, rect.width() - 1, 1), topLeft);
  painter.fillRect(QRect(left, top, 1, rect.height() - 1), topLeft);
  painter.fillRect(QRect(left, bottom, rect.width(), 1), bottomRight);
  painter.fillRect(QRect(right, top, 1, rect.height()), bottomRight);
  painter.restore();
}

void DrawPanelFrame(QPainter& painter, const QRect& rect) {
  Draw3dRect(painter, rect, kColor3dHighlight, kColor3dShadow);
  // BDR_SUNKENOUTER: shadow at the top and left, highlight at the bottom and right.
  Draw3dRect(painter, rect.adjusted(4, 4, -4, -4), kColor3dShadow, kColor3dHighlight);
}
