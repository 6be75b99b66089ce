// The re-analysis dialog's template view, pixel by pixel: grid, traces,
// pacemaker bars, mark lines, the tabs and the "ALL" tab.
#include "app/ecgcontrols/ECGTabCtrl.h"
#include "app/ecgcontrols/ListCtrlEx.h"

#include "app/storage/recordfile/LeadSet.h"

#include <QHeaderView>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// 1 px of a 2 px pen may fall on either side of the exact row or column.
bool ColourNear(const QImage& image, int x, int y, const QColor& colour, bool vertical = true) {
  for (int d = -1; d <= 1; ++d) {
    const int px = vertical ? x : x + d, py = vertical ? y + d : y;
    if (image.rect().contains(px, py) && image.pixelColor(px, py) == colour) return true;
  }
  return false;
}

class TemplateView : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLeadSet(0, true);
    record.m_templates.assign(kLeadCount, std::vector<int16_t>(400, 0));
    record.m_analysed = 0;
  }
  void TearDown() override { SetLeadSet(0, true); }
  // A control of 640 x 330: the area below the 25 px tab row is 640 x 305,
  // trimmed to 625 x 300 cells, grown by one pixel.
  std::unique_ptr<CECGTabCtrl> Make() {
    auto control = std::make_unique<CECGTabCtrl>(&record, &pPresent);
    control->resize(640, 330);
    control->InitTabs();
    return control;
  }
  void SelectLead(CECGTabCtrl& control, int tab) { control.Tabs()->setCurrentIndex(tab); }

  CECGInfo record;
  bool pPresent = true;
};

TEST_F(TemplateView, DrawingAreaIsTrimmedToWholeFiveMillimetreCells) {
  auto control = Make();
  EXPECT_EQ(control->m_drawRect, QRect(8, 28, 626, 301));
}

TEST_F(TemplateView, GridHasThinLinesEveryMillimetreAndWideEveryFive) {
  auto control = Make();
  const QImage image = control->RenderTemplates();
  const QColor thin(255, 224, 223), wide(240, 143, 143), back(255, 255, 255);
  // Far from the baseline and from the scale text (top right).
  const int y = 243;
  for (int x = 0; x < 300; ++x) {
    const QColor expected = x % 25 == 0 ? wide : x % 5 == 0 ? thin : back;
    ASSERT_EQ(image.pixelColor(x, y), expected) << x;
  }
  EXPECT_EQ(image.pixelColor(625, 200), wide) << "the last grid line lies inside";
  EXPECT_EQ(image.pixelColor(3, 250), wide);
  EXPECT_EQ(image.pixelColor(3, 255), thin);
}

TEST_F(TemplateView, TraceFollowsOnePixelPerSampleAtTwentyMillimetresPerMillivolt) {
  // Lead II: 0 µV, then a 1000 µV plateau from sample 100, then -500 µV from 200.
  std::vector<int16_t>& beat = record.m_templates[1];
  for (int i = 100; i < 200; ++i) beat[i] = 1000;
  for (int i = 200; i < 400; ++i) beat[i] = -500;
  auto control = Make();
  SelectLead(*control, 1);
  const QImage image = control->RenderTemplates();
  const QColor leadII(128, 64, 64);
  const int baseline = 301 / 2;
  EXPECT_TRUE(ColourNear(image, 50, baseline, leadII));
  EXPECT_TRUE(ColourNear(image, 150, baseline - 100, leadII)) << "1 mV is 20 mm, 100 px";
  EXPECT_TRUE(ColourNear(image, 300, baseline + 50, leadII));
  // The template ends at sample 400: nothing of the lead beyond it.
  for (int x = 402; x < 626; ++x)
    for (int y = 0; y < 301; ++y) ASSERT_NE(image.pixelColor(x, y), leadII) << x << "," << y;
  // Only the selected lead is drawn.
  for (int x = 0; x < 400; ++x) ASSERT_NE(image.pixelColor(x, baseline), QColor(0, 128, 0)) << x;
}

TEST_F(TemplateView, LongerTemplateIsCutAtTheRightEdge) {
  record.m_templates[0].assign(1000, 200);
  auto control = Make();
  SelectLead(*control, 0);
  const QImage image = control->RenderTemplates();
  EXPECT_TRUE(ColourNear(image, 624, 150 - 20, QColor(0, 128, 0)));
}

TEST_F(TemplateView, PacemakerMarkerIsARedBarThroughThePreviousPoint) {
  std::vector<int16_t>& beat = record.m_templates[0];
  for (int i = 0; i < 400; ++i) beat[i] = 300;
  beat[120] = 32767;
  auto control = Make();
  SelectLead(*control, 0);
  const QImage image = control->RenderTemplates();
  const QColor red(255, 0, 0);
  const int y = 150 - 30;  // the previous point: 300 µV
  // From 7 mm below to 7 mm above the point before the marker (x 119).
  for (int dy : {-34, -20, 20, 34}) EXPECT_TRUE(ColourNear(image, 119, y + dy, red, false)) << dy;
  EXPECT_FALSE(ColourNear(image, 119, y - 40, red, false));
  EXPECT_FALSE(ColourNear(image, 119, y + 40, red, false));
  // The line goes on from that point at the same level.
  EXPECT_TRUE(ColourNear(image, 125, y, QColor(0, 128, 0)));
}

TEST_F(TemplateView, AllTabDrawsEveryShownLeadAndIsLastAndSelected) {
  for (int lead = 0; lead < kLeadCount; ++lead) record.m_templates[lead].assign(400, int16_t(100 * (lead - 6)));
  CurrentLeadSet.shown[3] = 0;
  auto control = Make();
  ASSERT_EQ(control->Tabs()->count(), 12);
  EXPECT_EQ(control->Tabs()->currentIndex(), 11);
  EXPECT_EQ(control->Tabs()->tabText(11), QStringLiteral("ALL"));
  EXPECT_EQ(control->Tabs()->tabText(3), QStringLiteral("aVL"));
  const QImage image = control->RenderTemplates();
  for (int lead = 0; lead < kLeadCount; ++lead) {
    const bool drawn = ColourNear(image, 300, 150 - 10 * (lead - 6), CECGTabCtrl::LeadColour(lead));
    EXPECT_EQ(drawn, lead != 3) << lead;
  }
}

TEST_F(TemplateView, FourShownLeadsGiveFiveTabs) {
  for (int lead = 0; lead < kLeadCount; ++lead) CurrentLeadSet.shown[lead] = lead % 3 == 0;
  auto control = Make();
  ASSERT_EQ(control->Tabs()->count(), 5);
  EXPECT_EQ(control->Tabs()->tabText(1), QStringLiteral("aVR"));
  EXPECT_EQ(control->Tabs()->tabText(4), QStringLiteral("ALL"));
}

TEST_F(TemplateView, MarkLinesInvertWhatLiesBeneathAndOnlyWhenAnalysed) {
  record.m_marks = WaveMarks{{30, 70, 150, 240, 330}};
  struct Case {
    int analysed;
    bool pPresent;
    std::vector<int> lines;
  };
  const Case cases[] = {{0, true, {}}, {1, true, {30, 70, 150, 240, 330}}, {1, false, {150, 240, 330}}};
  for (const Case& c : cases) {
    record.m_analysed = static_cast<uint8_t>(c.analysed);
    pPresent = c.pPresent;
    auto control = Make();
    SelectLead(*control, 0);
    const QImage image = control->RenderTemplates();
    const int y = 150 - 80;  // within 100 px of the baseline, off the trace
    for (int x : {30, 70, 150, 240, 330}) {
      const bool drawn = std::find(c.lines.begin(), c.lines.end(), x) != c.lines.end();
      // Grid or background inverted: never the white or pink of the paper.
      const QColor shown = image.pixelColor(x, y);
      const QColor paper = x % 25 == 0 ? QColor(240, 143, 143) : x % 5 == 0 ? QColor(255, 224, 223) : Qt::white;
      const QColor inverted(255 - paper.red(), 255 - paper.green(), 255 - paper.blue());
      EXPECT_EQ(shown, drawn ? inverted : paper) << c.analysed << c.pPresent << " x " << x;
    }
    if (!c.lines.empty()) {
      EXPECT_NE(image.pixelColor(150, 150 - 99), Qt::white);
      EXPECT_EQ(image.pixelColor(151, 150 - 102).red(), 255) << "the line ends 100 px above the baseline";
    }
  }
}

TEST_F(TemplateView, MarksComeFromTheRecordAndReloadOnRequest) {
  record.m_marks = WaveMarks{{1, 2, 3, 4, 5}};
  auto control = Make();
  EXPECT_EQ(control->m_markX, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
  record.m_marks = WaveMarks{{10, 20, 30, 40, 50}};
  control->m_dragging = 1;
  control->LoadWaveMarks();
  EXPECT_EQ(control->m_markX, (std::array<int32_t, 5>{10, 20, 30, 40, 50}));
  EXPECT_EQ(control->m_dragging, 0);
}

TEST(ListControl, OnlyTheLockedColumnKeepsItsWidth) {
  CListCtrlEx list;
  list.setColumnCount(3);
  EXPECT_EQ(list.LockedColumn(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.header()->sectionResizeMode(i), QHeaderView::Interactive) << i;
  list.SetLockedColumn(1);
  EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(list.header()->sectionResizeMode(1), QHeaderView::Fixed);
  EXPECT_EQ(list.header()->sectionResizeMode(2), QHeaderView::Interactive);
}

}  // namespace
