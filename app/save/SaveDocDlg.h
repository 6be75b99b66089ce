#pragma once
// CSaveDocDlg: the modal patient dialog ("患者情報"). The caller fills its
// members, runs it, and reads them back after Accepted. It keeps age and
// birth date consistent, offers the last 20 values of the two free items,
// fills the form from a patient file or the record database by ID, and
// refuses an ID the database holds for another patient.

#include "app/save/PatientRules.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class CSaveDocDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSaveDocDlg(QWidget* parent = nullptr);

  // Members the caller sets and reads.
  QString m_patientId, m_name, m_age, m_gender, m_clinicNo, m_hospitalNo, m_item1, m_item2;
  QString m_caption1, m_caption2;
  QDate m_birthday;  // invalid: no birth date
  int m_genderIndex = 0;
  bool m_editMode = false;

  // Seams for the date and the messages.
  std::function<QDate()> today = [] { return QDate::currentDate(); };
  std::function<void(const QString&)> showMessage;

  int exec() override;
  void InitDialog();

  // Handlers of the controls.
  void OnAgeEdited();
  void OnBirthDateChanged();
  void OnIdSearch();
  void OnOK();

  // Controls, for the window's tests.
  QLineEdit* IdEdit() const { return m_idEdit; }
  QLineEdit* NameEdit() const { return m_nameEdit; }
  QLineEdit* AgeEdit() const { return m_ageEdit; }
  QDateEdit* BirthDateEdit() const { return m_birthEdit; }
  QCheckBox* BirthDateCheck() const { return m_birthCheck; }
  QComboBox* GenderBox() const { return m_genderBox; }
  QComboBox* Item1Box() const { return m_item1Box; }
  QComboBox* Item2Box() const { return m_item2Box; }

 private:
  void TakeControls();
  void ShowMembers();
  void SetPicker(bool checked, const QDate& date);

  QLineEdit* m_idEdit;
  QLineEdit* m_nameEdit;
  QLineEdit* m_ageEdit;
  QDateEdit* m_birthEdit;
  QCheckBox* m_birthCheck;
  QComboBox* m_genderBox;
  QLineEdit* m_clinicEdit;
  QLineEdit* m_hospitalEdit;
  QComboBox* m_item1Box;
  QComboBox* m_item2Box;
  QLabel* m_caption1Label;
  QLabel* m_caption2Label;
  bool m_updating = false;
};

