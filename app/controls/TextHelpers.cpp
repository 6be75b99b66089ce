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
