// The stored-record view's scroll range: it ends where the record's last
// screen is full, in every layout and at every speed, so scrolling to the end
// shows the record's last seconds and never an empty grid; a record no longer
// than a screen does not scroll and is still drawn.
#include "app/records/WaveView.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/PrintSettings.h"
#include "tests/records/WaveViewSupport.h"
#include "tests/common/DisplayLayoutCase.h"

#include <QAbstractSlider>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

using Layout = testkit::DisplayLayoutCase;

class WaveViewScroll : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    SetEcgColorSettings(0, Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70), Rgb(128, 255, 255));
    SetPrintLeadSetting(1);
    SetPrint3LeadsSettings(1, 6, 10);
  }

  // A view of a flat record of the seconds, in the layout and at the speed.
  std::unique_ptr<CWaveView> View(int seconds) {
    const fs::path file = WriteSampleRecord("flat" + std::to_string(seconds) + ".tavrin", seconds,
                                            [](int, int) { return int16_t{0}; });
    auto view = std::make_unique<CWaveView>(1);
    view->LoadRecord(QString::fromStdString(file.string()));
    view->SetDisplayMode(GetParam().displayMode);
    view->gainSpeed.SetSpeed(GetParam().speed);
    view->resize(630, 700);
    view->InitLayout();
    return view;
  }

  static const LeadBox& Widest(const CWaveView& view) {
    return *std::max_element(view.boxes.begin(), view.boxes.end(), [](const LeadBox& a, const LeadBox& b) {
      return a.right - a.left < b.right - b.left;
    });
  }
  static int ShownSeconds(const CWaveView& view) {
    const LeadBox& box = Widest(view);
    return (box.right - box.left) * 10 / (view.gridStep * view.gainSpeed.GetSpeed());
  }
  // Columns of the box's centre row, from x on, that carry the flat trace.
  static int TracedColumns(const CWaveView& view, const LeadBox& box, int from, int to) {
    const int centre = (box.top + box.bottom) / 2;
    int count = 0;
    for (int x = from; x < to; ++x) count += view.windowImage.pixel(x, centre) == qRgb(0, 255, 0);
    return count;
  }
};

TEST_P(WaveViewScroll, TheEndShowsTheLastScreenFull) {
  auto view = View(30);
  const int shown = ShownSeconds(*view);
  ASSERT_GT(shown, 0);
  view->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  const int last = view->ScrollBar()->value();
  EXPECT_EQ(last, 30 - shown);
  // The widest box carries the trace up to its last whole second.
  const LeadBox& box = Widest(*view);
  const int secondWidth = view->gridStep * view->gainSpeed.GetSpeed() / 10;
  const int tracedUpTo = box.left + shown * secondWidth;
  EXPECT_GE(TracedColumns(*view, box, tracedUpTo - secondWidth, tracedUpTo), secondWidth - 1);
  // A page on from the end stays at the end.
  view->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view->ScrollBar()->value(), last);
}

TEST_P(WaveViewScroll, TheRangeFollowsTheSpeed) {
  auto view = View(30);
  const int other = GetParam().speed == 250 ? 125 : 250;
  view->gainSpeed.SetSpeed(other);
  view->Redraw();
  EXPECT_EQ(view->ScrollBar()->maximum(), 30 - ShownSeconds(*view)) << "speed " << other;
  view->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view->ScrollBar()->value(), 30 - ShownSeconds(*view));
}

TEST_P(WaveViewScroll, ARecordNoLongerThanAScreenDoesNotScrollAndIsDrawn) {
  const int shown = ShownSeconds(*View(30));
  auto view = View(std::max(1, shown));
  EXPECT_EQ(view->ScrollBar()->maximum(), 0);
  const LeadBox& box = Widest(*view);
  EXPECT_GT(TracedColumns(*view, box, box.left, box.right), (box.right - box.left) / 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaveViewScroll,
                         ::testing::Values(Layout{0, 250}, Layout{1, 250}, Layout{2, 125}, Layout{2, 250},
                                           Layout{3, 500}, Layout{4, 250}),
                         testkit::CaseNames());

}  // namespace
