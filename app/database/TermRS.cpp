#include "app/database/TermRS.h"

namespace tavrin::database {

CTermRS::CTermRS(CDatabase* database) : CRecordset(database, "term_template"), m_term_id(0) {
  Bind("term_id", m_term_id);
  Bind("term_string", m_term_string);
}

}  // namespace tavrin::database
