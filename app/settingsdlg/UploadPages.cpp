// The two upload destination pages: the FTP server and the cloud account.
// Passwords are shown masked and go to the settings only through the
// protected writers.
#include "app/review/StringTable.h"
#include "app/settingsdlg/DialogStrings.h"
#include "app/settingsdlg/SettingsPages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setEchoMode(QLineEdit::Password);
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  return edit;
}

}  // namespace

// ---- FTP ----

CLinkmanFtpDlg::CLinkmanFtpDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  enabledGroup = new ChoiceGroup(LoadString(kStrFtpTransfer), LoadStrings({kStrEnabled, kStrDisabled}), this);
  uploadGroup = new ChoiceGroup(LoadString(kStrUpload), LoadStrings({kStrAutomatic, kStrManual}), this);
  transferGroup = new ChoiceGroup(LoadString(kStrFtpMode), LoadStrings({kStrActive, kStrPassive}), this);
  layout->addWidget(enabledGroup);
  layout->addWidget(uploadGroup);
  auto* form = new QFormLayout();
  nameEdit = new QLineEdit(this);
  hostEdit = new QLineEdit(this);
  portEdit = new QLineEdit(this);
  userEdit = new QLineEdit(this);
  passwordEdit = PasswordEdit(this);
  form->addRow(LoadString(kStrDestination), nameEdit);
  form->addRow(LoadString(kStrAddress), hostEdit);
  form->addRow(LoadString(kStrPort), portEdit);
  form->addRow(LoadString(kStrUser), userEdit);
  form->addRow(LoadString(kStrPassword), passwordEdit);
  layout->addLayout(form);
  layout->addWidget(transferGroup);
  auto* ssl = new QGroupBox(QStringLiteral("FTP SSL"), this);
  auto* sslLayout = new QFormLayout(ssl);
  ftpsCheck = new QCheckBox(LoadString(kStrFtps), ssl);
  certificateEdit = new QLineEdit(ssl);
  certificateButton = new QPushButton(LoadString(kStrChoose), ssl);
  certificateButton->setAutoDefault(false);
  auto* certificateRow = new QHBoxLayout();
  certificateRow->addWidget(certificateEdit, 1);
  certificateRow->addWidget(certificateButton);
  sslLayout->addRow(ftpsCheck);
  sslLayout->addRow(LoadString(kStrCertificate), certificateRow);
  layout->addWidget(ssl);
  layout->addStretch();
  connect(enabledGroup->Buttons(), &QButtonGroup::idClicked, this, [this](int id) { EnableInputs(id == 0); });
  connect(certificateButton, &QPushButton::clicked, this, [this] { ChooseCertificate(); });
}

void CLinkmanFtpDlg::LoadSettings() { values.Load(); }

void CLinkmanFtpDlg::EnableInputs(bool enable) {
  // The enabled/disabled buttons themselves stay usable; greyed inputs are still stored.
  for (QWidget* widget : {static_cast<QWidget*>(nameEdit), static_cast<QWidget*>(hostEdit),
                          static_cast<QWidget*>(portEdit), static_cast<QWidget*>(userEdit),
                          static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(ftpsCheck),
                          static_cast<QWidget*>(certificateEdit), static_cast<QWidget*>(certificateButton)})
    widget->setEnabled(enable);
  for (ChoiceGroup* group : {transferGroup, uploadGroup})
    for (int i = 0; i < group->Count(); ++i) group->Button(i)->setEnabled(enable);
}

void CLinkmanFtpDlg::ChooseCertificate() {
  const QString chosen = choosers_.certificateFile ? choosers_.certificateFile(this) : QString();
  if (chosen.isEmpty()) return;
  values.certificatePath = chosen;
  certificateEdit->setText(chosen);
}

void CLinkmanFtpDlg::FillControls() {
  nameEdit->setText(values.name);
  passwordEdit->setText(values.password);
  portEdit->setText(QString::number(values.port));
  uploadGroup->SetChosen(values.uploadMode);
  enabledGroup->SetChosen(values.enabled);
  transferGroup->SetChosen(values.transferMode);
  ftpsCheck->setChecked(values.ftps);
  userEdit->setText(values.user);
  hostEdit->setText(values.host);
  certificateEdit->setText(values.certificatePath);
  EnableInputs(values.enabled == 0);
}

bool CLinkmanFtpDlg::TakeControls() {
  QString message;
  int32_t port = 0;
  if (!ParseWholeNumber(portEdit->text(), port, message)) {
    portEdit->setFocus();
    return Refuse(message);
  }
  values.port = port;
  values.name = nameEdit->text();
  values.password = passwordEdit->text();
  values.uploadMode = uploadGroup->Chosen();
  values.enabled = enabledGroup->Chosen();
  values.transferMode = transferGroup->Chosen();
  values.ftps = ftpsCheck->isChecked();
  values.user = userEdit->text();
  values.host = hostEdit->text();
  values.certificatePath = certificateEdit->text();
  return true;
}

bool CLinkmanFtpDlg::CheckInput() {
  if (!TakeControls()) return false;
  if (values.Complete()) return true;
  return Refuse(LoadString(kStrFtpNotConfigured));
}

bool CLinkmanFtpDlg::WriteSettings() {
  if (values.Write()) return true;
  return Refuse(LoadString(kStrPasswordNotProtected));
}

// ---- Cloud ----

CLinkmanAWS3Dlg::CLinkmanAWS3Dlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  enabledGroup = new ChoiceGroup(QStringLiteral("Amazon S3"), LoadStrings({kStrEnabled, kStrDisabled}), this);
  uploadGroup = new ChoiceGroup(LoadString(kStrUpload), LoadStrings({kStrAutomatic, kStrManual}), this);
  layout->addWidget(enabledGroup);
  layout->addWidget(uploadGroup);
  auto* group = new QGroupBox(LoadString(kStrConnection), this);
  auto* form = new QFormLayout(group);
  const int labels[7] = {kStrCloudUser, kStrCloudPassword, kStrRegion, kStrClientId,
                         kStrUserPool,  kStrIdPool,        kStrBucket};
  for (size_t i = 0; i < edits.size(); ++i) {
    edits[i] = i == 1 ? PasswordEdit(group) : new QLineEdit(group);
    form->addRow(LoadString(labels[i]), edits[i]);
  }
  layout->addWidget(group);
  layout->addStretch();
  connect(enabledGroup->Buttons(), &QButtonGroup::idClicked, this, [this](int id) { EnableInputs(id == 0); });
}

void CLinkmanAWS3Dlg::LoadSettings() { values.Load(); }

void CLinkmanAWS3Dlg::EnableInputs(bool enable) {
  for (int i = 0; i < uploadGroup->Count(); ++i) uploadGroup->Button(i)->setEnabled(enable);
  for (QLineEdit* edit : edits) edit->setEnabled(enable);
}

void CLinkmanAWS3Dlg::FillControls() {
  uploadGroup->SetChosen(values.uploadMode);
  enabledGroup->SetChosen(values.enabled);
  const QString* texts[7] = {&values.user,     &values.password,       &values.region, &values.clientId,
                             &values.userPoolId, &values.identityPoolId, &values.bucket};
  for (size_t i = 0; i < edits.size(); ++i) edits[i]->setText(*texts[i]);
  EnableInputs(values.enabled == 0);
}

bool CLinkmanAWS3Dlg::TakeControls() {
  values.uploadMode = uploadGroup->Chosen();
  values.enabled = enabledGroup->Chosen();
  QString* texts[7] = {&values.user,     &values.password,       &values.region, &values.clientId,
                       &values.userPoolId, &values.identityPoolId, &values.bucket};
  for (size_t i = 0; i < edits.size(); ++i) *texts[i] = edits[i]->text();
  return true;
}

bool CLinkmanAWS3Dlg::CheckInput() {
  TakeControls();
  if (values.Complete()) return true;
  return Refuse(LoadString(kStrCloudNotConfigured));
}

bool CLinkmanAWS3Dlg::WriteSettings() {
  if (values.Write()) return true;
  return Refuse(LoadString(kStrPasswordNotProtected));
}
