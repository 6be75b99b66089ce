#include "app/imports/ImportRows.h"

#include "app/settings/FolderSettings.h"

using tavrin::database::CECGFileRS;

std::filesystem::path RecordsFolder() {
  QString folder;
  GetDataPathSetting(folder);
  return std::filesystem::path(folder.toStdString());
}

bool DeleteFirstRowAt(const QString& storedLocation) {
  CECGFileRS rows;
  rows.SetFilter(QStringLiteral("ecg_file_path = ?"), {storedLocation});
  rows.SetSort(QStringLiteral("ecg_file_id"));
  if (!rows.Open()) return false;
  const bool ok = rows.IsEOF() || rows.Delete();
  rows.Close();
  return ok;
}
