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
