// The road of one examination, headless: F1, frames from the simulator, the
// live sweep, the automatic stop, the analysis written back into the record
// file, the review with its measurement panel, Esc and exit.
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/window/MsgDlg.h"
#include "platform/paths/Paths.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// The rate handed to the simulator, which the live display and the analysis must both find again
// within 3 beats: 69 to 75 passes.
constexpr int kSignalRate = 72;
// What the window says when the amplifier falls silent during a recording.
const QString kAmplifierSilent = QStringLiteral("アンプからの応答がありません。記録を停止しました。");

std::filesystem::path TempRecord() { return tavrin::paths::TemporaryRecordFile(); }

// A file that cannot be opened yields an empty vector, so the caller's check of the size has to
// come before the first read at an offset.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Copies the value out bytewise in the machine's own byte order, so the offset needs no alignment.
// There is no bounds check: offset plus the size of T must lie within bytes, which the caller
// settles by asserting the file's size first.
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Starts the program with settings under which a recording runs without a user. A test that needs
// another record mode, length or layout sets it in its own body, after the start but before it
// builds the window.
class RecordingRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetDisplayModeSetting(1);
    StartApplication();
  }
};

TEST_F(RecordingRoad, TenSecondsRecordedAnalysedAndReviewed) {
  Simulator simulator({"--type", "82", "--rate", QString::number(kSignalRate), "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  ASSERT_EQ(window.Screen().size(), QSize(1280, 1024));

  QImage live;
  int liveSeconds = 0, liveRate = 0;
  // The callback runs while the recording is still going; the call itself comes back once the
  // review is up. What belongs to the live sweep must therefore be picked up inside the callback.
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    ProcessEventsUntilDrawn(window, 7);
    // A deep copy, because the sweep and later the review go on drawing into the window's image.
    live = window.Screen().copy();
    liveSeconds = LastDrawnRecordSeconds;
    liveRate = CurrentHeartRate.load();
  }));

  // The live sweep drew every lead, the record time and the heart rate.
  ASSERT_FALSE(live.isNull());
  ASSERT_EQ(window.m_leadBoxes.size(), 12U);
  EXPECT_GE(liveSeconds, 6);
  EXPECT_NEAR(liveRate, kSignalRate, 3);
  const QRect rateBox(window.m_statusRect.left() + 680, window.m_statusRect.top(), 120, window.m_statusRect.height());
  int pureGreen = 0;
  // The right and bottom of a QRect lie inside it, hence the <= in both loops. The colour must
  // match exactly, so pixels blended at the edges of the digits are not counted.
  for (int y = rateBox.top(); y <= rateBox.bottom(); ++y)
    for (int x = rateBox.left(); x <= rateBox.right(); ++x) pureGreen += live.pixel(x, y) == qRgb(0, 255, 0);
  EXPECT_GT(pureGreen, 100) << "the heart rate's digits";

  // The recording stopped by itself at 10 s and the analysis filled the record.
  EXPECT_EQ(window.reviewSeconds, 10);
  EXPECT_EQ(window.record.m_analysed, 1);
  EXPECT_NEAR(window.record.m_hr, kSignalRate, 3);
  EXPECT_FALSE(window.record.m_classification.isEmpty());
  EXPECT_FALSE(window.record.m_statementCodes.isEmpty());
  EXPECT_FALSE(window.record.m_minnesotaCodes.isEmpty());
  EXPECT_GT(window.record.m_qrs, 40);
  EXPECT_EQ(window.record.m_rv5sv1Valid, 1);

  // The results lie in the record file where its format puts them.
  const std::vector<uint8_t> bytes = FileBytes(TempRecord());
  const int n = 500;
  // For ten seconds this is 1234 + 24000 + 120000 = 145234 bytes: fixed parts, twelve beat
  // templates of up to 1000 samples, and 5000 frames of 24 bytes. As an assertion it also guards
  // the reads below, which do not check their offsets.
  ASSERT_EQ(bytes.size(), size_t{1234 + 48 * n + 10 * n * 24});
  EXPECT_EQ(bytes[0], 0x70);
  // Five 4-byte positions fill bytes 194 to 213. The twelve leads follow with 20 bytes each, from
  // 214 up to 453, so the templates can begin at 454.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At<int32_t>(bytes, 194 + 4 * i), window.record.m_marks.position[i]);
  for (int c = 0; c < 12; ++c) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(At<int32_t>(bytes, 214 + 20 * c + 4 * i), window.record.m_leadMarks[c].position[i]);
    // A template block is a 2-byte sample count followed by room for 1000 samples of 2 bytes, 2002
    // bytes in all. Lead 1 thus starts at 454 + 2002 = 2456.
    const size_t block = 454 + size_t(c) * (2 + 4 * n);
    const auto& beat = window.record.m_templates[c];
    // A beat longer than the 1000 samples of its block is stored cut off, and the count gives the
    // stored length, not the length in memory.
    ASSERT_EQ(At<uint16_t>(bytes, block), std::min<size_t>(beat.size(), 2 * n));
    // Every 37th sample is enough to show a shifted or swapped block, without a thousand
    // comparisons a lead.
    for (size_t i = 0; i < std::min<size_t>(beat.size(), 2 * n); i += 37)
      EXPECT_EQ(At<int16_t>(bytes, block + 2 + 2 * i), beat[i]);
    // With n = 500 the measurements start at 24490, 62 bytes or 31 values a lead. The twelfth ends
    // at 24490 + 744 = 25234, exactly where the 120000 bytes of frames begin.
    const size_t measures = 490 + 48 * n + 62 * size_t(c);
    EXPECT_EQ(At<int16_t>(bytes, measures + 2 * 24), 29999);
    EXPECT_EQ(At<int16_t>(bytes, measures + 2 * 25), 29999);
    EXPECT_GT(At<int16_t>(bytes, measures + 2 * 2), 0) << "lead " << c << " QRS duration";
  }

  // The review: the last 10 s, every lead's trace, the panel beside them.
  EXPECT_EQ(window.reviewSeconds, 10);
  // The scroll value is the first second shown. If 8 seconds fit on the screen, the maximum is 2
  // and the window then covers seconds 2 to 10.
  EXPECT_EQ(window.scrollBar->maximum(), 10 - window.SecondsOnScreen()) << "the range ends at the last full screen";
  EXPECT_EQ(window.scrollBar->value(), 0);
  const QImage& review = window.Screen();
  // The limit follows the width of the box, so a trace that breaks off early in a wide box fails
  // just as one in a narrow box does.
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(TracePixels(review, BoxRect(box)), (box.right - box.left) / 2) << "lead " << box.lead;
  EXPECT_LE(window.m_waveRect.left() + window.m_waveRect.width(), window.m_resultsRect.left());

  // The panel: three heading bands, the Minnesota one 225 px below the
  // start of the diagnosis list; text in each section.
  const QRect inner = window.m_resultsRect.adjusted(5, 5, -5, -5);
  // The bands are looked for down a single column, 4 px inside the panel. The text is counted from
  // 16 px inwards, clear of that column.
  const std::vector<Band> bands = GreyBands(review, inner.left() + 4, inner.top(), inner.bottom());
  ASSERT_EQ(bands.size(), 3U);
  // A heading takes 7 px more than its grey band. With a band of 18 px the heading is 25 px, the
  // second band lies 25 + 245 = 270 px below the first and the third 250 px below the second.
  const int headingHeight = bands[0].height + 7;
  EXPECT_EQ(bands[0].top, inner.top() + 3);
  EXPECT_EQ(bands[1].top - bands[0].top, headingHeight + 12 * 20 + 5);
  EXPECT_EQ(bands[2].top - bands[1].top, headingHeight + 225);
  // Counts dark pixels from top up to but not including bottom. The callers stay 4 px away from
  // the bands so that a heading's own pixels are not taken for text of the section.
  auto darkPixels = [&review, &inner](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = inner.left() + 16; x <= inner.right(); ++x) count += qGray(review.pixel(x, y)) < 100;
    return count;
  };
  EXPECT_GT(darkPixels(bands[0].top + bands[0].height + 4, bands[1].top - 4), 500) << "measurement rows";
  EXPECT_GT(darkPixels(bands[1].top + bands[1].height + 4, bands[2].top - 4), 50) << "diagnosis";
  EXPECT_GT(darkPixels(bands[2].top + bands[2].height + 4, inner.bottom()), 20) << "Minnesota codes";

  // Esc: back to a new examination.
  PressKey(window, Qt::Key_Escape);
  // Esc must undo the whole examination: the result, the temporary file, the scroll range, the
  // panel, the heart rate (-1 when there is none) and the traces. A remnant of one would show up
  // in the next patient's examination.
  EXPECT_EQ(window.record.m_analysed, 0);
  EXPECT_FALSE(std::filesystem::exists(TempRecord()));
  EXPECT_EQ(window.scrollBar->maximum(), 0);
  EXPECT_EQ(window.panelHidden, 1);
  EXPECT_EQ(CurrentHeartRate.load(), -1);
  EXPECT_EQ(window.patientEntered, 0);
  for (const LeadBox& box : window.m_leadBoxes) EXPECT_EQ(TracePixels(window.Screen(), BoxRect(box)), 0);

  // Exit.
  PressKey(window, Qt::Key_F12);
  // F12 ends the dialog as accepted, whereas closing the window, tested further down, ends it as
  // rejected.
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordingRoad, LinkLossStopsTheRecordingAndKeepsWhatWasRecorded) {
  SetRecordModeSetting(1);  // only the user or the link ends it
  // 250 frames a second: silent after 16 s of signal, of which the filters'
  // warm-up takes the first seconds.
  Simulator simulator({"--type", "82", "--speed", "4", "--silent-after", "4000"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  QStringList shown;
  // Takes the window's messages into a local list, so that the exact list can be compared: one
  // message, and not repeated.
  window.showMessage = [&shown](const QString& text) { shown << text; };
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    // Exit and Esc do nothing while recording.
    PressKey(window, Qt::Key_F12);
    PressKey(window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.sample.IsIdle());
  }));
  // The user is told why the recording ended.
  EXPECT_EQ(shown, QStringList{kAmplifierSilent});
  const int seconds = window.reviewSeconds;
  // 4000 frames at 250 a second are 16 s, less the warm-up. At least 10 s must remain, since a
  // shorter recording is not analysed and the check of m_analysed below would fail.
  EXPECT_GE(seconds, 10);
  EXPECT_LT(seconds, 16);
  const int last = seconds - window.SecondsOnScreen();
  EXPECT_EQ(window.scrollBar->maximum(), last);
  // The review opens on the last ten seconds, not at the end of the scroll range. With 13 s
  // recorded and 8 on the screen the value is 3 while the maximum is 5.
  EXPECT_EQ(window.scrollBar->value(), seconds - 10);
  EXPECT_EQ(window.record.m_analysed, 1);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(TempRecord(), contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, seconds);

  // Scrolling the review: to the start, then a page (the seconds on screen) on.
  const int page = (window.m_waveRect.width() * 10) / (5 * 250);
  window.scrollBar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(window.scrollBar->value(), 0);
  const QImage start = window.Screen().copy();
  window.scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // Near the end a page is longer than what is left, and the scroll bar then stops at its maximum.
  EXPECT_EQ(window.scrollBar->value(), std::min(page, last));
  EXPECT_NE(window.Screen(), start) << "the review shows the later window";
  window.scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(window.scrollBar->value(), last);
}

TEST_F(RecordingRoad, AmplifierFallingSilentEarlyIsNamedAndItsShortRecordReviewedUnanalysed) {
  SetRecordModeSetting(1);
  // 250 frames a second: silent after 8 s of signal, of which the filters'
  // warm-up takes the first seconds.
  Simulator simulator({"--type", "82", "--speed", "4", "--silent-after", "2000"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  QStringList shown;
  window.showMessage = [&shown](const QString& text) { shown << text; };
  ASSERT_TRUE(RecordUntilReview(window));
  EXPECT_EQ(shown, QStringList{kAmplifierSilent});
  EXPECT_GE(window.reviewSeconds, 1);
  // 2000 frames are 8 s before the warm-up is taken off, so the record stays under the ten seconds
  // that the analysis needs, yet it must still reach the review.
  EXPECT_LT(window.reviewSeconds, 8);
  EXPECT_EQ(window.record.m_analysed, 0);
}

TEST_F(RecordingRoad, RecordingShorterThanTenSecondsIsReviewedWithoutAnalysis) {
  SetAutoRecordLengthSetting(6);
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  ASSERT_TRUE(RecordUntilReview(window));
  EXPECT_EQ(window.reviewSeconds, 6);
  // When the screen holds more than 6 seconds the difference is negative, and the range must be 0.
  EXPECT_EQ(window.scrollBar->maximum(), std::max(0, 6 - window.SecondsOnScreen()));
  EXPECT_EQ(window.scrollBar->value(), 0);
  EXPECT_EQ(window.record.m_analysed, 0);
  EXPECT_TRUE(window.record.m_classification.isEmpty());
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), 50) << "lead " << box.lead;
  // The file keeps its default result blocks.
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(TempRecord(), contents), RecordFileError::None);
  // Without an analysis the marks in the file must still be the defaults, so that a reader does
  // not meet made-up positions.
  EXPECT_EQ(contents.recordMarks.position, DefaultWaveMarks().position);
}

TEST_F(RecordingRoad, ClosingTheWindowDuringARecordingStopsItFirst) {
  SetRecordModeSetting(1);
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  ASSERT_TRUE(StartRecording(window));
  ProcessEventsUntil([&window] { return window.sample.SecondsRecorded() >= 2; });
  // The answer, "No", has to be in place before close(), which asks the question before it
  // returns.
  AnswerQuestion question(QStringLiteral("いいえ"));
  window.close();
  EXPECT_TRUE(question.Asked()) << "the seconds recorded are offered for saving";
  EXPECT_TRUE(window.sample.IsIdle());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  // The recording so far was completed, not cut off mid-write.
  RecordFileContents contents;
  // Declining to save does not remove the temporary record. It must read back without an error,
  // which shows that the stop finished the file before the window went.
  ASSERT_EQ(ReadRecordFile(TempRecord(), contents), RecordFileError::None);
  EXPECT_GE(contents.header.seconds, 2);
}

TEST_F(RecordingRoad, StartDuringARecordingRestartsItFromZeroWithTheSamePatient) {
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    // The idle test ends the wait if the recording stops too soon; the assertion after it then
    // leaves the callback, though not the test.
    ProcessEventsUntil([&] { return window.sample.IsIdle() || window.sample.SecondsRecorded() >= 5; });
    ASSERT_FALSE(window.sample.IsIdle());
    window.record.m_patientName = QStringLiteral("山田 太郎");
    PressKey(window, Qt::Key_F1);
    EXPECT_LT(window.sample.SecondsRecorded(), 5);
    EXPECT_FALSE(window.sample.IsIdle());
  }));
  EXPECT_EQ(window.reviewSeconds, 10);
  EXPECT_EQ(window.record.m_patientName, QStringLiteral("山田 太郎"));
  // One ten-second recording and no more: seconds kept from before the restart would make the file
  // longer than 145234 bytes.
  EXPECT_EQ(std::filesystem::file_size(TempRecord()), 1234U + 48 * 500 + 10 * 500 * 24);
}

TEST_F(RecordingRoad, StartJustAfterTheRecordingEndedItselfKeepsTheWholeRecord) {
  SetAutoRecordLengthSetting(5);
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  // The recording has reached its 5 s, but its stop still waits in the event queue. The key press
  // below therefore gets in before the stop is handled.
  ASSERT_TRUE(RecordToItsLengthWithItsStopQueued(window, 5));
  PressKey(window, Qt::Key_F1);
  EXPECT_TRUE(window.sample.IsIdle()) << "the finished recording is completed, not restarted";
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && window.panelHidden == 0; }));
  EXPECT_EQ(window.reviewSeconds, 5);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(TempRecord(), contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 5U);
}

// Pixels of the marker bar: a red ramp on the default background's green and blue.
int MarkerPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // The comparison adds 1 or 0. Red from 155 to 255 passes with green and blue both at 60, so
      // (155, 60, 60) counts and (154, 60, 60) does not.
      count += qRed(pixel) >= 155 && qGreen(pixel) == 60 && qBlue(pixel) == 60;
    }
  return count;
}

TEST_F(RecordingRoad, PacemakerSpikesShowAsMarkerBarsLiveAndInReview) {
  Simulator simulator({"--type", "82", "--speed", "4", "--paced"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  QImage live;
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    ProcessEventsUntilDrawn(window, 6);
    live = window.Screen().copy();
  }));
  EXPECT_GT(MarkerPixels(live, window.m_waveRect), 50);
  EXPECT_GT(MarkerPixels(window.Screen(), window.m_waveRect), 50);
}

TEST_F(RecordingRoad, ElectrodesOffAreNamedInTheNoticeWhileRecording) {
  SetLeadsOffTipSetting(1);
  Simulator simulator({"--type", "82", "--speed", "4", "--electrodes-off", "C3"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  QString notice;
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    ProcessEventsUntil([&] {
      // The text is kept on each pass, because the notice is hidden once the recording stops. The
      // wait ends at the first text beginning with C3, or when the recording is over.
      notice = window.noticeWindow->Text();
      return window.sample.IsIdle() || notice.startsWith(QStringLiteral("C3"));
    });
  }));
  EXPECT_EQ(notice, QStringLiteral("C3 電極外れ"));
  EXPECT_FALSE(window.noticeWindow->isVisible()) << "the stop hides the notice";
}

// Runs the same test once for each display mode from 0 to 4, replacing the mode 1 that the fixture
// sets.
class LiveLayouts : public RecordingRoad, public ::testing::WithParamInterface<int> {};

TEST_P(LiveLayouts, SweepDrawsEveryLeadBoxAndTheReviewRedrawsIt) {
  SetDisplayModeSetting(GetParam());
  Simulator simulator({"--type", "82", "--speed", "5"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  QImage live;
  std::vector<LeadBox> liveBoxes;
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    ProcessEventsUntilDrawn(window, 5);
    live = window.Screen().copy();
    // The live boxes are copied with the picture they belong to, since the review is checked
    // against the window's boxes as they stand after the stop.
    liveBoxes = window.m_leadBoxes;
  }));
  // Indexed by display mode, as are the names below: twelve leads, plus one or three extra strips,
  // such as 3 x 4 + 3 = 15 for mode 4. A new mode needs an entry in both arrays and in the list of
  // values.
  const size_t expectedBoxes[] = {12, 12, 13, 13, 15};
  ASSERT_EQ(liveBoxes.size(), expectedBoxes[GetParam()]);
  for (const LeadBox& box : liveBoxes)
    EXPECT_GT(TracePixels(live, BoxRect(box)), (box.right - box.left) / 3) << "live lead " << box.lead;
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), (box.right - box.left) / 3) << "review lead " << box.lead;
}

std::string LayoutName(const ::testing::TestParamInfo<int>& info) {
  const char* const names[] = {"Leads12x1", "Leads6x2", "Leads6x2And1", "Leads3x4And1", "Leads3x4And3"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(FiveLayouts, LiveLayouts, ::testing::Values(0, 1, 2, 3, 4), LayoutName);

}  // namespace
