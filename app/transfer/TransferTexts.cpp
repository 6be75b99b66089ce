#include "app/transfer/TransferTexts.h"

#include "app/review/StringTable.h"

QString FormatText(const QString& format, const QStringList& arguments) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
        (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('d')) && next < arguments.size()) {
      out += arguments[next++];
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

QString FormatString(int id, const QStringList& arguments) { return FormatText(LoadString(id), arguments); }

QString MessageWithCause(const QString& message, const QString& cause) {
  const QString trimmed = cause.trimmed();
  return trimmed.isEmpty() ? message : message + QLatin1Char('\n') + trimmed;
}
