#include "app/print/ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>
#include <mutex>

namespace {
constexpr const char* kIpaexGothicFile = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";
}

void EnsureReportFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    QFontDatabase::addApplicationFont(QString::fromLatin1(kIpaexGothicFile));
    QFont::insertSubstitution(QStringLiteral("Meiryo"), QStringLiteral("IPAexGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
  });
}

QFont ReportFont(const QString& face, int cellHeight) {
  EnsureReportFonts();
  QFont font(face);
  font.setPixelSize(cellHeight);
  font.setHintingPreference(QFont::PreferNoHinting);
  // A Windows height is the whole cell; Qt's pixel size is the em square.
  const double cell = QFontMetricsF(font).height();
  if (cell > 0) {
    const int pixels = static_cast<int>(std::lround(cellHeight * cellHeight / cell));
    font.setPixelSize(pixels > 0 ? pixels : 1);
  }
  return font;
}
