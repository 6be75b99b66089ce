// The notice window's texts and states.
#include "app/window/MsgDlg.h"

#include "app/settings/DeviceSettings.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kOff = QStringLiteral("電極外れ");

class NoticeWindow : public ::testing::Test {
 protected:
  void SetUp() override { SetLeadsOffTipSetting(1); }
  QWidget owner;
  CMsgDlg notice{&owner};
};

TEST_F(NoticeWindow, StartsHiddenSizedForEveryElectrode) {
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(notice.BuildLeadOffText(true), QStringLiteral("F R L C1 C2 C3 C4 C5 C6 ") + kOff);
  EXPECT_EQ(notice.pos(), QPoint(0, 0));
  EXPECT_GT(notice.width(), 10);
}

TEST_F(NoticeWindow, ElectrodeNoticesNameTheElectrodesOff) {
  struct Case {
    int32_t mask;
    QString text;
  };
  const Case cases[] = {
      {0b101, QStringLiteral("F L ") + kOff},
      {1 << 5, QStringLiteral("C3 ") + kOff},
      {0x1FF, QStringLiteral("N ") + kOff},  // every electrode reads off when the neutral one is
      {0x1FE, QStringLiteral("R L C1 C2 C3 C4 C5 C6 ") + kOff},
  };
  notice.ShowConnecting(true);
  for (const Case& c : cases) {
    notice.ShowLeadOff(c.mask);
    EXPECT_EQ(notice.Text(), c.text) << c.mask;
    EXPECT_EQ(notice.ElectrodeMask(), c.mask);
    EXPECT_TRUE(notice.isVisible());
  }
}

TEST_F(NoticeWindow, SameMaskRepaintsOnceAndANewMaskReplacesTheText) {
  notice.ShowConnecting(true);
  EXPECT_EQ(notice.Text(), QStringLiteral("接続中...少々お待ちください..."));
  EXPECT_EQ(notice.ElectrodeMask(), -1);
  notice.ShowLeadOff(0b10);
  const int repaints = notice.RepaintRequests();
  notice.ShowLeadOff(0b10);
  EXPECT_EQ(notice.RepaintRequests(), repaints);
  notice.ShowLeadOff(0b100);
  EXPECT_EQ(notice.RepaintRequests(), repaints + 1);
  EXPECT_EQ(notice.Text(), QStringLiteral("L ") + kOff);
}

TEST_F(NoticeWindow, LeadsOffTipOffAtTheLastConnectionHidesElectrodeNotices) {
  SetLeadsOffTipSetting(0);
  notice.ShowConnecting(true);
  SetLeadsOffTipSetting(1);  // read only at the next connecting notice
  notice.ShowLeadOff(0b1);
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(notice.ElectrodeMask(), 0);
  EXPECT_TRUE(notice.Text().isEmpty());
}

TEST_F(NoticeWindow, ConnectingThenAnEmptyMaskHides) {
  notice.ShowConnecting(true);
  ASSERT_TRUE(notice.isVisible());
  notice.ShowLeadOff(0);
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(notice.ElectrodeMask(), 0);
}

TEST_F(NoticeWindow, ShowTextKeepsTheMaskAndHideClearsIt) {
  notice.ShowConnecting(true);
  notice.ShowText(QStringLiteral("心電図入力装置を探しています..."));
  EXPECT_EQ(notice.ElectrodeMask(), -1);
  EXPECT_TRUE(notice.isVisible());
  notice.HideMessage();
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(notice.ElectrodeMask(), 0);
  EXPECT_TRUE(notice.Text().isEmpty());
}

}  // namespace
