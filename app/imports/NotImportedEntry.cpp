#include "app/imports/NotImportedEntry.h"

QString NotImportedEntry(std::string_view name, const QString& why) {
  QString shown;
  for (const QChar c : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
    shown += c.unicode() < 0x20 || c.unicode() == 0x7F
                 ? QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'))
                 : QString(c);
  QString reason = why;
  reason.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
  return shown + QStringLiteral("：") + reason;
}
