#include "app/review/StringTable.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <mutex>

namespace {

QHash<int, QString> ReadTable() {
  QHash<int, QString> table;
  QFile file(QStringLiteral(":/strings/strings.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return table;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab <= 0) continue;
    bool ok = false;
    const int id = line.left(tab).toInt(&ok);
    if (!ok) continue;
    QString text = line.mid(tab + 1);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    table.insert(id, text);
  }
  return table;
}

}  // namespace

QString LoadString(int id) {
  static std::once_flag once;
  static QHash<int, QString> table;
  std::call_once(once, [] { table = ReadTable(); });
  return table.value(id);
}
