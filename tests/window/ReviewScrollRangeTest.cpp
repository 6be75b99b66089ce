// The review's scroll range on the window: it ends at the later of where the
// record's last screen is full and where the shortest printed page started at
// the scroll position ends at the record's end, in every layout and at every
// speed, so scrolling to the end shows the record's last seconds, never an
// empty screen, and every page printed from there holds the record's last
// second; a record shorter than a screen and a page does not scroll and is
// still drawn.
#include "app/print/PageData.h"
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
  // The last full screen, unless the shortest page needs a later start.
  const int lastFullPage = 30 - ShortestPageWindowMs(window.gainSpeed.GetSpeed()) / 1000;
  EXPECT_EQ(last, std::max(30 - ShownSeconds(), lastFullPage));
  // The record's last second is on screen, and the screen carries the trace
  // up to the record's end: full to within a second at the last full screen.
  EXPECT_GE(last + ShownSeconds(), 30);
  const LeadBox& box = Widest();
  const int secondWidth = window.gridStep * window.gainSpeed.GetSpeed() / 10;
  const int tracedUpTo = box.left + std::min(ShownSeconds(), 30 - last) * secondWidth;
  EXPECT_GT(TracePixels(window.Screen(), QRect(tracedUpTo - secondWidth, box.top, secondWidth, box.bottom - box.top)),
            secondWidth / 2);
  // A page on from the end stays at the end.
  window.scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(window.scrollBar->value(), last);
  // Another speed shows other seconds: the range follows it.
  PressKey(window, Qt::Key_F3);
  window.scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(window.scrollBar->value(),
            std::max(30 - ShownSeconds(), 30 - ShortestPageWindowMs(window.gainSpeed.GetSpeed()) / 1000))
      << "speed " << window.gainSpeed.GetSpeed();
}

// Printed from the end of the scroll range, the page of every format ends
// with the record's last sample: the page window starts at the scroll
// position (as the print commands take it) and no second is out of reach.
TEST_P(ReviewScrollRange, EveryPagePrintedFromTheEndHoldsTheRecordsLastSecond) {
  Review(30);
  for (int speed : {125, 250, 500}) {
    window.gainSpeed.SetSpeed(speed);
    window.Redraw();
    window.scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
    const ReviewScroll scroll{window.scrollBar->minimum(), window.reviewSeconds, window.scrollBar->value()};
    for (int format = 0; format <= 9; ++format) {
      SCOPED_TRACE(testing::Message() << "format " << format << " at speed " << speed << " from second "
                                      << scroll.position);
      ASSERT_TRUE(PreparePageWindow(tavrin::paths::TemporaryRecordFile(), scroll, format, speed, window.record));
      const size_t pageSamples = window.record.m_windows[0].size();
      ASSERT_GT(pageSamples, 0u);
      LeadSamples tail;
      ASSERT_EQ(ReadRecordFrames(tavrin::paths::TemporaryRecordFile(), static_cast<uint32_t>(30 * 500 - pageSamples),
                                 static_cast<uint32_t>(pageSamples), tail),
                RecordFileError::None);
      EXPECT_EQ(window.record.m_windows[0], tail[0]) << "the page ends where the record ends";
    }
  }
}

TEST_P(ReviewScrollRange, ARecordNoLongerThanAScreenAndAPageDoesNotScrollAndIsDrawn) {
  Review(30);  // the screen as a review lays it out (with the panel)
  const int pageSeconds = ShortestPageWindowMs(window.gainSpeed.GetSpeed()) / 1000;
  Review(std::max(1, std::min(ShownSeconds(), pageSeconds)));
  EXPECT_EQ(window.scrollBar->maximum(), 0);
  const LeadBox& box = Widest();
  EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), (box.right - box.left) / 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReviewScrollRange,
                         ::testing::Values(Layout{0, 250}, Layout{1, 250}, Layout{2, 125}, Layout{3, 500},
                                           Layout{4, 250}),
                         testkit::CaseNames());

TEST(ReviewScrollMaximum, EndsAtTheLaterOfTheLastFullScreenAndTheLastFullPage) {
  struct Case {
    const char* name;
    int record, screen, pageMs, maximum;
  };
  const Case cases[] = {
      {"no page: a screen before the end", 30, 8, 0, 22},
      {"no page: one screen long", 8, 8, 0, 0},
      {"no page: shorter than a screen", 5, 8, 0, 0},
      {"no page: nothing on screen", 30, 0, 0, 30},
      {"a shorter page starts later", 30, 8, 7440, 23},
      {"a page of whole seconds", 30, 8, 7000, 23},
      {"a longer page keeps the last full screen", 30, 8, 14880, 22},
      {"shorter than a page and a screen", 5, 8, 7440, 0},
      {"a page just shorter than the record", 8, 8, 7440, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReviewScrollMaximum(c.record, c.screen, c.pageMs), c.maximum) << c.name;
}

}  // namespace
