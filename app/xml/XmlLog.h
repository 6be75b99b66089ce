#pragma once
// The result log of an XML document: empty elements, one per event, appended
// with no line breaks while the log is shorter than 1000 characters.

#include <string>
#include <string_view>

struct XmlLogEntry {
  explicit XmlLogEntry(std::string_view name) : name(name) {}
  XmlLogEntry& Text(std::string_view attribute, std::string_view value);
  XmlLogEntry& Number(std::string_view attribute, long long value);
  std::string Format() const;

  std::string name;
  std::string attributes;
};

void AppendLog(std::string& log, const XmlLogEntry& entry);
// Appends entries already formatted (a node's notes), entry by entry.
void AppendLogText(std::string& log, std::string_view entries);
