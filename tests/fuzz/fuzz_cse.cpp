// The CSE readers on arbitrary bytes, as text and as binary rows: never more
// rows than the limit, and a text never gives more rows than it has numbers.

#include "app/imports/files/CseFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int limit = size > 0 ? 1 + data[0] % 64 : 1;
  std::vector<CseRow> table;
  const int textRows = ParseCseText(bytes, table, limit);
  if (textRows < 0 || textRows > limit || static_cast<size_t>(textRows) != table.size()) __builtin_trap();
  const auto numbers = std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  if (static_cast<long>(textRows) * kCseRowValues > numbers) __builtin_trap();
  const int binaryRows = ParseCseBinary(bytes, table, limit);
  if (binaryRows < 0 || binaryRows > limit || static_cast<size_t>(binaryRows) != table.size()) __builtin_trap();
  if (static_cast<size_t>(binaryRows) != std::min<size_t>((size + 23) / 24, static_cast<size_t>(limit))) __builtin_trap();
  return 0;
}
