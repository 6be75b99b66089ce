#include "app/database/RecordRows.h"

#include "app/database/ECGFileRS.h"
#include "app/settings/FolderSettings.h"

namespace tavrin::database {
namespace fs = std::filesystem;

bool AddRecordRow(const QVariantMap& columns, const QString& path, int32_t& id, QString& failure,
                  CDatabase* database) {
  CECGFileRS row(database);
  if (!row.Open() || !row.AddNew()) {
    failure = row.LastError();
    return false;
  }
  row.AssignColumns(columns);
  row.m_ecg_file_path = path;
  const bool added = row.Update();
  if (added) id = row.m_ecg_file_id;
  else failure = row.LastError();
  row.Close();
  return added;
}

bool DeleteRecordRow(int32_t id, CDatabase* database) {
  CECGFileRS rows(database);
  rows.SetFilter(QStringLiteral("ecg_file_id = ?"), {id});
  if (!rows.Open()) return false;
  const bool ok = rows.IsEOF() || rows.Delete();
  rows.Close();
  return ok;
}

namespace {

bool InRecordsFolder(const fs::path& file) {
  QString records;
  GetDataPathSetting(records);
  const auto folderForm = [](const fs::path& folder) { return (folder / "").lexically_normal(); };
  const fs::path folder(records.toStdString());
  std::error_code error;
  return folderForm(file.parent_path()) == folderForm(folder) || fs::equivalent(file.parent_path(), folder, error);
}

}  // namespace

bool RowHoldsFile(const fs::path& file, bool& held, QString& failure, CDatabase* database) {
  held = false;
  QString condition = QStringLiteral("ecg_file_path = ?");
  QVariantList values{QString::fromStdString(file.string())};
  if (InRecordsFolder(file)) {
    condition += QStringLiteral(" OR ecg_file_path = ?");
    values << QString::fromStdString(file.filename().string());
  }
  CECGFileRS rows(database);
  rows.SetFilter(condition, values);
  rows.SetRowLimit(1);
  if (!rows.Open()) {
    failure = rows.LastError();
    return false;
  }
  held = !rows.IsEOF();
  rows.Close();
  return true;
}

}  // namespace tavrin::database
