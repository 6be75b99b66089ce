// The lead-set dialog: the preview of another set, Cancel and OK.
#include "app/settingsdlg/LeadsSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class LeadSetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&CurrentLeadSet, 0, sizeof CurrentLeadSet);
    SetLeadSet(0, true);
  }
  static std::string Name(int channel) { return LeadName(CurrentLeadSet, channel); }
};

TEST_F(LeadSetDialog, BoxesStartWithTheCurrentNamesAndFlags) {
  SetLeadSet(4, true);
  CurrentLeadSet.shown[2] = 0;
  CLeadsSetDlg dialog;
  EXPECT_EQ(dialog.setList->currentIndex(), 4);
  EXPECT_EQ(dialog.setList->count(), 6);
  EXPECT_EQ(dialog.setList->itemText(3), QStringLiteral("右側胸部・背部誘導"));
  EXPECT_EQ(dialog.channelChecks[6]->text(), QStringLiteral("V'1"));
  EXPECT_EQ(dialog.channelChecks[3]->text(), QStringLiteral("aVR"));
  EXPECT_FALSE(dialog.channelChecks[2]->isChecked());
  EXPECT_TRUE(dialog.channelChecks[3]->isChecked());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("誘導選択"));
}

TEST_F(LeadSetDialog, PreviewRelabelsAndTicksButCancelLeavesTheCurrentSetExactly) {
  CurrentLeadSet.shown[7] = 0;
  const LeadSetInfo before = CurrentLeadSet;
  CLeadsSetDlg dialog;
  dialog.show();
  dialog.OnSetChanged(2);
  EXPECT_EQ(dialog.channelChecks[8]->text(), QStringLiteral("V3R"));
  EXPECT_EQ(dialog.channelChecks[11]->text(), QStringLiteral("V6R"));
  for (QCheckBox* check : dialog.channelChecks) EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(std::memcmp(&CurrentLeadSet, &before, sizeof before), 0) << "a preview changes nothing";
  dialog.cancelButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(&CurrentLeadSet, &before, sizeof before), 0);
}

TEST_F(LeadSetDialog, OkMakesTheChosenSetCurrentWithTheTickedChannels) {
  CLeadsSetDlg dialog;
  dialog.show();
  dialog.OnSetChanged(1);
  dialog.channelChecks[3]->setChecked(false);
  dialog.saveButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(CurrentLeadSet.setIndex, 1U);
  EXPECT_EQ(Name(9), "V7");
  EXPECT_EQ(Name(11), "V9");
  for (int channel = 0; channel < kLeadCount; ++channel)
    EXPECT_EQ(CurrentLeadSet.shown[channel], channel == 3 ? 0 : 1) << channel;
}

TEST_F(LeadSetDialog, OkWithEveryBoxClearedStoresTwelveZeroFlags) {
  CLeadsSetDlg dialog;
  dialog.show();
  dialog.clearAllButton->click();
  for (QCheckBox* check : dialog.channelChecks) EXPECT_FALSE(check->isChecked());
  dialog.tickAllButton->click();
  for (QCheckBox* check : dialog.channelChecks) EXPECT_TRUE(check->isChecked());
  dialog.clearAllButton->click();
  dialog.saveButton->click();
  for (uint8_t flag : CurrentLeadSet.shown) EXPECT_EQ(flag, 0);
}

TEST_F(LeadSetDialog, FromRightChestToStandardRewritesOnlyTheDifferingNames) {
  SetLeadSet(2, true);
  CLeadsSetDlg dialog;
  dialog.show();
  dialog.OnSetChanged(0);
  dialog.saveButton->click();
  EXPECT_EQ(Name(6), "V1");
  EXPECT_EQ(Name(7), "V2");
  EXPECT_EQ(Name(8), "V3");
  // "V3R" became "V3": the terminator moved, the byte after it is the old "R".
  EXPECT_EQ(CurrentLeadSet.names[8][2], '\0');
  EXPECT_EQ(CurrentLeadSet.names[8][3], '\0');
}

}  // namespace
