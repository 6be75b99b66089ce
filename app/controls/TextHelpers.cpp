#include "app/controls/TextHelpers.h"

std::string GetFileBaseName(std::string_view path, bool stripExtension) {
  const size_t separator = path.find_last_of("\\/");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (stripExtension && !name.empty()) {
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
  }
  return std::string(name);
}

std::string FormatMinnesotaCode(int code) {
  if (code <= 0) return std::string();
  const std::string digits = std::to_string(code);
  std::string text;
  for (char digit : digits) {
    if (!text.empty()) text += '-';
    text += digit;
  }
  return text;
}

QString SplitTextAndNumber(const QString& text, int32_t* number) {
  const qsizetype bracket = text.indexOf(QLatin1Char('('));
  if (bracket < 0) return text;
  if (number != nullptr) {
    const QString after = text.mid(bracket + 1).trimmed();
    qsizetype end = 0;
    if (end < after.size() && (after[end] == QLatin1Char('-') || after[end] == QLatin1Char('+'))) ++end;
    while (end < after.size() && after[end].isDigit() && after[end].unicode() < 128) ++end;
    bool ok = false;
    const int32_t value = after.left(end).toInt(&ok);
    *number = ok ? value : 0;
  }
  return text.left(bracket);
}
