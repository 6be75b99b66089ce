#pragma once
// Small text helpers shared by the uploaders and the analysis.

#include <string>
#include <string_view>

// The part of the path after its last '\' or '/' (the whole path when it has
// neither); with stripExtension, also without the text from its last "."
// (a name without "." is returned whole).
std::string GetFileBaseName(std::string_view path, bool stripExtension);

// The decimal digits of a positive Minnesota code joined by "-": 123 gives
// "1-2-3", 10 gives "1-0"; 0 or a negative code gives an empty text.
std::string FormatMinnesotaCode(int code);

#include <QString>

#include <cstdint>

// The text before its first "(" (the whole text when it has none). When the
// text has a "(" and number is given, the integer written after the "(" is
// stored through it (0 when none is written there); without a "(" the
// number is left as it was. Classification texts carry their code this way:
// "洞調律(1100)".
QString SplitTextAndNumber(const QString& text, int32_t* number);
