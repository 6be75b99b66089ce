#pragma once
// Recordset over table ecg_result_japanese: the statement texts of the
// analysis library's codes, arranged as a tree by ParentID.

#include "app/database/Recordset.h"

namespace tavrin::database {

class CEcgResultRecordset : public CRecordset {
 public:
  explicit CEcgResultRecordset(CDatabase* database = nullptr);

  // Each finder replaces the condition with "column = value" (a bound value),
  // reads the rows again (opening the recordset when it is not open) and
  // returns true when a row matches; the recordset then stands on the first
  // one. With no match the recordset stands on no row: the fields are not a row.
  bool FindByCode(int code);
  // Also sorts by ID, highest first, for this and every later read.
  bool FindById(int id);
  bool FindByName(const QString& name);
  bool FindByParentId(int parentId);

  LongField m_ID;
  TextField m_name;      // the statement text
  LongField m_code;      // statement or judgement code
  LongField m_ParentID;  // the group row the statement is listed under

 private:
  bool FindBy(const char* condition, const QVariant& value);
};

}  // namespace tavrin::database
