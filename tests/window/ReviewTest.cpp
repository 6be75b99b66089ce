// Reading windows of a record file and scrolling the review.
#include "app/review/ReviewLoad.h"
#include "app/review/SampleWindow.h"
#include "tests/window/RecordFileFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordWindow, WindowPastTheEndIsCutToTheRecordedSeconds) {
  const std::vector<int16_t> frames = SyntheticFrames(30);
  const auto file = WriteRecord("thirty.tavrin", 0x70, 30, frames, AllLeadsShown());
  SampleWindow out;
  CECGInfo record;
  ASSERT_TRUE(ReadRecordWindow(file, 28000, 5000, out, record));
  ASSERT_EQ(out.size(), 12U);
  for (int lead = 0; lead < 12; ++lead) {
    ASSERT_EQ(out[lead].size(), 1000U);
    EXPECT_EQ(out[lead][0], frames[size_t(14000) * 12 + lead]);
    EXPECT_EQ(out[lead][999], frames[size_t(14999) * 12 + lead]);
  }
  EXPECT_FALSE(ReadRecordWindow(file, 30000, 1000, out, record)) << "nothing left to read";
  EXPECT_FALSE(ReadRecordWindow(file, -1, 1000, out, record));
  EXPECT_FALSE(ReadRecordWindow(TempProfile::Current().Root() / "missing.tavrin", 0, 1000, out, record));
  EXPECT_EQ(out.size(), 12U);
}

TEST(RecordWindow, TemplatesOnlyFromTheCurrentVersion) {
  SampleWindow out;
  CECGInfo record;
  const auto older = WriteRecord("sixty.tavrin", 0x60, 10, SyntheticFrames(10), AllLeadsShown());
  EXPECT_FALSE(ReadRecordWindow(older, -1, -1, out, record));
  ASSERT_EQ(out.size(), 12U);
  for (const auto& lead : out) EXPECT_TRUE(lead.empty());
  const auto current = WriteRecord("seventy.tavrin", 0x70, 10, SyntheticFrames(10), AllLeadsShown());
  record.m_marks = WaveMarks{};
  ASSERT_TRUE(ReadRecordWindow(current, -1, -1, out, record));
  EXPECT_EQ(out[0].size(), 1000U) << "a fresh recording's template block: 2n zero values";
  EXPECT_EQ(record.m_marks.position, DefaultWaveMarks().position);
}

TEST(ReviewLoad, OldestVersionKeepsTheRecordsTemplatesAndMarks) {
  LeadSetInfo set = AllLeadsShown();
  set.shown[3] = 0;
  const auto file = WriteRecord("zero.tavrin", 0x30, 12, SyntheticFrames(12), set);
  CECGInfo record;
  record.m_templates[0] = {1, 2, 3};
  record.m_marks = WaveMarks{{1, 2, 3, 4, 5}};
  const ReviewedRecord loaded = LoadReviewRecord(file, record);
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.seconds, 12);
  EXPECT_EQ(record.m_templates[0], (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(record.m_marks.position, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(loaded.contents.heartRates, (std::array<uint16_t, 25>{}));
  EXPECT_EQ(CurrentLeadSet.shown[3], 0) << "the record's lead set is the program's";
}

TEST(ReviewLoad, MissingOrShortFileGivesAnEmptyReview) {
  CECGInfo record;
  EXPECT_FALSE(LoadReviewRecord(TempProfile::Current().Root() / "missing.tavrin", record).loaded);
  const auto shortFile = TempProfile::Current().Root() / "short.tavrin";
  std::ofstream(shortFile) << std::string(144, '\0');
  const ReviewedRecord loaded = LoadReviewRecord(shortFile, record);
  EXPECT_FALSE(loaded.loaded);
  EXPECT_EQ(loaded.seconds, 0);
}

TEST(ReviewScroll, PagesLinesAndEndsAreClampedToTheRecord) {
  // A 30 s record with 8 s on screen, starting at its last 10 s.
  struct Case {
    ScrollCode code;
    int requested, current, expected;
  };
  const Case cases[] = {
      {ScrollCode::PageRight, 0, 20, 28}, {ScrollCode::PageRight, 0, 28, 30}, {ScrollCode::Left, 0, 28, 0},
      {ScrollCode::Right, 0, 3, 30},      {ScrollCode::LineLeft, 0, 0, 0},    {ScrollCode::LineRight, 0, 29, 30},
      {ScrollCode::PageLeft, 0, 5, 0},    {ScrollCode::ThumbTrack, 17, 3, 17}, {ScrollCode::ThumbPosition, 99, 3, 30},
      {ScrollCode::Other, 5, 12, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollTarget(c.code, c.requested, c.current, 0, 30, 8), c.expected) << static_cast<int>(c.code);
  EXPECT_EQ(ScrollTarget(ScrollCode::PageRight, 0, 0, 0, 0, 8), 0) << "no record loaded";
}

}  // namespace
