#include "app/imports/files/CseFile.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace {

// The text reader's state, kept across the pieces of a file.
class CseTextReader {
 public:
  CseTextReader(std::vector<CseRow>& table, int rowLimit) : table_(table), rowLimit_(rowLimit) { table_.clear(); }

  // False once the row limit is reached.
  bool Feed(std::string_view text) {
    if (Full()) return false;
    for (const char c : text) {
      if (inNumber_) {
        if (IsDigit(c)) {
          value_ = static_cast<uint16_t>(value_ * 10 + static_cast<uint16_t>(c - '0'));
          continue;
        }
        // This character ends the number and is used up.
        row_[column_++] = static_cast<int16_t>(negative_ ? static_cast<uint16_t>(0U - value_) : value_);
        inNumber_ = false;
        if (column_ == kCseRowValues) {
          table_.push_back(row_);
          row_ = CseRow{};
          column_ = 0;
          if (Full()) return false;
        }
      } else if (IsDigit(c)) {
        inNumber_ = true;
        negative_ = false;
        value_ = static_cast<uint16_t>(c - '0');
      } else if (c == '-') {
        inNumber_ = true;
        negative_ = true;
        value_ = 0;
      }
    }
    return true;
  }
  int Rows() const { return static_cast<int>(table_.size()); }

 private:
  bool Full() const { return rowLimit_ <= 0 || static_cast<int>(table_.size()) >= rowLimit_; }

  std::vector<CseRow>& table_;
  int rowLimit_;
  CseRow row_{};
  int column_ = 0;
  bool inNumber_ = false, negative_ = false;
  uint16_t value_ = 0;
};

}  // namespace

int ParseCseText(std::string_view text, std::vector<CseRow>& table, int rowLimit) {
  CseTextReader reader(table, rowLimit);
  reader.Feed(text);
  return reader.Rows();
}

int ParseCseBinary(std::string_view bytes, std::vector<CseRow>& table, int rowLimit) {
  table.clear();
  if (rowLimit <= 0) return 0;
  constexpr size_t kRowBytes = 24;
  const size_t rows = std::min<size_t>((bytes.size() + kRowBytes - 1) / kRowBytes, static_cast<size_t>(rowLimit));
  table.resize(rows);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < 12; ++k) {
      const size_t at = r * kRowBytes + 2 * k;
      if (at + 1 >= bytes.size()) break;
      table[r][k] = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    }
  }
  return static_cast<int>(rows);
}

namespace {

// At most maxBytes of a file; nothing when it cannot be opened.
bool ReadUpTo(const std::filesystem::path& path, size_t maxBytes, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(maxBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(maxBytes));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return true;
}

}  // namespace

int ReadCseTextFile(const std::filesystem::path& path, std::vector<CseRow>& table, int rowLimit) {
  table.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  CseTextReader reader(table, rowLimit);
  std::string piece(1 << 16, '\0');
  while (file.read(piece.data(), static_cast<std::streamsize>(piece.size())) || file.gcount() > 0) {
    if (!reader.Feed(std::string_view(piece.data(), static_cast<size_t>(file.gcount())))) break;
  }
  return reader.Rows();
}

int ReadCseBinaryFile(const std::filesystem::path& path, std::vector<CseRow>& table, int rowLimit) {
  table.clear();
  std::string bytes;
  if (rowLimit <= 0 || !ReadUpTo(path, static_cast<size_t>(rowLimit) * 24, bytes)) return 0;
  return ParseCseBinary(bytes, table, rowLimit);
}

bool IsCseBinaryPath(std::string_view path) {
  if (path.size() < 3) return false;
  std::string tail(path.substr(path.size() - 3));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; });
  return tail == "dat";
}
