// The filter labels of a reviewed record, on the status strip and on the
// printed page: a record shows its own filters (read in its version's
// numbering), keeps them through F9 OK, and never shows the previous
// record's; with no record on screen the labels are the settings' again.
#include "app/print/PageData.h"
#include "app/print/ReportRenderer.h"
#include "app/settings/Settings.h"
#include "app/settingsdlg/SystemSetDlg.h"
#include "platform/paths/Paths.h"
#include "tests/print/DrawnTexts.h"
#include "tests/system/RoadSupport.h"
#include "tests/window/RecordFileFixtures.h"

#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ReviewFilterLabels : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    // The settings' filters: 0.16 Hz, low-pass and mains off.
    SetHpFilterNumSetting(14);
    SetLpFilterNumSetting(12);
    SetNotchFilterNumSetting(2);
    SetLeadSet(0, true);
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
  }
  void TearDown() override { app.SetMainWindow(nullptr); }

  // A record of the version with its filter codes (high-pass, low-pass,
  // mains) where the version holds them, put into review as the record
  // manager does.
  void Review(uint8_t version, std::array<uint32_t, 3> codes) {
    RecordFileContents contents;
    contents.header.version = version;
    contents.header.sampleRate = 500;
    contents.header.seconds = 12;
    contents.header.leadSet = AllLeadsShown();
    contents.hasFilterCodes = version == kRecordVersion60 || version == kRecordVersion70;
    contents.filterCodes = codes;
    ASSERT_EQ(WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, SyntheticFrames(12)),
              RecordFileError::None);
    window.recordSaved = 1;
    window.recordPresent = 1;
    window.LoadTempRecord();
    ASSERT_EQ(window.reviewSeconds, 12);
  }

  std::string Strip() {
    std::string text;
    window.sample.GetFilterText(text);
    return text;
  }

  // The filter and scale caption of the printed page.
  QString PageCaption() {
    EXPECT_TRUE(PreparePageWindow(tavrin::paths::TemporaryRecordFile(), ReviewScroll{0, 12, 0}, 0, 250, window.record));
    EXPECT_TRUE(PreparePageLeads(window.record, CurrentLeadSet));
    DrawnTexts page;
    {
      QPainter painter(&page);
      window.RenderReportPage(painter, ReportPageInfo{false, ImagePageGeometry(kPaperA4).drawingRect}, 0, false);
    }
    for (const QString& text : page.Texts())
      if (text.startsWith(QStringLiteral("BL:"))) return text.section(QLatin1Char(' '), 0, 2);
    return QString();
  }

  void SettingsOk() {
    AnswerModal<CSystemSetDlg> answer([](CSystemSetDlg& dialog) { dialog.okButton->click(); });
    PressKey(window, Qt::Key_F9);
    ASSERT_TRUE(answer.Answered());
  }

  CTavrinDlg window;
};

TEST_F(ReviewFilterLabels, ReviewedRecordKeepsItsFiltersThroughSettingsOk) {
  Review(kRecordVersion70, {14, 3, 0});
  EXPECT_EQ(Strip(), "BL:0.16Hz MF:20Hz AC:50Hz");
  EXPECT_EQ(PageCaption(), QStringLiteral("BL:0.16Hz MF:20Hz AC:50Hz"));
  SettingsOk();
  EXPECT_EQ(Strip(), "BL:0.16Hz MF:20Hz AC:50Hz") << "the settings' filters are for the next recording";
  EXPECT_EQ(PageCaption(), QStringLiteral("BL:0.16Hz MF:20Hz AC:50Hz"));
}

TEST_F(ReviewFilterLabels, OlderRecordsAreLabelledInTheLegacyNumbering) {
  Review(kRecordVersion60, {9, 11, 1});
  EXPECT_EQ(Strip(), "BL:0.50Hz MF:20Hz AC:60Hz");
  // A record with no codes after a current one: its labels are not the
  // previous record's (the codes it leaves are read in the legacy numbering).
  Review(kRecordVersion70, {14, 3, 0});
  ASSERT_EQ(Strip(), "BL:0.16Hz MF:20Hz AC:50Hz");
  Review(kRecordVersion40, {});
  EXPECT_NE(Strip(), "BL:0.16Hz MF:20Hz AC:50Hz");
  EXPECT_EQ(Strip(), "BL:0.67Hz MF:30Hz AC:50Hz");
  EXPECT_EQ(PageCaption(), QStringLiteral("BL:0.67Hz MF:30Hz AC:50Hz"));
}

TEST_F(ReviewFilterLabels, WithoutARecordTheLabelsAreTheSettingsAgain) {
  Review(kRecordVersion60, {9, 11, 1});
  PressKey(window, Qt::Key_Escape);
  EXPECT_EQ(Strip(), "BL:0.16Hz MF:OFF AC:OFF");
  SetNotchFilterNumSetting(0);
  SettingsOk();
  EXPECT_EQ(Strip(), "BL:0.16Hz MF:OFF AC:50Hz") << "no record on screen: the strip shows the new settings";
}

}  // namespace
