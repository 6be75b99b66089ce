#include "app/settingsdlg/LeadsSetDlg.h"

#include "app/review/StringTable.h"
#include "app/settingsdlg/DialogStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

LeadSetChoice LeadSetChoice::FromCurrent(const LeadSetInfo& current) {
  LeadSetChoice choice;
  choice.set = current.setIndex;
  for (int channel = 0; channel < kLeadCount; ++channel) {
    choice.labels[channel] = LeadName(current, channel);
    choice.ticked[channel] = current.shown[channel] != 0;
  }
  return choice;
}

void LeadSetChoice::Preview(unsigned newSet) {
  // The names come from a copy, so the current set is never touched by a preview.
  LeadSetInfo preview{};
  SetLeadSet(preview, newSet, false);
  set = newSet;
  for (int channel = 0; channel < kLeadCount; ++channel) {
    labels[channel] = LeadName(preview, channel);
    ticked[channel] = true;
  }
}

void LeadSetChoice::Apply(LeadSetInfo& current) const {
  SetLeadSet(current, set, false);
  for (int channel = 0; channel < kLeadCount; ++channel) current.shown[channel] = ticked[channel] ? 1 : 0;
}

CLeadsSetDlg::CLeadsSetDlg(QWidget* parent) : QDialog(parent), choice(LeadSetChoice::FromCurrent(CurrentLeadSet)) {
  setWindowTitle(LoadString(kStrLeadSetCaption));
  auto* layout = new QVBoxLayout(this);
  setList = new QComboBox(this);
  for (unsigned set = 0; set < kLeadSetCount; ++set) setList->addItem(QString::fromStdString(LeadSetLabel(set)));
  layout->addWidget(setList);
  // Limb channels in the left column, chest channels in the right.
  auto* grid = new QGridLayout();
  for (int channel = 0; channel < kLeadCount; ++channel) {
    channelChecks[channel] = new QCheckBox(this);
    grid->addWidget(channelChecks[channel], channel % 6, channel / 6);
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout();
  tickAllButton = new QPushButton(LoadString(kStrTickAll), this);
  clearAllButton = new QPushButton(LoadString(kStrClearAll), this);
  saveButton = new QPushButton(LoadString(kStrSave), this);
  cancelButton = new QPushButton(LoadString(kStrCancel), this);
  tickAllButton->setAutoDefault(false);
  clearAllButton->setAutoDefault(false);
  saveButton->setDefault(true);
  for (QPushButton* button : {tickAllButton, clearAllButton, saveButton, cancelButton}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(setList, &QComboBox::activated, this, &CLeadsSetDlg::OnSetChanged);
  connect(tickAllButton, &QPushButton::clicked, this, [this] { TickAll(true); });
  connect(clearAllButton, &QPushButton::clicked, this, [this] { TickAll(false); });
  connect(saveButton, &QPushButton::clicked, this, &CLeadsSetDlg::accept);
  connect(cancelButton, &QPushButton::clicked, this, &CLeadsSetDlg::reject);
  setList->setCurrentIndex(choice.set < kLeadSetCount ? static_cast<int>(choice.set) : -1);
  FillChecks();
}

void CLeadsSetDlg::FillChecks() {
  for (int channel = 0; channel < kLeadCount; ++channel) {
    channelChecks[channel]->setText(QString::fromStdString(choice.labels[channel]));
    channelChecks[channel]->setChecked(choice.ticked[channel]);
  }
}

void CLeadsSetDlg::TakeChecks() {
  for (int channel = 0; channel < kLeadCount; ++channel) choice.ticked[channel] = channelChecks[channel]->isChecked();
}

void CLeadsSetDlg::OnSetChanged(int index) {
  if (index < 0) return;
  setList->setCurrentIndex(index);
  choice.Preview(static_cast<unsigned>(index));
  FillChecks();
}

void CLeadsSetDlg::TickAll(bool tick) {
  for (QCheckBox* check : channelChecks) check->setChecked(tick);
}

void CLeadsSetDlg::accept() {
  TakeChecks();
  if (setList->currentIndex() >= 0) choice.set = static_cast<unsigned>(setList->currentIndex());
  choice.Apply(CurrentLeadSet);
  QDialog::accept();
}
