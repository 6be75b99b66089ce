#include "app/reanalysis/DiagnosisText.h"

#include <cmath>

QString StatementsToLines(const QString& statements) {
  const QString lineEnd = QStringLiteral("\r\n");
  QString text, line;
  for (const QChar c : statements) {
    if (c == QLatin1Char(' ')) {
      text += line + lineEnd;
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.isEmpty()) text += line + lineEnd;
  if (text.size() > kDiagnosisLimit) text = text.left(kDiagnosisLimit - 2) + lineEnd;
  return text;
}

QString LinesToStatements(const QString& lines) {
  QString text = lines;
  text.remove(QLatin1Char('\r'));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool DiagnosisFits(const QString& text, const QString& addition) {
  return text.size() + addition.size() + 2 <= kDiagnosisLimit;
}

bool AppendDiagnosisLine(QString& text, const QString& addition) {
  if (!DiagnosisFits(text, addition)) return false;
  text += addition + QStringLiteral("\r\n");
  return true;
}

int FridericiaQtc(int qt, int hr) {
  if (hr <= 0) return qt;
  return static_cast<int>(qt / std::cbrt(60.0 / hr));
}
