#pragma once
// Encodings of XML files: names to code pages, the declared encoding of a
// text, and conversion between encodings (iconv). The program's own text is
// UTF-8, so "the system code page" (code page 0) is UTF-8 here.

#include <string>
#include <string_view>

inline constexpr int kCodePageSystem = 0;       // the program's own text: UTF-8
inline constexpr int kCodePageUnknown = -1;
inline constexpr int kCodePageUtf32Internal = 65005;
inline constexpr int kCodePageUtf16LE = 1200;
inline constexpr int kCodePageUtf16BE = 1201;
inline constexpr int kCodePageUtf8 = 65001;

// 0 for the empty name, 65005 for names beginning with "UTF-32", the code
// page of a known name (any case, fewer than 100 characters), else -1.
int EncodingToCodePage(std::string_view name);

// Two encodings differ when both are known, both can be converted here, and
// their code pages (the empty name counting as UTF-8) are not equal. Encodings
// that cannot be converted here never differ from anything: their bytes pass
// unchanged.
bool EncodingsDiffer(std::string_view first, std::string_view second);

// The encoding the text declares: the xml declaration's "encoding" at offset
// 0, or an html page's meta Content-Type charset; empty when none.
std::string GetDeclaredEncoding(std::string_view text);

// Converts between two encodings through UTF-32. Bytes that are not valid in
// the source become U+FFFD; characters the target cannot hold become '?', and
// lost() reports them unless the target cannot report losses.
class TextConverter {
 public:
  TextConverter(std::string_view targetName, std::string_view sourceName);
  // False when either encoding cannot be converted here (nothing is written).
  bool Convert(std::string_view source, std::string& destination);
  bool Lost() const { return lost_; }

 private:
  std::string target_;
  std::string source_;
  int targetCodePage_;
  bool lost_ = false;
};
