// The wave area's geometry and the lead boxes of the five layouts.
#include "app/window/TavrinDlg.h"

#include "app/settings/Settings.h"
#include "app/storage/recordfile/LeadSet.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>

namespace {

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLeadSet(0, true);
    SetPrintLeadSetting(1);
    SetPrint3LeadsSettings(1, 6, 10);
    window.m_clientRect = QRect(0, 60, 1279, 943);
  }
  std::vector<LeadBox> Boxes(int mode) {
    SetDisplayModeSetting(mode);
    window.LayoutWaveArea();
    return window.m_leadBoxes;
  }
  void ShowOnly(std::initializer_list<int> leads) {
    for (uint8_t& shown : CurrentLeadSet.shown) shown = 0;
    for (int lead : leads) CurrentLeadSet.shown[lead] = 1;
  }
  CTavrinDlg window;
};

TEST_F(Layout, WaveAreaIsWholeTenMillimetreUnitsWideAndFiveMillimetreCellsHigh) {
  for (const QRect& client : {QRect(0, 60, 1279, 943), QRect(0, 0, 1024, 700), QRect(3, 51, 801, 555)}) {
    for (uint8_t hidden : {uint8_t{1}, uint8_t{0}}) {
      window.m_clientRect = client;
      window.panelHidden = hidden;
      window.LayoutWaveArea();
      EXPECT_EQ(window.m_waveRect.width() % 50, 0);
      EXPECT_EQ(window.m_waveRect.height() % 25, 0);
      EXPECT_EQ(window.m_statusRect.height(), 65);
      EXPECT_EQ(window.m_statusRect.bottom() + 1, window.m_waveRect.top());
      EXPECT_EQ(window.m_statusRect.left(), window.m_waveRect.left());
    }
  }
  window.m_clientRect = QRect(0, 60, 1279, 943);
  window.panelHidden = 1;
  window.LayoutWaveArea();
  const int full = window.m_waveRect.width();
  window.panelHidden = 0;
  window.LayoutWaveArea();
  EXPECT_EQ(window.m_waveRect.width(), full - 200);
}

TEST_F(Layout, BoxCountsAndRhythmStripsOfEachLayout) {
  struct Case {
    int mode;
    size_t boxes, strips;
  };
  for (const Case& c : {Case{0, 12, 0}, Case{1, 12, 0}, Case{2, 13, 1}, Case{3, 13, 1}, Case{4, 15, 3},
                        Case{7, 12, 0}}) {
    const std::vector<LeadBox> boxes = Boxes(c.mode);
    EXPECT_EQ(boxes.size(), c.boxes) << c.mode;
    size_t strips = 0;
    for (const LeadBox& box : boxes) {
      strips += box.inMatrix == 0;
      EXPECT_EQ(box.traceX, box.left);
      EXPECT_EQ(box.traceY, box.top + (box.bottom - box.top) / 2);
      EXPECT_EQ(box.newSegment, 1);
    }
    EXPECT_EQ(strips, c.strips) << c.mode;
  }
}

TEST_F(Layout, UnknownModeDrawsAsOneColumn) {
  const std::vector<LeadBox> boxes = Boxes(7);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].lead, static_cast<int>(i));
    EXPECT_EQ(boxes[i].left, window.m_waveRect.left());
    EXPECT_EQ(boxes[i].right, window.m_waveRect.left() + window.m_waveRect.width());
  }
  EXPECT_EQ(window.sweepX[0], window.m_waveRect.left() + 5);
}

TEST_F(Layout, NoLeadShownBuildsNoBox) {
  ShowOnly({});
  for (int mode = 0; mode <= 4; ++mode) EXPECT_TRUE(Boxes(mode).empty()) << mode;
}

TEST_F(Layout, SixByTwoWithOnlyLimbLeadsLeavesTheRightHalfEmpty) {
  ShowOnly({0, 1, 2, 3, 4, 5});
  const std::vector<LeadBox> boxes = Boxes(1);
  ASSERT_EQ(boxes.size(), 6U);
  const int half = window.m_waveRect.left() + window.m_waveRect.width() / 2;
  for (const LeadBox& box : boxes) EXPECT_EQ(box.right, half);
  EXPECT_EQ(boxes.back().bottom - boxes.front().top, window.m_waveRect.height() / 6 * 6);
}

TEST_F(Layout, ThreeByFourPlusThreeStripsShareTheLowerHalf) {
  ShowOnly({0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11});  // V1 (lead 6) hidden: two of the three strips shown
  const std::vector<LeadBox> boxes = Boxes(4);
  std::vector<LeadBox> strips;
  for (const LeadBox& box : boxes)
    if (box.inMatrix == 0) strips.push_back(box);
  ASSERT_EQ(strips.size(), 2U);
  const int H = window.m_waveRect.height();
  const int middle = window.m_waveRect.top() + (3 * H) / 6;
  EXPECT_EQ(strips[0].lead, 1);
  EXPECT_EQ(strips[1].lead, 10);
  EXPECT_EQ(strips[0].top, middle);
  EXPECT_EQ(strips[0].bottom - strips[0].top, ((3 * H) / 6) / 2);
  EXPECT_EQ(strips[1].top, strips[0].bottom);
}

TEST_F(Layout, ColumnsOfThreeByFourFollowTheLeadGroups) {
  const std::vector<LeadBox> boxes = Boxes(3);
  const int quarter = window.m_waveRect.width() / 4;
  for (const LeadBox& box : boxes) {
    if (box.inMatrix == 0) continue;
    EXPECT_EQ(box.left, window.m_waveRect.left() + (box.lead / 3) * quarter) << box.lead;
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(window.sweepX[c], window.m_waveRect.left() + c * quarter + 5);
}

}  // namespace

namespace {

TEST(WindowGeometry, SmallerClientAreaThanTheScreenIsLaidOutAgain) {
  SetDisplayModeSetting(1);
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  window.setWindowState(Qt::WindowNoState);
  window.resize(1000, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Screen().size(), QSize(1000, 700));
  EXPECT_LE(window.m_clientRect.bottom(), 699);
  EXPECT_TRUE(window.m_clientRect.contains(window.m_waveRect));
  EXPECT_TRUE(window.m_clientRect.contains(window.m_statusRect));
  EXPECT_EQ(window.m_waveRect.width() % 50, 0);
  EXPECT_EQ(window.gridBuffer.size(), window.m_waveRect.size());
  EXPECT_EQ(window.windowImage.size(), window.m_clientRect.size());
  for (const LeadBox& box : window.m_leadBoxes) EXPECT_LE(box.bottom, window.m_waveRect.bottom() + 1);
}

}  // namespace
