#pragma once
// CSE sample files: 12-lead test records taken at 500 samples per second.
//   text (.txt): decimal integers separated by anything that is neither a
//     digit nor '-', taken 15 to a row whatever the line breaks; the first 12
//     of a row are I, II, III, aVR, aVL, aVF, V1-V6, the last 3 are unused.
//   binary (.dat): rows of 12 signed 16-bit little-endian values, no header.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

inline constexpr int kCseRowValues = 15;
inline constexpr int kCseRowLimit = 150000;  // 300 s at 500 per second
inline constexpr int kCseSampleRate = 500;
inline constexpr int kCseMinimumRows = 5000;  // 10 s

using CseRow = std::array<int16_t, kCseRowValues>;

// The complete rows of a text, at most rowLimit. A digit run is one number
// (accumulated in 16 bits, as the files' values are); the character after it
// ends it and is used up. A '-' starts a negative number ("-" then a
// non-digit is 0). A number still open at the end and a short last row are
// dropped. The table is replaced by what was read.
int ParseCseText(std::string_view text, std::vector<CseRow>& table, int rowLimit);
// The same from a file; 0 rows when it cannot be opened.
int ReadCseTextFile(const std::filesystem::path& path, std::vector<CseRow>& table, int rowLimit);

// Rows of a binary file, at most rowLimit; a last row the file ends inside
// counts, its missing values 0. Only rowLimit rows are ever read.
int ParseCseBinary(std::string_view bytes, std::vector<CseRow>& table, int rowLimit);
int ReadCseBinaryFile(const std::filesystem::path& path, std::vector<CseRow>& table, int rowLimit);

// Whether a chosen path is read as binary: its last three characters are "dat", in any case.
bool IsCseBinaryPath(std::string_view path);
