#include "app/database/StatementLookup.h"

#include "app/database/EcgResultRecordset.h"

namespace tavrin::database {

bool LookUpStatementTexts(const std::vector<int32_t>& codes, std::vector<std::optional<QString>>& texts) {
  texts.assign(codes.size(), std::nullopt);
  CEcgResultRecordset statements;
  if (!statements.Open()) return false;
  for (size_t i = 0; i < codes.size(); ++i)
    if (statements.FindByCode(codes[i])) texts[i] = statements.m_name.Value();
  return true;
}

}  // namespace tavrin::database
