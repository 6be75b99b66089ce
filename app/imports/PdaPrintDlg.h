#pragma once
// The handheld print-file manager: fetches the recorder's print files into
// the records folder, lists the print files there, prints the checked ones
// on the default printer in the layout the recorder chose, and deletes print
// files on the PC or on the handheld. A modal dialog of the main window.
//
// The notice window, the questions, the messages and the printer come in
// through seams, so the commands run headless in tests; by default they are
// a plain notice label, message boxes and the default printer.

#include "app/imports/HandheldTransfer.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QPrinter;

class CPdaPrintDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPdaPrintDlg(QWidget* parent = nullptr);
  ~CPdaPrintDlg() override;

  // The buttons' commands.
  void OnImportFromHandheld();    // 1039
  void OnDeleteOnHandheld();      // 1042
  void OnPrintChecked();          // 57607
  void OnDeleteChecked();         // 1040
  void OnListAll();               // 1041

  // Appends a row for a print file: examination time, the six texts, the two
  // free fields (empty), the path.
  void AddListRow(const DeviceRecordHeader& header, const QString& path);

  // The list, for the owner and the tests.
  QTreeWidget* List() const { return list_; }
  int RowCount() const;
  QString RowPath(int row) const;
  QString RowText(int row, int column) const;
  void SetRowChecked(int row, bool checked);

  // Seams.
  NoticeSink notice;                                        // the notice window
  std::function<bool(const QString&)> askYesNo;              // true for Yes
  std::function<void(const QString&)> showMessage;
  std::function<std::unique_ptr<QPrinter>()> defaultPrinter; // null when there is none

 private:
  QStringList CheckedPaths(std::vector<int>* rows = nullptr) const;
  void ClearList();

  QTreeWidget* list_ = nullptr;
  QString dataFolder_;
};
