// The plain form pages: facility, recording, rhythm leads, analysis, display,
// pacemaker and Android sync.
#include "app/review/StringTable.h"
#include "app/settingsdlg/DialogStrings.h"
#include "app/settingsdlg/SettingsPages.h"
#include "platform/serialports/SerialPortList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// ---- Facility ----

CHospInfoDlg::CHospInfoDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* group = new QGroupBox(LoadString(kStrTreeHospital), this);
  auto* form = new QFormLayout(group);
  nameEdit = new QLineEdit(group);
  // Facility names are typed in Japanese: no hint keeps the input method free.
  nameEdit->setInputMethodHints(Qt::ImhNone);
  caption1Edit = new QLineEdit(group);
  caption2Edit = new QLineEdit(group);
  form->addRow(LoadString(kStrHospitalName), nameEdit);
  form->addRow(LoadString(kStrCaption1), caption1Edit);
  form->addRow(LoadString(kStrCaption2), caption2Edit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch();
}

void CHospInfoDlg::FillControls() {
  nameEdit->setText(values.hospital);
  caption1Edit->setText(values.caption1);
  caption2Edit->setText(values.caption2);
}

bool CHospInfoDlg::TakeControls() {
  values.hospital = nameEdit->text();
  values.caption1 = caption1Edit->text();
  values.caption2 = caption2Edit->text();
  return true;
}

bool CHospInfoDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Recording ----

CDevSetDlg::CDevSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  deviceList = new QComboBox(this);
  deviceList->addItems(LoadStrings({kStrDeviceUsb, kStrDeviceBluetooth}));
  instrumentEdit = new QLineEdit(this);
  // The instrument number is plain characters: the hint keeps the input method out.
  instrumentEdit->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
  comEdit = new QLineEdit(this);
  comDeviceLabel = new QLabel(this);
  auto* comRow = new QHBoxLayout();
  comRow->addWidget(comEdit);
  comRow->addWidget(comDeviceLabel);
  form->addRow(LoadString(kStrDeviceLabel), deviceList);
  form->addRow(LoadString(kStrInstrumentNo), instrumentEdit);
  form->addRow(LoadString(kStrBluetoothCom), comRow);
  connect(comEdit, &QLineEdit::textChanged, this, [this] { ShowComDevice(); });
  layout->addLayout(form);
  recordMode = new ChoiceGroup(LoadString(kStrRecordMode), LoadStrings({kStrAutomatic, kStrManual}), this);
  autoSave = new ChoiceGroup(LoadString(kStrAutoSave), LoadStrings({kStrDo, kStrDoNot}), this);
  autoPrint = new ChoiceGroup(LoadString(kStrAutoPrint), LoadStrings({kStrDo, kStrDoNot}), this);
  autoExport = new ChoiceGroup(LoadString(kStrAutoExport),
                               {QStringLiteral("PDF"), QStringLiteral("JPEG"), LoadString(kStrDoNot)}, this);
  for (QWidget* group : {recordMode, autoSave, autoPrint, autoExport}) layout->addWidget(group);
  layout->addStretch();
  connect(deviceList, &QComboBox::currentIndexChanged, this,
          [this](int index) { comEdit->setEnabled(index == 1); });
}

void CDevSetDlg::FillControls() {
  deviceList->setCurrentIndex(values.deviceType);
  comEdit->setEnabled(values.ComFieldEnabled());
  instrumentEdit->setText(values.instrumentNo);
  comEdit->setText(QString::number(values.comPort));
  recordMode->SetChosen(values.recordMode);
  autoSave->SetChosen(values.autoSave);
  autoPrint->SetChosen(values.autoPrint);
  autoExport->SetChosen(values.autoExport);
}

void CDevSetDlg::ShowComDevice() {
  QString message;
  int32_t port = 0;
  std::optional<std::string> device;
  if (ParseWholeNumber(comEdit->text(), RecordingValues::kComMinimum, RecordingValues::kComMaximum, port, message))
    device = tavrin::serial::SerialPortDeviceName(port);
  comDeviceLabel->setText(device ? QString::fromStdString(*device) : QString());
}

bool CDevSetDlg::TakeControls() {
  QString message;
  int32_t port = 0;
  if (!ParseWholeNumber(comEdit->text(), RecordingValues::kComMinimum, RecordingValues::kComMaximum, port,
                        message)) {
    comEdit->setFocus();
    return Refuse(message);
  }
  values.comPort = port;
  values.deviceType = deviceList->currentIndex();
  values.instrumentNo = instrumentEdit->text();
  values.recordMode = recordMode->Chosen();
  values.autoSave = autoSave->Chosen();
  values.autoPrint = autoPrint->Chosen();
  values.autoExport = autoExport->Chosen();
  return true;
}

bool CDevSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Rhythm leads ----

CRhyLeadsSetDlg::CRhyLeadsSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  static const QStringList kLeads = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
  auto* form = new QFormLayout(this);
  for (QComboBox*& list : leadLists) {
    list = new QComboBox(this);
    list->addItems(kLeads);
  }
  form->addRow(LoadString(kStrRhythmOne), leadLists[0]);
  form->addRow(LoadString(kStrRhythmThree), leadLists[1]);
  form->addRow(QString(), leadLists[2]);
  form->addRow(QString(), leadLists[3]);
}

void CRhyLeadsSetDlg::FillControls() {
  for (size_t i = 0; i < leadLists.size(); ++i) leadLists[i]->setCurrentIndex(values.leads[i]);
}

bool CRhyLeadsSetDlg::TakeControls() {
  for (size_t i = 0; i < leadLists.size(); ++i) values.leads[i] = leadLists[i]->currentIndex();
  return true;
}

bool CRhyLeadsSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Analysis ----

CAnalysisSetDlg::CAnalysisSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  autoDiagnosisCheck = new QCheckBox(LoadString(kStrAutoDiagnosis), this);
  classifyCheck = new QCheckBox(LoadString(kStrClassify), this);
  fixedLengthCheck = new QCheckBox(LoadString(kStrFixedLength), this);
  minnesotaCheck = new QCheckBox(LoadString(kStrMinnesota), this);
  qtcGroup = new ChoiceGroup(LoadString(kStrQtcGroup),
                             {QStringLiteral("QTcB(Bazett)"), QStringLiteral("QTcF(Fridericia)")}, this);
  for (QWidget* widget : {static_cast<QWidget*>(autoDiagnosisCheck), static_cast<QWidget*>(classifyCheck),
                          static_cast<QWidget*>(fixedLengthCheck), static_cast<QWidget*>(minnesotaCheck),
                          static_cast<QWidget*>(qtcGroup)})
    layout->addWidget(widget);
  layout->addStretch();
  connect(qtcGroup->Buttons(), &QButtonGroup::idClicked, this, [this](int id) { values.qtcMethod = id; });
}

void CAnalysisSetDlg::FillControls() {
  autoDiagnosisCheck->setChecked(values.autoDiagnosis != 0);
  classifyCheck->setChecked(values.classify != 0);
  fixedLengthCheck->setChecked(values.fixedLength != 0);
  minnesotaCheck->setChecked(values.minnesota != 0);
  qtcGroup->SetChosen(values.qtcMethod);
}

bool CAnalysisSetDlg::TakeControls() {
  values.autoDiagnosis = Ticked(autoDiagnosisCheck);
  values.classify = Ticked(classifyCheck);
  values.fixedLength = Ticked(fixedLengthCheck);
  values.minnesota = Ticked(minnesotaCheck);
  return true;
}

bool CAnalysisSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Display ----

CDisplaySetDlg::CDisplaySetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  layoutGroup = new ChoiceGroup(LoadString(kStrDisplayFormat),
                                LoadStrings({kStrLayout0, kStrLayout1, kStrLayout2, kStrLayout3, kStrLayout4}), this,
                                Qt::Vertical);
  gainGroup = new ChoiceGroup(LoadString(kStrGain), {"5mm/mV", "10mm/mV", "20mm/mV"}, this);
  speedGroup = new ChoiceGroup(LoadString(kStrSpeed), {"12.5mm/s", "25mm/s", "50mm/s"}, this);
  for (QWidget* group : {layoutGroup, gainGroup, speedGroup}) layout->addWidget(group);
  layout->addStretch();
  connect(layoutGroup->Buttons(), &QButtonGroup::idClicked, this, [this](int id) { values.mode = id; });
  connect(gainGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.gain = DisplayValues::kGains[id]; });
  connect(speedGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.speed = DisplayValues::kSpeeds[id]; });
}

void CDisplaySetDlg::FillControls() {
  layoutGroup->SetChosen(values.ModeButton());
  gainGroup->SetChosen(values.GainButton());
  speedGroup->SetChosen(values.SpeedButton());
}

bool CDisplaySetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Pacemaker ----

CPaceSetDlg::CPaceSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  levelGroup = new ChoiceGroup(LoadString(kStrPaceGroup),
                               {LoadString(kStrPaceLow), LoadString(kStrPaceMiddle), LoadString(kStrPaceHigh),
                                QStringLiteral("Off")},
                               this);
  layout->addWidget(levelGroup);
  layout->addStretch();
  connect(levelGroup->Buttons(), &QButtonGroup::idClicked, this, [this](int id) { values.level = id; });
}

void CPaceSetDlg::FillControls() { levelGroup->SetChosen(ChoiceIndex(values.level, 4)); }

bool CPaceSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Android sync ----

CAndroidSetDlg::CAndroidSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  deleteGroup = new ChoiceGroup(LoadString(kStrAndroidDelete), LoadStrings({kStrDo, kStrAndroidKeep}), this);
  sendGroup = new ChoiceGroup(LoadString(kStrAndroidSend), LoadStrings({kStrDo, kStrDoNot}), this);
  layout->addWidget(deleteGroup);
  layout->addWidget(sendGroup);
  layout->addStretch();
  // Button 0 ("する") stands for 1, button 1 for 0.
  connect(deleteGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.deleteAfterSync = id == 0 ? 1 : 0; });
  connect(sendGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.sendPatients = id == 0 ? 1 : 0; });
}

void CAndroidSetDlg::FillControls() {
  deleteGroup->SetChosen(values.deleteAfterSync != 0 ? 0 : 1);
  sendGroup->SetChosen(values.sendPatients != 0 ? 0 : 1);
}

bool CAndroidSetDlg::WriteSettings() {
  values.Write();
  return true;
}
