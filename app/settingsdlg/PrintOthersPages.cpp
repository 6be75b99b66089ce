// The print page (grid colours of the report kind in force) and the others
// page (record length arrows, report folders).
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/settingsdlg/DialogStrings.h"
#include "app/settingsdlg/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Print ----

CPrintSetDlg::CPrintSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  formatList = new QComboBox(this);
  formatList->addItems(LoadStrings({kStrFormat0, kStrFormat1, kStrFormat2, kStrFormat3, kStrFormat4, kStrFormat5,
                                    kStrFormat6, kStrFormat7, kStrFormat8, kStrFormat9}));
  form->addRow(LoadString(kStrPrintFormatLabel), formatList);
  layout->addLayout(form);
  gridCheck = new QCheckBox(LoadString(kStrPrintGrid), this);
  voltageCheck = new QCheckBox(LoadString(kStrPrintVoltage), this);
  colourCheck = new QCheckBox(LoadString(kStrPrintColour), this);
  gridDotCheck = new QCheckBox(LoadString(kStrPrintGridDot), this);
  pdfCheck = new QCheckBox(LoadString(kStrPrintPdf), this);
  jpegCheck = new QCheckBox(LoadString(kStrPrintJpeg), this);
  previewCheck = new QCheckBox(LoadString(kStrPrintPreview), this);
  domCheck = new QCheckBox(LoadString(kStrPrintDom), this);
  for (QCheckBox* check :
       {gridCheck, voltageCheck, colourCheck, gridDotCheck, pdfCheck, jpegCheck, previewCheck, domCheck})
    layout->addWidget(check);
  auto* colours = new QGridLayout();
  wideSwatch = new CColorStatic(this);
  thinSwatch = new CColorStatic(this);
  wideButton = new QPushButton(LoadString(kStrChoose), this);
  thinButton = new QPushButton(LoadString(kStrChoose), this);
  defaultButton = new QPushButton(LoadString(kStrDefaultColour), this);
  colours->addWidget(new QLabel(LoadString(kStrWideGrid), this), 0, 0);
  colours->addWidget(wideSwatch, 0, 1);
  colours->addWidget(wideButton, 0, 2);
  colours->addWidget(new QLabel(LoadString(kStrThinGrid), this), 1, 0);
  colours->addWidget(thinSwatch, 1, 1);
  colours->addWidget(thinButton, 1, 2);
  colours->addWidget(defaultButton, 0, 3, 2, 1);
  layout->addLayout(colours);
  layout->addStretch();
  for (QPushButton* button : {wideButton, thinButton, defaultButton}) button->setAutoDefault(false);
  connect(colourCheck, &QCheckBox::clicked, this, [this] {
    TakeControls();
    ShowKindInForce();
  });
  connect(gridDotCheck, &QCheckBox::clicked, this, [this] {
    TakeControls();
    ShowKindInForce();
  });
  connect(wideButton, &QPushButton::clicked, this, [this] { ChooseColour(true); });
  connect(thinButton, &QPushButton::clicked, this, [this] { ChooseColour(false); });
  connect(defaultButton, &QPushButton::clicked, this, [this] {
    values.RestoreDefaultColours();
    ShowKindInForce();
  });
}

void CPrintSetDlg::ShowKindInForce() {
  const bool enabled = values.ColourButtonsEnabled();
  for (QPushButton* button : {wideButton, thinButton, defaultButton}) button->setEnabled(enabled);
  wideSwatch->SetColour(values.Wide());
  thinSwatch->SetColour(values.Thin());
}

void CPrintSetDlg::ChooseColour(bool wide) {
  if (!choosers_.colour) return;
  const std::optional<ColorRef> chosen = choosers_.colour(this, wide ? values.Wide() : values.Thin());
  if (!chosen) return;
  if (wide)
    values.SetWide(*chosen);
  else
    values.SetThin(*chosen);
  ShowKindInForce();
}

void CPrintSetDlg::FillControls() {
  formatList->setCurrentIndex(values.format);
  gridCheck->setChecked(values.grid != 0);
  voltageCheck->setChecked(values.voltage != 0);
  colourCheck->setChecked(values.colourReport != 0);
  gridDotCheck->setChecked(values.gridDot != 0);
  pdfCheck->setChecked(values.pdf != 0);
  jpegCheck->setChecked(values.jpeg != 0);
  previewCheck->setChecked(values.preview != 0);
  domCheck->setChecked(values.dom != 0);
  ShowKindInForce();
}

bool CPrintSetDlg::TakeControls() {
  values.format = formatList->currentIndex();
  values.grid = Ticked(gridCheck);
  values.voltage = Ticked(voltageCheck);
  values.colourReport = Ticked(colourCheck);
  values.gridDot = Ticked(gridDotCheck);
  values.pdf = Ticked(pdfCheck);
  values.jpeg = Ticked(jpegCheck);
  values.preview = Ticked(previewCheck);
  values.dom = Ticked(domCheck);
  return true;
}

bool CPrintSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Others ----

COthersSetDlg::COthersSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  fillFirstCheck = new QCheckBox(LoadString(kStrFillFirst), this);
  leadsOffWarnCheck = new QCheckBox(LoadString(kStrLeadsOffWarn), this);
  leadsOffTipCheck = new QCheckBox(LoadString(kStrLeadsOffTip), this);
  hrBeepCheck = new QCheckBox(LoadString(kStrHrBeep), this);
  hisCheck = new QCheckBox(LoadString(kStrEnableHis), this);
  queryDbCheck = new QCheckBox(LoadString(kStrQueryDb), this);
  dorvexCheck = new QCheckBox(LoadString(kStrDorvex), this);
  bgrCheck = new QCheckBox(QStringLiteral("画像の色順補正（BGR→RGB）"), this);
  for (QCheckBox* check : {fillFirstCheck, leadsOffWarnCheck, leadsOffTipCheck, hrBeepCheck, hisCheck, queryDbCheck,
                           dorvexCheck, bgrCheck})
    layout->addWidget(check);

  auto* length = new QHBoxLayout();
  lengthEdit = new QLineEdit(this);
  lengthEdit->setMaximumWidth(60);
  lengthUp = new QToolButton(this);
  lengthUp->setArrowType(Qt::UpArrow);
  lengthDown = new QToolButton(this);
  lengthDown->setArrowType(Qt::DownArrow);
  length->addWidget(new QLabel(LoadString(kStrRecordLength), this));
  length->addWidget(lengthEdit);
  length->addWidget(lengthUp);
  length->addWidget(lengthDown);
  length->addWidget(new QLabel(LoadString(kStrSeconds), this));
  length->addStretch();
  layout->addLayout(length);

  const auto folderGroup = [this, layout](int title, QLabel*& label, QPushButton*& button) {
    auto* group = new QGroupBox(LoadString(title), this);
    auto* row = new QHBoxLayout(group);
    label = new QLabel(group);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    button = new QPushButton(LoadString(kStrChoose), group);
    button->setAutoDefault(false);
    row->addWidget(label, 1);
    row->addWidget(button);
    layout->addWidget(group);
  };
  folderGroup(kStrPdfFolder, pdfFolderLabel, pdfButton);
  folderGroup(kStrJpegFolder, jpegFolderLabel, jpegButton);
  layout->addStretch();

  connect(lengthUp, &QToolButton::clicked, this, [this] { StepRecordLength(1); });
  connect(lengthDown, &QToolButton::clicked, this, [this] { StepRecordLength(-1); });
  connect(pdfButton, &QPushButton::clicked, this, [this] { ChoosePdfFolder(); });
  connect(jpegButton, &QPushButton::clicked, this, [this] { ChooseJpegFolder(); });
}

// The arrows and the folder choosers refresh only their own control, so that
// ticks and typing elsewhere on the page are kept.
void COthersSetDlg::StepRecordLength(int delta) {
  values.recordLength += delta;
  lengthEdit->setText(QString::number(values.recordLength));
}

void COthersSetDlg::ChoosePdfFolder() {
  QString folder;
  GetPdfPathSetting(folder);
  const QString chosen = choosers_.saveFile ? choosers_.saveFile(this, folder, QStringLiteral("dat.pdf")) : QString();
  if (chosen.isEmpty()) return;
  values.TakeChosenPdfFile(chosen);
  pdfFolderLabel->setText(values.pdfPath);
}

void COthersSetDlg::ChooseJpegFolder() {
  QString folder;
  GetJpegPathSetting(folder);
  const QString chosen =
      choosers_.saveFile ? choosers_.saveFile(this, folder, QStringLiteral("dat.jpeg")) : QString();
  if (chosen.isEmpty()) return;
  values.TakeChosenJpegFile(chosen);
  jpegFolderLabel->setText(values.jpegPath);
}

void COthersSetDlg::FillControls() {
  fillFirstCheck->setChecked(values.fillFirst != 0);
  leadsOffWarnCheck->setChecked(values.leadsOffWarn != 0);
  leadsOffTipCheck->setChecked(values.leadsOffTip != 0);
  hrBeepCheck->setChecked(values.hrBeep != 0);
  hisCheck->setChecked(values.enableHis != 0);
  queryDbCheck->setChecked(values.queryDbById != 0);
  dorvexCheck->setChecked(values.dorvex != 0);
  bgrCheck->setChecked(values.bgrMode != 0);
  lengthEdit->setText(QString::number(values.recordLength));
  pdfFolderLabel->setText(values.pdfPath);
  jpegFolderLabel->setText(values.jpegPath);
}

bool COthersSetDlg::TakeControls() {
  QString message;
  int32_t length = 0;
  if (!ParseWholeNumber(lengthEdit->text(), OthersValues::kLengthMinimum, OthersValues::kLengthMaximum, length,
                        message)) {
    lengthEdit->setFocus();
    return Refuse(message);
  }
  values.recordLength = length;
  values.fillFirst = Ticked(fillFirstCheck);
  values.leadsOffWarn = Ticked(leadsOffWarnCheck);
  values.leadsOffTip = Ticked(leadsOffTipCheck);
  values.hrBeep = Ticked(hrBeepCheck);
  values.enableHis = Ticked(hisCheck);
  values.queryDbById = Ticked(queryDbCheck);
  values.dorvex = Ticked(dorvexCheck);
  values.bgrMode = Ticked(bgrCheck);
  return true;
}

bool COthersSetDlg::WriteSettings() {
  values.Write();
  return true;
}
