#include "app/records/android/AndroidFileList.h"

#include "platform/paths/Paths.h"

#include <algorithm>

std::vector<AndroidListEntry> ParseAndroidFileList(std::string_view content) {
  std::vector<AndroidListEntry> entries;
  bool first = true;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('&', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view piece = content.substr(at, end - at);
    at = end + 1;
    if (first) {
      piece.remove_prefix(std::min<size_t>(2, piece.size()));  // the header, read and dropped
      first = false;
    }
    if (piece.empty()) continue;
    // Every piece is kept, usable or not: the list written back must not lose
    // what this sync did not handle.
    AndroidListEntry entry;
    entry.status = std::string(piece.substr(0, std::min<size_t>(2, piece.size())));
    entry.rawName = std::string(piece.substr(entry.status.size()));
    // Only a plain record file's name is used: something before ".xml", nothing
    // after, no folder part. Reducing "a/b.xml" to "b.xml" would pull and mark
    // another file than the one the entry names.
    if (tavrin::paths::IsPlainFileName(entry.rawName)) entry.name = entry.rawName;
    if (entry.name.size() <= 4 || !entry.name.ends_with(".xml")) entry.name.clear();
    entry.wanted = entry.status != "1_" && entry.status != "3_";
    entry.replaces = entry.wanted && entry.status != "0_";
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string RewriteAndroidFileList(const std::vector<AndroidListEntry>& entries,
                                   const std::vector<std::string>& storedNames, bool markDeleted) {
  std::string out = "1@";
  for (const AndroidListEntry& entry : entries) {
    const bool stored = entry.alreadyStored ||
                        (entry.pulled && !entry.name.empty() &&
                         std::find(storedNames.begin(), storedNames.end(), entry.name) != storedNames.end());
    out += stored ? (markDeleted ? "3_" : "1_") : entry.status;
    out += entry.rawName;
    out += '&';
  }
  return out;
}
