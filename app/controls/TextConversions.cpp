#include "app/controls/TextConversions.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const char* IconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Cp932: return "CP932";
  }
  return "UTF-8";
}

// Length of the UTF-8 sequence that starts with this byte; 0 for a continuation byte.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::optional<std::string> ConvertText(std::string_view input, TextEncoding from, TextEncoding to) {
  iconv_t converter = iconv_open(IconvName(to), IconvName(from));
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string output;
  std::vector<char> chunk(4096);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  bool ok = true;
  while (inLeft > 0) {
    char* out = chunk.data();
    size_t outLeft = chunk.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    output.append(chunk.data(), chunk.size() - outLeft);
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;  // EILSEQ or EINVAL: invalid or incomplete input
      break;
    }
  }
  if (ok) {
    // Flushes a shift state; none of our encodings keep one, but the rule is cheap.
    char* out = chunk.data();
    size_t outLeft = chunk.size();
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    output.append(chunk.data(), chunk.size() - outLeft);
  }
  iconv_close(converter);
  if (!ok) return std::nullopt;
  return output;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return ConvertText(cp932, TextEncoding::Cp932, TextEncoding::Utf8);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return ConvertText(utf8, TextEncoding::Utf8, TextEncoding::Cp932);
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  const std::optional<std::string> bytes = ConvertText(utf8, TextEncoding::Utf8, TextEncoding::Utf16LE);
  if (!bytes) return std::nullopt;
  std::u16string text(bytes->size() / 2, u'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * 2);
  return text;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  return ConvertText(std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2),
                     TextEncoding::Utf16LE, TextEncoding::Utf8);
}

bool AnsiToUtf8(char* output, size_t outputSize, std::string_view text) {
  if (output == nullptr || outputSize == 0) return false;
  output[0] = '\0';
  if (!ConvertText(text, TextEncoding::Utf8, TextEncoding::Utf8)) return false;  // invalid UTF-8
  size_t length = 0;
  while (length < text.size()) {
    const size_t sequence = std::max<size_t>(1, SequenceLength(static_cast<unsigned char>(text[length])));
    if (length + sequence + 1 > outputSize) break;  // room for the ending zero
    length += sequence;
  }
  std::memcpy(output, text.data(), length);
  output[length] = '\0';
  return length == text.size();
}

std::u16string AnsiToWide(std::string_view text) { return Utf8ToUtf16(text).value_or(std::u16string()); }
