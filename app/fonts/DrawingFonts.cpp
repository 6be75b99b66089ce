#include "app/fonts/DrawingFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QGuiApplication>

#include <mutex>

namespace tavrin::fonts {
namespace {

struct StandIn {
  const char* face;
  const char* family;
};

constexpr StandIn kStandIns[] = {
    {"Times New Roman", "Liberation Serif"},
    {"MS Gothic", "IPAGothic"},
    {"Meiryo", "IPAexGothic"},
    {"微软雅黑", "IPAexGothic"},
    {"IPAexGothic", "IPAexGothic"},
    {"Verdana", "DejaVu Sans"},
    {"Impact", "DejaVu Sans Condensed"},
};

// IPAexGothic is also the report's own font: loaded from its file whether or
// not fontconfig knows it.
void LoadPrivateFonts() {
  static std::once_flag once;
  std::call_once(once, [] { QFontDatabase::addApplicationFont(QString::fromLatin1(kIpaexGothicFile)); });
}

// Only the families the font database lists: hasFamily() would accept a name
// that fontconfig maps onto some other face.
bool IsInstalled(const QString& family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }

}  // namespace

QString DrawingFamily(const QString& face) {
  LoadPrivateFonts();
  for (const StandIn& standIn : kStandIns) {
    if (face != QString::fromUtf8(standIn.face)) continue;
    const QString family = QString::fromUtf8(standIn.family);
    if (IsInstalled(family)) return family;
    break;
  }
  if (IsInstalled(face)) return face;
  return QGuiApplication::font().family();
}

QFont DrawingFont(const QString& face) {
  QFont font;
  font.setFamilies({DrawingFamily(face)});
  return font;
}

QFont FitDigitsToStep(QFont font, int step, int gap) {
  const auto fits = [step, gap](const QFont& candidate) {
    const QFontMetrics metrics(candidate);
    for (char digit = '0'; digit <= '9'; ++digit) {
      const QChar character = QLatin1Char(digit);
      const QRect ink = metrics.boundingRect(character);
      const int advance = metrics.horizontalAdvance(character);
      // Right-aligned at the cell's right edge, the ink spans
      // [edge - advance + ink.left, edge - advance + ink.right].
      if (advance - ink.left() > step - gap || ink.right() >= advance) return false;
    }
    return true;
  };
  for (int stretch = 100; stretch > 50 && !fits(font); stretch -= 2) font.setStretch(stretch - 2);
  return font;
}

}  // namespace tavrin::fonts
