// The review's scroll range on the window: it ends where the record's last
// screen is full, in every layout and at every speed, so scrolling to the end
// shows the record's last seconds and never an empty screen; a record shorter
// than a screen does not scroll and is still drawn.
#include "app/review/ReviewLoad.h"
#include "app/settings/Settings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "platform/paths/Paths.h"
#include "tests/system/RoadSupport.h"
#include "tests/window/RecordFileFixtures.h"
#include "tests/common/DisplayLayoutCase.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Layout = testkit::DisplayLayoutCase;

class ReviewScrollRange : public StartedApplicationTest, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetDisplayModeSetting(GetParam().displayMode);
    SetDisplaySpeedSetting(GetParam().speed);
    SetLeadSet(0, true);
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
  }
  void TearDown() override {
    app.SetMainWindow(nullptr);
    SetDisplayModeSetting(1);
    SetDisplaySpeedSetting(250);
  }

  void Review(int seconds) {
    RecordFileContents contents;
    contents.header.version = kRecordVersion70;
    contents.header.sampleRate = 500;
    contents.header.seconds = static_cast<uint16_t>(seconds);
    contents.header.leadSet = AllLeadsShown();
    ASSERT_EQ(WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, SyntheticFrames(seconds)),
              RecordFileError::None);
    window.recordSaved = 1;
    window.recordPresent = 1;
    window.LoadTempRecord();
    ASSERT_EQ(window.reviewSeconds, seconds);
  }

  // The widest lead box and the whole seconds it shows.
  const LeadBox& Widest() const {
    return *std::max_element(window.m_leadBoxes.begin(), window.m_leadBoxes.end(),
                             [](const LeadBox& a, const LeadBox& b) { return a.right - a.left < b.right - b.left; });
  }
  int ShownSeconds() const {
    const LeadBox& box = Widest();
    return (box.right - box.left) * 10 / (window.gridStep * window.gainSpeed.GetSpeed());
  }

  CTavrinDlg window;
};

TEST_P(ReviewScrollRange, TheEndShowsTheLastScreenFull) {
  Review(30);
  window.scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
  const int last = window.scrollBar->value();
  EXPECT_EQ(last, 30 - ShownSeconds());
  // The record's last second is on screen, and the screen is full to within
  // a second: the right end of the widest box still carries the trace.
  EXPECT_GE(last + ShownSeconds(), 30);
  const LeadBox& box = Widest();
  const int secondWidth = window.gridStep * window.gainSpeed.GetSpeed() / 10;
  const int tracedUpTo = box.left + ShownSeconds() * secondWidth;
  EXPECT_GT(TracePixels(window.Screen(), QRect(tracedUpTo - secondWidth, box.top, secondWidth, box.bottom - box.top)),
            secondWidth / 2);
  // A page on from the end stays at the end.
  window.scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(window.scrollBar->value(), last);
  // Another speed shows other seconds: the range follows it.
  PressKey(window, Qt::Key_F3);
  window.scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(window.scrollBar->value(), 30 - ShownSeconds()) << "speed " << window.gainSpeed.GetSpeed();
}

TEST_P(ReviewScrollRange, ARecordNoLongerThanAScreenDoesNotScrollAndIsDrawn) {
  Review(30);  // the screen as a review lays it out (with the panel)
  Review(std::max(1, ShownSeconds()));
  EXPECT_EQ(window.scrollBar->maximum(), 0);
  const LeadBox& box = Widest();
  EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), (box.right - box.left) / 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReviewScrollRange,
                         ::testing::Values(Layout{0, 250}, Layout{1, 250}, Layout{2, 125}, Layout{3, 500},
                                           Layout{4, 250}),
                         testkit::CaseNames());

TEST(ReviewScrollMaximum, EndsAScreenBeforeTheRecordsEnd) {
  EXPECT_EQ(ReviewScrollMaximum(30, 8), 22);
  EXPECT_EQ(ReviewScrollMaximum(8, 8), 0);
  EXPECT_EQ(ReviewScrollMaximum(5, 8), 0);
  EXPECT_EQ(ReviewScrollMaximum(30, 0), 30);
}

}  // namespace
