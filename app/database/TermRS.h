#pragma once
// Recordset over table term_template: the saved statement-text templates.

#include "app/database/Recordset.h"

namespace tavrin::database {

class CTermRS : public CRecordset {
 public:
  explicit CTermRS(CDatabase* database = nullptr);

  LongField m_term_id;
  TextField m_term_string;
};

}  // namespace tavrin::database
