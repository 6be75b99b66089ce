#pragma once
// Texts from outside files made fit for the record's UTF-8 fields.
#include <cstddef>
#include <string>

// True when text[0, length) is well-formed UTF-8.
bool IsValidUtf8(const char* text, size_t length);

// The text as UTF-8: kept as it is when it already is UTF-8, else converted
// from `encoding` (an iconv name; none when null), and where that is not
// possible every byte that does not form UTF-8 is replaced by U+FFFD.
std::string TextToUtf8(const char* text, size_t length, const char* encoding);
