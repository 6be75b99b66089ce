#pragma once
// CLeadsSetDlg: chooses the current lead set and which of its twelve channels
// are shown. Choosing a set in the list only previews its names; OK makes it
// current with the ticked channels, Cancel leaves CurrentLeadSet untouched.

#include "app/storage/recordfile/LeadSet.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

// The dialog's choice without its widgets.
struct LeadSetChoice {
  unsigned set = 0;
  std::array<bool, kLeadCount> ticked{};
  std::array<std::string, kLeadCount> labels;
  // From the current lead set: its set, names and shown flags.
  static LeadSetChoice FromCurrent(const LeadSetInfo& current);
  // Another set chosen: its names, every box ticked.
  void Preview(unsigned newSet);
  // OK: the set made current (names included) and the ticked channels shown.
  void Apply(LeadSetInfo& current) const;
};

class CLeadsSetDlg : public QDialog {
 public:
  explicit CLeadsSetDlg(QWidget* parent = nullptr);
  void OnSetChanged(int index);
  void TickAll(bool tick);
  void accept() override;

  LeadSetChoice choice;
  QComboBox* setList;
  std::array<QCheckBox*, kLeadCount> channelChecks;
  QPushButton *tickAllButton, *clearAllButton, *saveButton, *cancelButton;

 private:
  void FillChecks();
  void TakeChecks();
};
