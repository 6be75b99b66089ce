#pragma once
// A profile (INI) file with the rules record-set files are written by:
// sections and keys found case-insensitively, lines ended by CR LF, text kept
// in the Windows system code page (Japanese Shift_JIS, code page 932) on disk
// and UTF-8 in memory, texts read at most 255 characters long, and binary
// values written as two upper-case hexadecimal digits per byte followed by
// two digits of the bytes' sum modulo 256.
//
// The file is read whole by Load and written whole by Save, beside its name
// and then renamed into place, so a crash never leaves half a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kProfileTextLimit = 255;  // characters

class PrivateProfile {
 public:
  explicit PrivateProfile(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file reads as empty (true). False when the file
  // exists but cannot be read.
  bool Load();
  // Writes the file; false when it cannot be written (the old file stays).
  bool Save() const;

  // A key's text, without surrounding blanks or one pair of enclosing quotes,
  // cut to 255 characters; nothing when the section or key is missing.
  std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
  // A binary value of exactly `size` bytes; false (and nothing written to
  // data) when it is missing, not 2 x size + 2 hexadecimal digits, or its sum
  // does not match.
  bool GetStruct(std::string_view section, std::string_view key, void* data, size_t size) const;

  // Sets a key: rewritten in place when present, else added at the end of its
  // section; a missing section is added at the end of the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size);

  // Every section name in file order.
  std::vector<std::string> Sections() const;

 private:
  struct Line {
    std::string text;  // UTF-8, without its line end
  };
  // Index of the section's header line; nothing when absent.
  std::optional<size_t> FindSection(std::string_view section) const;
  // Index of the key's line within the section starting after header.
  std::optional<size_t> FindKey(size_t header, std::string_view key) const;

  std::filesystem::path path_;
  std::vector<Line> lines_;
};

// The struct encoding on its own (tests and callers that build values).
std::string EncodeProfileStruct(const void* data, size_t size);
bool DecodeProfileStruct(std::string_view text, void* data, size_t size);
