// The record manager's record-set export and import, the handheld's records
// and the CSE files. Their buttons stay hidden in this configuration; the
// commands are whole all the same.
#include "app/imports/CseImport.h"
#include "app/imports/HandheldTransfer.h"
#include "app/imports/NoticeLabel.h"
#include "app/imports/RecordSetTransfer.h"
#include "app/records/DocManageDlg.h"
#include "app/records/android/FolderTools.h"
#include "app/review/StringTable.h"

#include <QApplication>
#include <QFileDialog>
#include <QTreeWidget>

namespace {

// The record set's folder: the dialog's seam, or the folder chooser.
std::optional<QString> ChooseRecordSetFolder(CDocManageDlg& dialog) {
  if (dialog.chooseFolder) return dialog.chooseFolder();
  if (QString chosen; SelectFolder(chosen, &dialog)) return chosen;
  return std::nullopt;
}

}  // namespace

void CDocManageDlg::OnExportRecords() {
  std::vector<int> rows;
  if (GetCheckedRows(rows, false) == 0) return;
  const std::optional<QString> folder = ChooseRecordSetFolder(*this);
  if (!folder) return;
  std::vector<std::pair<int, QString>> checked;
  for (int row : rows) checked.emplace_back(row, list_->topLevelItem(row)->text(kPathColumn));
  const RecordSetExport result = ExportRecords(checked, folder->toStdString());
  if (result.iniFailed) {
    Tell(QStringLiteral("記録セットを書き出せませんでした。何も移動していません。\n%1").arg(*folder));
    return;
  }
  for (auto row = result.exportedRows.rbegin(); row != result.exportedRows.rend(); ++row)
    delete list_->takeTopLevelItem(*row);
  OnListItemChanged();
  ShowResultCount();
  if (!result.notMoved.isEmpty())
    Tell(QStringLiteral("次の記録は移動できなかったため、一覧に残ります：\n") +
         result.notMoved.join(QLatin1Char('\n')));
}

void CDocManageDlg::OnImportRecords() {
  const std::optional<QString> folder = ChooseRecordSetFolder(*this);
  if (!folder) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const RecordSetImport result = ImportRecords(
      folder->toStdString(), [this](const tavrin::database::CECGFileRS& row) { AddListRow(ListRowFromRecordset(row)); });
  QApplication::restoreOverrideCursor();
  ShowResultCount();
  if (!result.notImported.isEmpty())
    Tell(QStringLiteral("次の記録は取り込めませんでした：\n") + result.notImported.join(QLatin1Char('\n')));
}

void CDocManageDlg::OnImportHandheldRecords() {
  const NoticeSink show = notice ? NoticeSink(notice) : MakeNoticeLabel(this);
  bool cleared = false;
  const HandheldTransfer result = ImportHandheldRecords(
      [this, &show, &cleared](const QString& text) {
        show(text);
        if (!cleared) {
          // The list ends up showing the records of this import.
          list_->clear();
          list_->repaint();
          cleared = true;
        }
      },
      [this](const tavrin::database::CECGFileRS& row) { AddListRow(ListRowFromRecordset(row)); });
  if (!result.connected) {
    Tell(LoadString(kHandheldNotConnectedText));
    return;
  }
  OnListItemChanged();
  ShowResultCount();
  if (!result.notStored.isEmpty())
    Tell(QStringLiteral("次のPDAの記録は取り込めませんでした：\n") + result.notStored.join(QLatin1Char('\n')));
}

void CDocManageDlg::OnImportCseFiles() {
  const QStringList paths =
      chooseCseFiles ? chooseCseFiles()
                     : QFileDialog::getOpenFileNames(this, QString(), QString(),
                                                     QStringLiteral("CSE File(*.txt);;CSE File(*.dat)"));
  QStringList notImported;
  if (!paths.isEmpty()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    notImported = ImportCseFiles(paths);
    QApplication::restoreOverrideCursor();
  }
  OnSearch();
  if (!notImported.isEmpty())
    Tell(QStringLiteral("次のCSEファイルは取り込めませんでした：\n") + notImported.join(QLatin1Char('\n')));
}
