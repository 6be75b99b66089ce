#include "platform/handheld/RemoteApi.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The storage folder while connected.
std::optional<fs::path>& Storage() {
  static std::optional<fs::path> storage;
  return storage;
}

// Splits "\folder\name" into its components, each reduced to a final one;
// nothing when a component is empty, "." or "..".
std::optional<fs::path> LocalPathOf(std::string_view handheldPath) {
  if (!Storage()) return std::nullopt;
  fs::path path = *Storage();
  size_t start = 0;
  bool any = false;
  while (start <= handheldPath.size()) {
    size_t end = handheldPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = handheldPath.size();
    const std::string_view part = handheldPath.substr(start, end - start);
    if (!part.empty()) {
      const std::string component = tavrin::paths::FinalComponent(part);
      if (component.empty() || component != part) return std::nullopt;
      path /= component;
      any = true;
    }
    start = end + 1;
  }
  if (!any) return std::nullopt;
  return path;
}

// '*' matches any run of characters; everything else itself, case-insensitively
// as the recorder's file system does.
bool Matches(std::string_view name, std::string_view pattern) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool CRAPI::Connect() {
  if (Storage()) return true;
  const char* folder = std::getenv(kHandheldFolderVariable);
  if (folder == nullptr || *folder == '\0') return false;
  std::error_code error;
  const fs::path root(folder);
  if (!root.is_absolute() || !fs::is_directory(root, error)) return false;
  Storage() = root;
  return true;
}

void CRAPI::Disconnect() { Storage().reset(); }

bool CRAPI::IsConnected() { return Storage().has_value(); }

bool CRAPI::CopyFileFromDevice(std::string_view handheldPath, const std::string& localPath) {
  if (!Storage()) return false;
  const std::optional<fs::path> source = LocalPathOf(handheldPath);
  std::error_code error;
  int copyError = 0;
  if (!source || !fs::is_regular_file(*source, error)) {
    // The local file is made before the handheld's is looked for, so a
    // file that is not there leaves an empty one.
    tavrin::paths::WriteBytesBeside(localPath, tavrin::paths::Placement::ReplaceExisting, {}, copyError);
    return false;
  }
  return tavrin::paths::CopyFileBeside(*source, localPath, tavrin::paths::Placement::ReplaceExisting, copyError);
}

std::vector<std::string> CRAPI::FindFiles(std::string_view pattern) {
  std::vector<std::string> names;
  const size_t cut = pattern.find_last_of("\\/");
  const std::string_view folderPart = cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut);
  const std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::optional<fs::path> folder = folderPart.find_first_not_of("\\/") == std::string_view::npos
                                       ? Storage()
                                       : LocalPathOf(folderPart);
  if (!folder) return names;
  std::error_code error;
  for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (Matches(name, namePattern)) names.push_back(name);
  }
  return names;
}

bool CRAPI::DeleteFile(std::string_view handheldPath) {
  const std::optional<fs::path> path = LocalPathOf(handheldPath);
  std::error_code error;
  return path && fs::is_regular_file(*path, error) && fs::remove(*path, error);
}
