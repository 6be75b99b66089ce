#pragma once
// CReAnlyDlg: the re-analysis dialog (F8). It shows the record's
// measurements, template beats with their marks and Minnesota codes
// read-only, and lets the user rewrite the interpretation text from the
// statement tree and the saved templates and pick the classification. It
// works on a copy of the record; only OK writes the copy back.

#include "app/storage/ECGInfo.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class CECGTabCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class CLoadTempDlg;

class CReAnlyDlg : public QDialog {
  Q_OBJECT
 public:
  CReAnlyDlg(CECGInfo* record, QWidget* parent = nullptr);
  ~CReAnlyDlg() override;

  // Builds the tree, the classification list, the values and the tabs.
  bool OnInitDialog();
  void accept() override;  // OK ("保存")

  // Button actions (also reached by tests).
  void OnAdd();             // "追　　加": the tree's selected item
  void OnClearAll();        // "全て削除"
  void OnSaveTemplate();    // "診断名保存"
  void OnLoadTemplate();    // "診断名読込"
  void OnReanalyseAgain();  // "再解析": drops every change made in the dialog
  void OnTreeDoubleClick(QTreeWidgetItem* item);

  // Where messages go instead of a message box (tests).
  std::function<void(const QString&)> showMessage;
  // Runs the template picker instead of its modal run (tests); returns its result.
  std::function<int(CLoadTempDlg&)> runTemplatePicker;

  // The values as the dialog holds them.
  int32_t m_hr = 0, m_pr = 0, m_qrs = 0, m_qt = 0, m_qtc = 0, m_pDuration = 0;
  int32_t m_pAxis = 0, m_qrsAxis = 0, m_tAxis = 0;
  float m_rv5sv1 = 0.0F;
  int32_t m_pPresentFlag = 1;
  int32_t m_editFlag = 0;
  QString m_diagnosis;
  QString m_minnesota;
  CECGInfo m_copy;

  QComboBox* Classification() const { return classification_; }
  QTreeWidget* Tree() const { return tree_; }
  QPlainTextEdit* Diagnosis() const { return diagnosis_; }
  QLineEdit* Minnesota() const { return minnesota_; }
  QLabel* QtLabel() const { return qtLabel_; }
  CECGTabCtrl* Tabs() const { return tabs_; }
  // The edit that shows measurement value i (HR, PR, QRS, QT, QTc, P duration,
  // P axis, QRS axis, T axis, RV5+SV1).
  QLineEdit* ValueEdit(int i) const { return values_[i]; }

 private:
  void FillTree();
  void LoadValues();
  void ShowValues();
  void TakeValues();
  void EnableEdits();
  void Message(int id);
  void AppendLine(const QString& text);

  CECGInfo* source_;
  bool pPresentSwitch_ = true;  // what the tab control reads
  CECGTabCtrl* tabs_;
  QComboBox* classification_;
  QTreeWidget* tree_;
  QPlainTextEdit* diagnosis_;
  QLineEdit* minnesota_;
  QLabel* qtLabel_;
  QCheckBox* pPresentBox_;
  QCheckBox* editBox_;
  QLineEdit* values_[10];
};
