#include "app/imports/PrivateProfile.h"

#include "app/controls/TextConversions.h"
#include "platform/paths/PrivateFiles.h"


#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "[name]" -> name; nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// Cuts UTF-8 text after `limit` characters.
std::string CutCharacters(std::string_view text, size_t limit) {
  size_t characters = 0, at = 0;
  while (at < text.size()) {
    if ((static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) {
      if (characters == limit) break;
      ++characters;
    }
    ++at;
  }
  return std::string(text.substr(0, at));
}

// One line from disk into UTF-8: Shift_JIS as written; a line that is not
// valid Shift_JIS but valid UTF-8 is kept as it is; otherwise bytes that are
// neither become '?'.
std::string LineFromDisk(std::string_view bytes) {
  if (auto text = Cp932ToUtf8(bytes)) return *text;
  if (ConvertText(bytes, TextEncoding::Utf8, TextEncoding::Utf8)) return std::string(bytes);
  std::string text;
  for (char c : bytes) text.push_back(static_cast<uint8_t>(c) < 0x80 ? c : '?');
  return text;
}

// One line to disk: Shift_JIS; a character it cannot hold becomes '?'.
std::string LineToDisk(std::string_view utf8) {
  if (auto bytes = Utf8ToCp932(utf8)) return *bytes;
  std::string bytes;
  size_t at = 0;
  while (at < utf8.size()) {
    size_t length = 1;
    while (at + length < utf8.size() && (static_cast<uint8_t>(utf8[at + length]) & 0xC0) == 0x80) ++length;
    if (auto one = Utf8ToCp932(utf8.substr(at, length))) bytes += *one;
    else bytes.push_back('?');
    at += length;
  }
  return bytes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeProfileStruct(const void* data, size_t size) {
  static const char* const kDigits = "0123456789ABCDEF";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
    sum = static_cast<uint8_t>(sum + bytes[i]);
  }
  text.push_back(kDigits[sum >> 4]);
  text.push_back(kDigits[sum & 15]);
  return text;
}

bool DecodeProfileStruct(std::string_view text, void* data, size_t size) {
  if (text.size() != 2 * size + 2) return false;
  std::vector<uint8_t> bytes(size + 1);
  for (size_t i = 0; i <= size; ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != bytes[size]) return false;
  std::memcpy(data, bytes.data(), size);
  return true;
}

bool PrivateProfile::Load() {
  lines_.clear();
  std::error_code error;
  if (!fs::exists(path_, error)) return !error;
  std::ifstream file(path_, std::ios::binary);
  if (!file) return false;
  std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string_view line(raw.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back({LineFromDisk(line)});
    start = end + 1;
  }
  return true;
}

bool PrivateProfile::Save() const {
  std::string bytes;
  for (const Line& line : lines_) bytes += LineToDisk(line.text) + "\r\n";
  int error = 0;
  return tavrin::paths::WriteBytesBeside(path_, tavrin::paths::Placement::ReplaceExisting, bytes, error);
}

std::optional<size_t> PrivateProfile::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    if (name && SameName(*name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<size_t> PrivateProfile::FindKey(size_t header, std::string_view key) const {
  const std::string_view wanted = Trim(key);
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i].text;
    if (SectionName(line)) break;
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (SameName(Trim(line.substr(0, equals)), wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> PrivateProfile::GetString(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto at = FindKey(*header, key);
  if (!at) return std::nullopt;
  const std::string& line = lines_[*at].text;
  std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return CutCharacters(value, kProfileTextLimit);
}

bool PrivateProfile::GetStruct(std::string_view section, std::string_view key, void* data, size_t size) const {
  const auto header = FindSection(section);
  if (!header) return false;
  const auto at = FindKey(*header, key);
  if (!at) return false;
  const std::string& line = lines_[*at].text;
  return DecodeProfileStruct(Trim(std::string_view(line).substr(line.find('=') + 1)), data, size);
}

void PrivateProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break in a value would start a line of its own on disk.
  std::string text(value);
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  const std::string line = std::string(Trim(key)) + "=" + text;
  auto header = FindSection(section);
  if (!header) {
    lines_.push_back({"[" + std::string(Trim(section)) + "]"});
    lines_.push_back({line});
    return;
  }
  if (const auto at = FindKey(*header, key)) {
    lines_[*at].text = line;
    return;
  }
  // After the section's last line that is not blank.
  size_t insert = *header + 1;
  for (size_t i = *header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i)
    if (!Trim(lines_[i].text).empty()) insert = i + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), Line{line});
}

void PrivateProfile::WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size) {
  WriteString(section, key, EncodeProfileStruct(data, size));
}

std::vector<std::string> PrivateProfile::Sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_)
    if (const auto name = SectionName(line.text)) names.emplace_back(*name);
  return names;
}
