#include "app/print/ReportFonts.h"

#include "app/fonts/DrawingFonts.h"

#include <QFontMetricsF>

#include <cmath>

QFont ReportFont(const QString& face, int cellHeight) {
  QFont font = tavrin::fonts::DrawingFont(face);
  font.setPixelSize(cellHeight);
  font.setHintingPreference(QFont::PreferNoHinting);
  // The report's heights are whole text cells; Qt's pixel size is the em square.
  const double cell = QFontMetricsF(font).height();
  if (cell > 0) {
    const int pixels = static_cast<int>(std::lround(cellHeight * cellHeight / cell));
    font.setPixelSize(pixels > 0 ? pixels : 1);
  }
  return font;
}
