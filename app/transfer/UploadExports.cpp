#include "app/transfer/UploadExports.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex listMutex;  // guards the list file

// Entries end in a zero byte: a path may hold any other byte.
std::vector<std::string> ReadList() {
  std::ifstream in(UploadExportListFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    if (end > start) entries.push_back(bytes.substr(start, end - start));
  return entries;
}

bool WriteList(const std::vector<std::string>& entries) {
  if (entries.empty()) {
    std::error_code error;
    fs::remove(UploadExportListFile(), error);
    return !error;
  }
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry + '\0';
  int error = 0;
  return tavrin::paths::EnsureWorkingFolder() &&
         tavrin::paths::WriteBytesBeside(UploadExportListFile(), tavrin::paths::Placement::ReplaceExisting, bytes,
                                         error);
}

}  // namespace

fs::path UploadExportListFile() { return tavrin::paths::WorkingFolder() / "upload-exports.list"; }

bool NoteUploadExport(const fs::path& xml) {
  std::lock_guard lock(listMutex);
  std::vector<std::string> entries = ReadList();
  if (std::find(entries.begin(), entries.end(), xml.string()) != entries.end()) return true;
  entries.push_back(xml.string());
  return WriteList(entries);
}

void RemoveUploadExport(const fs::path& xml) {
  {
    std::lock_guard lock(listMutex);
    std::error_code error;
    fs::remove(xml, error);
  }
  ForgetUploadExport(xml);
}

void ForgetUploadExport(const fs::path& xml) {
  std::lock_guard lock(listMutex);
  std::vector<std::string> entries = ReadList();
  const auto kept = std::remove(entries.begin(), entries.end(), xml.string());
  if (kept == entries.end()) return;
  entries.erase(kept, entries.end());
  WriteList(entries);
}

int RemoveLeftUploadExports() {
  std::lock_guard lock(listMutex);
  int removed = 0;
  for (const std::string& entry : ReadList()) {
    std::error_code error;
    if (fs::remove(entry, error)) ++removed;
  }
  WriteList({});
  return removed;
}
