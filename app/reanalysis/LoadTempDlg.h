#pragma once
// CLoadTempDlg: the picker over the saved text templates (table
// term_template). A click chooses a template, a double click takes it, "削除"
// deletes the selected template at once (there is no undo).
//
// A template's line breaks show as two blanks in the one-line list, and two
// blanks come back as a line break when it is chosen.

#include <QDialog>
#include <QString>

class CListCtrlEx;
class QLabel;
class QTreeWidgetItem;

// The list's one-line form of a template text, and the text chosen back from it.
QString TemplateListText(const QString& text);
QString TemplateChosenText(const QString& listText);

class CLoadTempDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CLoadTempDlg(QWidget* parent = nullptr);

  // The chosen template text: the result after OK.
  QString m_chosenText;

  CListCtrlEx* List() const { return list_; }
  // The actions of the dialog's controls (also reached by tests).
  void OnRowClicked(QTreeWidgetItem* item);
  void OnDelete();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SizeColumns();
  void LoadTemplates();
  void ShowChosen();

  CListCtrlEx* list_;
  QLabel* chosen_;
};
