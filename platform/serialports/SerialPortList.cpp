#include "platform/serialports/SerialPortList.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace tavrin::serial {

namespace {

struct DeviceFamily {
  std::string_view prefix;
  int firstNumber;
  int count;  // devices 0 to count - 1 have numbers
  SerialPortKind kind;
};

constexpr DeviceFamily kFamilies[] = {
    {"ttyS", 1, 50, SerialPortKind::Builtin},
    {"rfcomm", 51, 49, SerialPortKind::Other},
    {"ttyUSB", 101, 99, SerialPortKind::Bridge},
    {"ttyACM", 201, 55, SerialPortKind::Other},
};

std::optional<int> ParseNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SerialPortEntry> EntryForDeviceName(const std::string& name) {
  for (const DeviceFamily& family : kFamilies) {
    if (name.size() <= family.prefix.size() || name.compare(0, family.prefix.size(), family.prefix) != 0)
      continue;
    const std::string_view digits = std::string_view(name).substr(family.prefix.size());
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    const auto n = ParseNumber(digits);
    if (!n || *n >= family.count) return std::nullopt;
    return SerialPortEntry{family.firstNumber + *n, "/dev/" + name, family.kind};
  }
  return std::nullopt;
}

std::vector<SerialPortEntry> ParseExtraPorts(const std::string& text) {
  std::vector<SerialPortEntry> entries;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t colon = item.find(':');
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos || equals + 1 == item.size()) continue;
    const std::string_view path = item.substr(equals + 1);
    if (colon == std::string_view::npos || equals < colon) {
      // A path standing for a device of the mapping.
      if (auto entry = EntryForDeviceName(std::string(item.substr(0, equals)))) {
        entry->path = std::string(path);
        entries.push_back(std::move(*entry));
      }
      continue;
    }
    const std::string_view kind = item.substr(0, colon);
    const auto number = ParseNumber(item.substr(colon + 1, equals - colon - 1));
    if (!number || *number < 1 || *number > kHighestPortNumber) continue;
    SerialPortEntry entry{*number, std::string(path), SerialPortKind::Other};
    if (kind == "usb")
      entry.kind = SerialPortKind::Bridge;
    else if (kind != "bluetooth")
      continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<SerialPortEntry> ListSerialPorts() {
  std::vector<SerialPortEntry> ports;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/dev", error)) {
    if (auto entry = EntryForDeviceName(item.path().filename().string())) ports.push_back(*entry);
  }
  std::sort(ports.begin(), ports.end(),
            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.number < b.number; });
  const char* extra = std::getenv(kExtraPortsVariable);
  if (extra != nullptr) {
    for (SerialPortEntry& entry : ParseExtraPorts(extra)) {
      std::erase_if(ports, [&](const SerialPortEntry& p) { return p.number == entry.number; });
      ports.push_back(std::move(entry));
    }
  }
  return ports;
}

std::optional<std::string> SerialPortPath(int number) {
  for (const SerialPortEntry& entry : ListSerialPorts())
    if (entry.number == number) return entry.path;
  return std::nullopt;
}

std::optional<std::string> SerialPortDeviceName(int number) {
  if (auto path = SerialPortPath(number)) return path;
  for (const DeviceFamily& family : kFamilies)
    if (number >= family.firstNumber && number < family.firstNumber + family.count)
      return "/dev/" + std::string(family.prefix) + std::to_string(number - family.firstNumber);
  return std::nullopt;
}

}  // namespace tavrin::serial
