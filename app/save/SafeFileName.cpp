#include "app/save/SafeFileName.h"

QString SafeFileNameComponent(const QString& text) {
  QString safe;
  safe.reserve(text.size());
  for (const QChar c : text) {
    const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
    safe += refused ? QChar(u'_') : c;
  }
  if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) return QStringLiteral("_");
  return safe;
}
