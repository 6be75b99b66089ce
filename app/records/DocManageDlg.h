#pragma once
// CDocManageDlg: the record manager ("患者情報管理"), a modal dialog over the
// main window's record. It searches and lists stored records and acts on
// the list's selected row (open, new examination, edit) and checked rows
// (delete, compare, upload). It ends Accepted only from the open and the new
// examination, with recordOpened or newExamination set for the main window.
//
// Questions, file choices and messages go through the function members, so
// that tests can answer them; left empty they show the usual dialogs.

#include "app/records/RecordActions.h"
#include "app/records/RecordSearch.h"
#include "app/storage/ECGInfo.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class CProgressModual;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDocManageDlg : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the dialog's buttons, for OnCommand.
  enum Control {
    kSearch = 3, kChooseDataFolder = 4, kClearConditions = 5, kChooseDatabase = 6, kImportRecords = 7,
    kEcgExamination = 8, kDeleteFiles = 1017, kExportRecords = 1018, kOpenFile = 1020, kImportHandheld = 1021,
    kFtpDownload = 1022, kWebRelease = 1025, kUploadRecords = 1026, kEditPatient = 1027, kAndroidSync = 1028,
    kCompare = 1095, kImportCse = 1104, kSelectAll = 32796, kUnselectAll = 32798,
  };

  // The list's columns; the stored location in kPathColumn is the key every command finds a row by.
  enum Column { kDateColumn = 0, kIdColumn, kNameColumn, kAgeColumn, kGenderColumn, kPathColumn, kColumnCount };

  CDocManageDlg(CECGInfo* record, QWidget* parent = nullptr);

  int32_t newExamination = 0;
  int32_t recordOpened = 0;

  // ---- Seams: the user's answers ----
  std::function<bool(const QString& text)> askYesNo;
  std::function<void(const QString& text)> showMessage;
  // An existing file to open (caption, folder, initial name, filter); none on cancel.
  std::function<std::optional<std::filesystem::path>(const QString& folder, const QString& name,
                                                     const QString& filter)>
      chooseOpenFile;
  // A file name to save as; none on cancel.
  std::function<std::optional<std::filesystem::path>(const QString& folder, const QString& name,
                                                     const QString& title)>
      chooseSaveFile;
  // The patient dialog in edit mode on the fields; false on cancel.
  std::function<bool(PatientFields& fields)> editPatient;
  // A folder for a record set; none on cancel.
  std::function<std::optional<QString>()> chooseFolder;
  // CSE files to import; empty on cancel.
  std::function<QStringList()> chooseCseFiles;
  // The notice shown while the handheld is read; an empty text closes it.
  std::function<void(const QString& text)> notice;
  // The application's batch-transfer worker (none: uploads are not offered).
  std::function<CProgressModual*()> batchWorker;
  // The comparison of two stored records, older first.
  std::function<void(const QString& olderPath, const QString& newerPath)> compare;

  // ---- Handlers ----
  void OnCommand(int id);
  void OnSearch();
  void OnClearConditions();
  void OnChooseDataFolder();
  void OnChooseDatabase();
  void OnDeleteFiles();
  void OnOpenFile();
  void OnListDblClk();
  void OnEditPatient();
  void OnEcgExamination();
  void OnCompare();
  void OnListItemChanged();
  void OnSelectAll();
  void OnUnselectAll();
  void OnSetFocusAge();
  void OnSetFocusId();
  void OnSetFocusName();
  // Transfers: the tablet sync, the upload of the checked records with its
  // batch end (WM_USER+15), the FTP download.
  void OnAndroidSync();
  void OnUploadRecords();
  void OnBatchEnd(int ftpResult, int cloudResult);
  void OnFtpDownload();
  // Record sets, the handheld's records and CSE files (their buttons are hidden).
  void OnExportRecords();
  void OnImportRecords();
  void OnImportHandheldRecords();
  void OnImportCseFiles();
  void OnWebRelease();

  // Appends the indexes of the checked rows in list order; stops at three when asked.
  int GetCheckedRows(std::vector<int>& rows, bool stopAtThree) const;
  void AddListRow(const ListRow& row);

  // ---- For tests and the main window ----
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  QLineEdit* NameEdit() const { return nameEdit_; }
  QLineEdit* AgeEdit() const { return ageEdit_; }
  QLineEdit* IdEdit() const { return idEdit_; }
  QComboBox* GenderBox() const { return genderBox_; }
  QCheckBox* DateFilterBox() const { return dateFilter_; }
  QDateEdit* DateFrom() const { return dateFrom_; }
  QDateEdit* DateTo() const { return dateTo_; }
  QLabel* ResultLabel() const { return resultLabel_; }
  QLabel* DataFolderLabel() const { return dataFolderLabel_; }
  QLabel* DatabaseLabel() const { return databaseLabel_; }
  // The hidden fields of the other record systems.
  QLineEdit* ClinicEdit() const { return clinicEdit_; }
  QLineEdit* HospitalEdit() const { return hospitalEdit_; }
  QLineEdit* Item1Edit() const { return item1Edit_; }
  QLineEdit* Item2Edit() const { return item2Edit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void SetUpList();
  void SizeColumns();
  // The result label tells how many rows the list holds.
  void ShowResultCount();
  SearchConditions ReadConditions() const;
  QString SelectedPath() const;
  QTreeWidgetItem* SelectedItem() const;
  bool RunPatientDialog(PatientFields& fields);
  bool Ask(const QString& text);
  void Tell(const QString& text);

  CECGInfo* record_;
  QString recordsFolder_;
  QString databasePath_;
  QLineEdit* idEdit_;
  QLineEdit* nameEdit_;
  QLineEdit* ageEdit_;
  QComboBox* genderBox_;
  QCheckBox* dateFilter_;
  QDateEdit* dateFrom_;
  QDateEdit* dateTo_;
  QLineEdit* clinicEdit_;
  QLineEdit* hospitalEdit_;
  QLineEdit* item1Edit_;
  QLineEdit* item2Edit_;
  QLabel* option1Label_;
  QLabel* option2Label_;
  QLabel* resultLabel_;
  QLabel* dataFolderLabel_;
  QLabel* databaseLabel_;
  QTreeWidget* list_;
  std::vector<std::pair<int, QPushButton*>> buttons_;
  bool columnsSized_ = false;
};
