#include "app/save/SaveDocDlg.h"

#include "app/save/PatientFile.h"
#include "app/save/PatientRules.h"
#include "app/settings/PatientSettings.h"
#include "platform/paths/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// The patient a patient file or a stored row names, into the dialog's members.
template <typename Found>
void TakeFoundPatient(CSaveDocDlg& dialog, const Found& found) {
  dialog.m_name = found.name;
  dialog.m_age = found.age;
  dialog.m_gender = found.gender;
  dialog.m_clinicNo = found.clinicNo;
  dialog.m_hospitalNo = found.hospitalNo;
  dialog.m_item1 = found.item1;
  dialog.m_item2 = found.item2;
}
}  // namespace

CSaveDocDlg::CSaveDocDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("患者情報"));
  setModal(true);
  const auto digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  m_idEdit = new QLineEdit(this);
  m_idEdit->setValidator(digitsOnly);
  m_idEdit->setInputMethodHints(Qt::ImhDigitsOnly);
  m_nameEdit = new QLineEdit(this);
  m_ageEdit = new QLineEdit(this);
  m_ageEdit->setValidator(digitsOnly);
  m_ageEdit->setInputMethodHints(Qt::ImhDigitsOnly);
  m_birthEdit = new QDateEdit(this);
  m_birthEdit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
  m_birthEdit->setCalendarPopup(true);
  m_birthCheck = new QCheckBox(this);
  m_genderBox = new QComboBox(this);
  m_genderBox->setEditable(true);
  m_genderBox->addItems({QStringLiteral("男性"), QStringLiteral("女性")});
  // Present but hidden: their values still travel with the record.
  m_clinicEdit = new QLineEdit(this);
  m_hospitalEdit = new QLineEdit(this);
  m_item1Box = new QComboBox(this);
  m_item1Box->setEditable(true);
  m_item2Box = new QComboBox(this);
  m_item2Box->setEditable(true);
  m_caption1Label = new QLabel(this);
  m_caption2Label = new QLabel(this);
  for (QWidget* hidden : {static_cast<QWidget*>(m_clinicEdit), static_cast<QWidget*>(m_hospitalEdit),
                          static_cast<QWidget*>(m_item1Box), static_cast<QWidget*>(m_item2Box),
                          static_cast<QWidget*>(m_caption1Label), static_cast<QWidget*>(m_caption2Label)})
    hidden->hide();

  auto* birthRow = new QHBoxLayout;
  birthRow->addWidget(m_birthCheck);
  birthRow->addWidget(m_birthEdit, 1);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("ID"), m_idEdit);
  form->addRow(QStringLiteral("氏名"), m_nameEdit);
  form->addRow(QStringLiteral("年齢"), m_ageEdit);
  form->addRow(QStringLiteral("生年月日"), birthRow);
  form->addRow(QStringLiteral("性別"), m_genderBox);

  auto* search = new QPushButton(QStringLiteral("ID 検索"), this);
  auto* ok = new QPushButton(QStringLiteral("ok"), this);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(search, &QPushButton::clicked, this, &CSaveDocDlg::OnIdSearch);
  connect(ok, &QPushButton::clicked, this, &CSaveDocDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ageEdit, &QLineEdit::textEdited, this, [this] { OnAgeEdited(); });
  connect(m_birthEdit, &QDateEdit::userDateChanged, this, [this] {
    if (!m_updating) OnBirthDateChanged();
  });
  connect(m_birthCheck, &QCheckBox::toggled, this, [this](bool checked) {
    m_birthEdit->setEnabled(checked);
    if (!m_updating) OnBirthDateChanged();
  });
  showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
}

int CSaveDocDlg::exec() {
  InitDialog();
  return QDialog::exec();
}

void CSaveDocDlg::SetPicker(bool checked, const QDate& date) {
  m_updating = true;
  if (date.isValid()) m_birthEdit->setDate(date);
  m_birthCheck->setChecked(checked);
  m_birthEdit->setEnabled(checked);
  m_updating = false;
}

void CSaveDocDlg::ShowMembers() {
  m_updating = true;
  m_idEdit->setText(m_patientId);
  m_nameEdit->setText(m_name);
  m_ageEdit->setText(m_age);
  m_genderBox->setCurrentText(m_gender);
  m_clinicEdit->setText(m_clinicNo);
  m_hospitalEdit->setText(m_hospitalNo);
  m_item1Box->setCurrentText(m_item1);
  m_item2Box->setCurrentText(m_item2);
  m_caption1Label->setText(m_caption1);
  m_caption2Label->setText(m_caption2);
  m_updating = false;
}

void CSaveDocDlg::TakeControls() {
  m_patientId = m_idEdit->text();
  m_name = m_nameEdit->text();
  m_age = m_ageEdit->text();
  m_gender = m_genderBox->currentText();
  m_clinicNo = m_clinicEdit->text();
  m_hospitalNo = m_hospitalEdit->text();
  m_item1 = m_item1Box->currentText();
  m_item2 = m_item2Box->currentText();
}

void CSaveDocDlg::InitDialog() {
  m_updating = true;
  m_genderBox->setCurrentIndex(m_genderIndex == 1 ? 1 : 0);
  m_updating = false;
  m_item1Box->clear();
  m_item2Box->clear();
  for (int entry = 0; entry < 20; ++entry) {
    QString first, second;
    GetOptionItemValueSetting(0, entry, first);
    GetOptionItemValueSetting(1, entry, second);
    m_item1Box->addItem(first);
    m_item2Box->addItem(second);
  }
  ShowMembers();
  const QDate shown = m_birthday.isValid() ? m_birthday : today();
  SetPicker(m_editMode || !m_age.isEmpty(), shown);
}

void CSaveDocDlg::OnAgeEdited() {
  if (m_editMode) return;
  TakeControls();
  if (m_age.isEmpty()) {
    SetPicker(false, QDate());
    return;
  }
  const int age = LeadingNumber(m_age);
  if (age < 1) {
    SetPicker(false, QDate());
    return;
  }
  SetPicker(true, BirthDateForAge(m_birthEdit->date(), age, today()));
  m_birthday = m_birthEdit->date();
}

void CSaveDocDlg::OnBirthDateChanged() {
  if (m_editMode) return;
  if (!m_birthCheck->isChecked()) {
    m_ageEdit->clear();
    m_age.clear();
    return;
  }
  TakeControls();
  m_birthday = m_birthEdit->date();
  const int years = CompletedYears(m_birthday, today());
  if (years >= 0) {
    m_age = QString::number(years);
    m_ageEdit->setText(m_age);
  }
}

void CSaveDocDlg::OnIdSearch() {
  TakeControls();
  if (m_patientId.isEmpty()) return;
  tavrin::paths::EnsureWorkingFolder();
  if (const auto file = ReadPatientFile(PatientFilePath(tavrin::paths::WorkingFolder(), m_patientId))) {
    TakeFoundPatient(*this, *file);
    ShowMembers();
    return;
  }
  const auto stored = FindStoredPatient(m_patientId);
  if (!stored) return;
  TakeFoundPatient(*this, *stored);
  m_patientId = stored->id;
  if (stored->birthday.isValid()) {
    m_birthday = stored->birthday;
    SetPicker(m_birthCheck->isChecked(), m_birthday);
    if (!m_age.isEmpty()) {
      const int years = CompletedYears(m_birthday, today());
      if (years >= 0) m_age = QString::number(years);
    }
  }
  ShowMembers();
}

void CSaveDocDlg::OnOK() {
  TakeControls();
  m_genderIndex = m_genderBox->currentIndex();
  SetDefaultGenderSettings(m_gender, m_genderIndex);
  RememberOptionItem(0, m_item1);
  RememberOptionItem(1, m_item2);
  m_birthday = m_birthCheck->isChecked() ? m_birthEdit->date() : QDate();
  if (m_editMode || m_patientId.isEmpty()) {
    accept();
    return;
  }
  const auto stored = FindStoredPatient(m_patientId);
  if (stored && IdBelongsToAnotherPatient(stored->name, stored->gender, m_name, m_gender)) {
    if (showMessage) showMessage(IdTakenText(stored->name, stored->gender, m_name, m_gender));
    return;
  }
  accept();
}
