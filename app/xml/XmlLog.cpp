#include "app/xml/XmlLog.h"

#include "app/xml/XmlReferences.h"

namespace {
constexpr size_t kLogLimit = 1000;
}

XmlLogEntry& XmlLogEntry::Text(std::string_view attribute, std::string_view value) {
  attributes += ' ';
  attributes += attribute;
  attributes += "=\"";
  attributes += EscapeText(value, true, false);
  attributes += '"';
  return *this;
}

XmlLogEntry& XmlLogEntry::Number(std::string_view attribute, long long value) {
  attributes += ' ';
  attributes += attribute;
  attributes += "=\"" + std::to_string(value) + '"';
  return *this;
}

std::string XmlLogEntry::Format() const { return '<' + name + attributes + "/>"; }

void AppendLog(std::string& log, const XmlLogEntry& entry) {
  if (log.size() < kLogLimit) log += entry.Format();
}

void AppendLogText(std::string& log, std::string_view entries) {
  // Each entry is one "<.../>" element.
  size_t at = 0;
  while (at < entries.size()) {
    size_t end = entries.find("/>", at);
    end = end == std::string_view::npos ? entries.size() : end + 2;
    if (log.size() < kLogLimit) log.append(entries.substr(at, end - at));
    at = end;
  }
}
