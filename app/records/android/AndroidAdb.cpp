#include "app/records/android/AndroidAdb.h"

#include "platform/paths/PrivateFiles.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>

namespace {

constexpr const char* kAdb = "adb";

int CountOccurrences(const char* text, const char* pattern) {
  int count = 0;
  for (int at = CExecuteCmd::FindText(pattern, text, 0); at >= 0;
       at = CExecuteCmd::FindText(pattern, text, at + 1))
    ++count;
  return count;
}

// The serial of the first line that lists a ready tablet ("<serial>\tdevice").
std::string ReadySerial(std::string_view output) {
  while (!output.empty()) {
    const size_t end = std::min(output.find('\n'), output.size());
    std::string_view line = output.substr(0, end);
    output.remove_prefix(std::min(end + 1, output.size()));
    const size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos || gap == 0) continue;
    std::string_view state = line.substr(gap);
    while (!state.empty() && (state.front() == ' ' || state.front() == '\t')) state.remove_prefix(1);
    while (!state.empty() && (state.back() == ' ' || state.back() == '\t' || state.back() == '\r')) state.remove_suffix(1);
    if (state == "device") return std::string(line.substr(0, gap));
  }
  return {};
}

}  // namespace

CAndroidAdb::CAndroidAdb(std::filesystem::path programFolder, std::chrono::milliseconds silenceLimit)
    : CExecuteCmd(std::move(programFolder)) {
  SetSilenceLimit(silenceLimit);
}

CAndroidAdb::~CAndroidAdb() = default;

const char* CAndroidAdb::RunAdb(const std::vector<std::string>& arguments) {
  if (m_fellSilent) return nullptr;
  const char* output = Execute(kAdb, arguments, true);
  if (LastRunFellSilent()) {
    m_fellSilent = true;
    return nullptr;
  }
  // adb may still be settling its server after it printed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return output;
}

bool CAndroidAdb::Init(const std::filesystem::path& localFolder, bool markDeleted) {
  // adb needs nothing else beside it here.
  if (!CheckFiles(kAdb, kAdb)) return false;
  m_localFolder = localFolder;
  m_markDeleted = markDeleted;
  Execute(kAdb, {"devices"}, false);
  if (LastRunFellSilent()) m_fellSilent = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return true;
}

int CAndroidAdb::CountDevices() {
  const char* output = RunAdb({"devices"});
  // "List of devices attached" names the word once; each ready tablet once more.
  const int count = output == nullptr ? 0 : CountOccurrences(output, "device");
  m_serial = count == 2 ? ReadySerial(output) : std::string();
  // A tablet waiting for the user to allow this computer lists as "unauthorized".
  if (count < 2) return output != nullptr && CountOccurrences(output, "\tunauthorized") > 0 ? kTabletNotAllowed : -1;
  return count == 2 ? 1 : 2;
}

bool CAndroidAdb::Pull(const std::string& remote) {
  const char* output = RunAdb({"pull", remote, m_localFolder.string()});
  return output != nullptr && CExecuteCmd::FindText("file pulled", output, 0) >= 0;
}

bool CAndroidAdb::ReadFileList() {
  m_entries.clear();
  m_listRead = false;
  if (m_localFolder.empty()) return false;
  if (!Pull(std::string(kTabletRecordFolder) + kTabletListFileName)) return false;
  std::ifstream file(m_localFolder / kTabletListFileName, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  m_entries = ParseAndroidFileList(content);
  m_listRead = true;
  return true;
}

int CAndroidAdb::SkipStoredEntries(const std::function<bool(const std::string& name)>& stored) {
  int count = 0;
  for (AndroidListEntry& entry : m_entries) {
    if (!entry.wanted || entry.replaces || entry.name.empty() || !stored(entry.name)) continue;
    entry.alreadyStored = true;
    ++count;
  }
  return count;
}

int CAndroidAdb::PullNewFiles() {
  int count = 0;
  for (AndroidListEntry& entry : m_entries) {
    if (!entry.wanted || entry.alreadyStored || entry.name.empty() || m_fellSilent) continue;
    entry.pulled = Pull(kTabletRecordFolder + entry.name);
    if (entry.pulled) ++count;
  }
  return count;
}

bool CAndroidAdb::WriteFileList(const std::vector<std::string>& storedNames) {
  if (!m_listRead) return false;
  const std::filesystem::path listPath = m_localFolder / kTabletListFileName;
  int writeError = 0;
  if (!tavrin::paths::WriteBytesBeside(listPath, tavrin::paths::Placement::ReplaceExisting,
                                       RewriteAndroidFileList(m_entries, storedNames, m_markDeleted), writeError))
    return false;
  const bool pushed = PushToTablet(listPath);
  std::error_code error;
  std::filesystem::remove(listPath, error);
  return pushed;
}

bool CAndroidAdb::PushToTablet(const std::filesystem::path& localFile) {
  if (localFile.empty()) return false;
  const char* output = RunAdb({"push", localFile.string(), kTabletRecordFolder});
  return output != nullptr && CExecuteCmd::FindText("file pushed", output, 0) >= 0;
}

std::vector<std::string> CAndroidAdb::ReplaceNames() const {
  std::vector<std::string> names;
  for (const AndroidListEntry& entry : m_entries)
    if (entry.replaces && entry.pulled) names.push_back(entry.name);
  return names;
}
