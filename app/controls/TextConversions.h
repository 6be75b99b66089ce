#pragma once
// Text at the boundaries. Inside the program text is UTF-8. Files and peers
// that hold the Windows system code page keep Japanese Shift_JIS (code page
// 932), converted here with iconv. Every conversion into a caller's buffer
// is sized: nothing is written past outputSize bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { Utf8, Utf16LE, Cp932 };

// Converts the bytes; nothing when the input is not valid in its encoding
// or cannot be written in the target one.
std::optional<std::string> ConvertText(std::string_view input, TextEncoding from, TextEncoding to);

std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// The program's text as UTF-8 with its ending zero, into output (outputSize
// bytes). A text that does not fit is cut at the last whole character that
// fits and false is returned; invalid UTF-8 gives an empty text and false.
// An outputSize of 0 writes nothing.
bool AnsiToUtf8(char* output, size_t outputSize, std::string_view text);

// The program's text as UTF-16 (empty for invalid UTF-8); the result belongs
// to the caller, so calls on several threads never share a buffer.
std::u16string AnsiToWide(std::string_view text);
