#include "app/records/android/FolderTools.h"

#include <QFileDialog>
#include <QMessageBox>

#include <system_error>

void DeleteXmlAndTxtFiles(const std::filesystem::path& folder) {
  for (const char* extension : {".xml", ".txt"}) {
    std::error_code error;
    std::filesystem::directory_iterator items(folder, error);
    if (error) return;
    for (const auto& item : items) {
      const std::string name = item.path().filename().string();
      if (name.size() < 4 || !name.ends_with(extension) || !item.is_regular_file(error)) continue;
      std::filesystem::remove(item.path(), error);
    }
  }
}

bool SelectFolder(QString& out, QWidget* owner) {
  out.clear();
  QFileDialog dialog(owner, QStringLiteral("Please select path:"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty() && !chosen.first().isEmpty())
    out = chosen.first();
  else
    QMessageBox::critical(owner, QString(), QStringLiteral("Failed to select path!"));
  return !out.isEmpty();
}
