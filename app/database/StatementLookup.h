#pragma once
// The words of the analysis library's statement and judgement codes, from
// table ecg_result_japanese.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin::database {

// texts[i] is the text of codes[i], or empty (nullopt) when the table has no
// row for that code. False when the statement table cannot be opened.
bool LookUpStatementTexts(const std::vector<int32_t>& codes, std::vector<std::optional<QString>>& texts);

}  // namespace tavrin::database
