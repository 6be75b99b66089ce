#include "app/imports/ImportRows.h"

#include "app/settings/FolderSettings.h"

std::filesystem::path RecordsFolder() {
  QString folder;
  GetDataPathSetting(folder);
  return std::filesystem::path(folder.toStdString());
}

