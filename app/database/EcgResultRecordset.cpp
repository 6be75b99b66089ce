#include "app/database/EcgResultRecordset.h"

namespace tavrin::database {

CEcgResultRecordset::CEcgResultRecordset(CDatabase* database)
    : CRecordset(database, "ecg_result_japanese"), m_ID(0), m_code(0), m_ParentID(0) {
  Bind("ID", m_ID);
  Bind("name", m_name);
  Bind("code", m_code);
  Bind("ParentID", m_ParentID);
}

bool CEcgResultRecordset::FindBy(const char* condition, const QVariant& value) {
  SetFilter(QString::fromLatin1(condition), {value});
  const bool read = IsOpen() ? Requery() : Open();
  return read && !IsEOF();
}

bool CEcgResultRecordset::FindByCode(int code) { return FindBy("[code] = ?", code); }

bool CEcgResultRecordset::FindById(int id) {
  SetSort(QStringLiteral("ID DESC"));
  return FindBy("[ID] = ?", id);
}

bool CEcgResultRecordset::FindByName(const QString& name) { return FindBy("[name] = ?", name); }

bool CEcgResultRecordset::FindByParentId(int parentId) { return FindBy("[ParentID] = ?", parentId); }

}  // namespace tavrin::database
