#pragma once
// Character and entity references: decoding of attribute values and texts,
// escaping of values written into the document.

#include <string>
#include <string_view>

// Copies the text with every well-formed character reference and every
// HTML 4.01 entity name (and "apos") turned into its character. Unknown
// names, code points that cannot be written, and references longer than nine
// characters are kept as written.
std::string DecodeText(std::string_view text);

// '<', '&', '>' become references; in attribute values also both quotes.
// With keepReferences, an '&' that begins a well-formed reference is copied
// with the reference unchanged.
std::string EscapeText(std::string_view value, bool attribute, bool keepReferences);

// The code point of an HTML 4.01 entity name or "apos" (exact case); 0 when unknown.
unsigned LookUpEntity(std::string_view name);

// The character as UTF-8; false for surrogates and values above U+10FFFF.
bool AppendUtf8(std::string& out, unsigned codePoint);
