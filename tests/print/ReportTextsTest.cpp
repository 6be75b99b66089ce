// What the header and the template table write.
#include "tests/print/ReportTestSupport.h"
#include "tests/common/DaysOfAStep.h"
#include "app/controls/TextHelpers.h"
#include "tests/print/DrawnTexts.h"

#include <gtest/gtest.h>

TEST(ReportStatements, SixLinesAtMostTheSixthMarkedWhenMoreFollows) {
  struct Case {
    QString statements;
    QStringList lines;
  };
  const Case cases[] = {
      {"a(1) b(2) c d e f gh ", {"a", "b", "c ", "d ", "e ", "f ......"}},
      {"a b c d e f ", {"a ", "b ", "c ", "d ", "e ", "f "}},
      {"a b c d e f g ", {"a ", "b ", "c ", "d ", "e ", "f "}},  // two characters more: no mark
      // The last statement is shown without a blank after it.
      {"洞調律 正常範囲", {"洞調律 ", "正常範囲"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CECGPrint::StatementLines(c.statements, 6), c.lines) << c.statements.toStdString();
  EXPECT_EQ(CECGPrint::StatementLines("a b c d efg ", 4), (QStringList{"a ", "b ", "c ", "d ......"}));
}

TEST(ReportStatements, MinnesotaCodesSixInPortraitFourInLandscape) {
  const QString seven = "1-1 2-3 3-1 4-1 5-2 6-1 9-2";
  EXPECT_EQ(CECGPrint::MinnesotaLines(seven, 6), (QStringList{"1-1", "2-3", "3-1", "4-1", "5-2", "6-1......"}));
  EXPECT_EQ(CECGPrint::MinnesotaLines(seven, 4), (QStringList{"1-1", "2-3", "3-1", "4-1......"}));
  EXPECT_EQ(CECGPrint::MinnesotaLines("1-1 2-3 3-1 4-1 5-2 6-1", 6),
            (QStringList{"1-1", "2-3", "3-1", "4-1", "5-2", "6-1"}));
  EXPECT_EQ(CECGPrint::MinnesotaLines("1-0", 6), QStringList{"1-0"});
}

TEST(ReportMeasurements, CornellProductGroupsThousands) {
  struct Case {
    float rAvl, sV3;
    const char* gender;
    int16_t qrs;
    QString text;
  };
  const Case cases[] = {
      {1.25F, -1.5F, "男性", 100, "2,750"},
      // 0.6 added for anyone not male; the sum is single precision and the product truncated.
      {1.25F, -1.5F, "女性", 100, "3,349"},
      {1.25F, -1.5F, "", 100, "3,349"},
      {0.5F, -0.5F, "男性", 98, "980"},
      {4.0F, -8.3F, "男性", 100, "12,300"},
      {0.0F, 0.0F, "女性", 100, ""},             // both amplitudes 0
      {0.1F, 0.5F, "男性", 100, ""},             // product not positive
      {5.0F, -5.0F, "男性", 10000, "1,000,000"},
  };
  for (const Case& c : cases) {
    CECGInfo record;
    record.m_rAvl = c.rAvl;
    record.m_sV3 = c.sV3;
    record.m_gender = QString::fromUtf8(c.gender);
    record.m_qrs = c.qrs;
    EXPECT_EQ(CECGPrint::CornellValue(record), c.text) << c.rAvl << " " << c.sV3 << " " << c.gender;
  }
}

TEST(ReportMeasurements, QtcShownByTheChosenFormula) {
  CECGInfo record;
  record.m_qt = 400;
  record.m_qtc = 420;
  record.m_hr = 60;
  EXPECT_EQ(CECGPrint::ShownQtc(record, 1), 400);
  EXPECT_EQ(CECGPrint::ShownQtc(record, 0), 420);
  record.m_hr = 0;
  EXPECT_EQ(CECGPrint::ShownQtc(record, 1), 420);
  record.m_hr = 90;
  EXPECT_EQ(CECGPrint::ShownQtc(record, 1), static_cast<int>(400 / std::cbrt(60.0 / 90)));
}

TEST(ReportMeasurements, MeasureTextsAndSectionBrackets) {
  EXPECT_EQ(CECGPrint::FormatMeasure(0), " ");
  EXPECT_EQ(CECGPrint::FormatMeasure(-150), "-150");
  EXPECT_EQ(CECGPrint::FormatMeasure(88), "88");
  QString title = "計測値";
  CECGPrint::AddSectionBrackets(title);
  EXPECT_EQ(title, "【計測値】");
  EXPECT_EQ(SplitTextAndNumber("洞調律(1100)", nullptr), "洞調律");
  EXPECT_EQ(SplitTextAndNumber("正常", nullptr), "正常");
}

TEST(TemplateTable, CellsComeFromTheLeadMeasureBlocksAndTheRate) {
  CECGInfo record = FlatRecord();
  record.m_analysed = 1;
  record.m_qrsNames = "qR-rS-QS-";
  record.m_hr = 0;
  record.m_measures[0].word[kMeasurePr] = 160;
  record.m_measures[0].word[kMeasureQAmplitude] = -150;
  record.m_measures[5].word[28] = 35;
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  CGainSpeed gainSpeed;
  const ReportPageInfo info{false, PageRect{0, 0, 10, 10}};
  CECGPrint print(&painter, &info, &record, &gainSpeed, QString(), 1);
  ASSERT_EQ(print.PreparePage(true), 1);
  EXPECT_EQ(print.ScaleCaption(), "50mm/s 10mm/mV");
  EXPECT_EQ(print.GetTemplateCell(1, 0), "qR");
  EXPECT_EQ(print.GetTemplateCell(1, 2), "QS");
  EXPECT_EQ(print.GetTemplateCell(1, 3), "");
  EXPECT_EQ(print.GetTemplateCell(2, 0), "160");
  EXPECT_EQ(print.GetTemplateCell(3, 0), " ") << "rate 0 leaves the R-R row blank";
  EXPECT_EQ(print.GetTemplateCell(10, 0), "-150");
  EXPECT_EQ(print.GetTemplateCell(24, 5), "35");
  EXPECT_EQ(print.GetTemplateCell(2, -1), "ms");
  EXPECT_EQ(print.GetTemplateCell(7, -1), "uV");
  EXPECT_EQ(print.GetTemplateCell(0, 0), "");
  EXPECT_EQ(print.GetTemplateCell(25, 0), "");
  record.m_hr = 75;
  EXPECT_EQ(print.GetTemplateCell(3, 11), "800");
  // A record the analysis never measured keeps only the units.
  record.m_analysed = 0;
  EXPECT_EQ(print.GetTemplateCell(2, 0), "");
  EXPECT_EQ(print.GetTemplateCell(3, 11), "");
  EXPECT_EQ(print.GetTemplateCell(2, -1), "ms");
}

TEST(ReportPage, PreparesOnlyWithSurfaceAndPageInformation) {
  CECGInfo record;
  CGainSpeed gainSpeed;
  const ReportPageInfo info{false, PageRect{100, 85, 2000, 2885}};
  CECGPrint withoutSurface(nullptr, &info, &record, &gainSpeed, QString(), 1);
  EXPECT_EQ(withoutSurface.PreparePage(false), 0);
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  CECGPrint withoutInfo(&painter, nullptr, &record, &gainSpeed, QString(), 1);
  EXPECT_EQ(withoutInfo.PreparePage(false), 0);
  withoutInfo.PrintPortrait12x1();  // draws nothing, does not crash
  CECGPrint print(&painter, &info, &record, &gainSpeed, QString(), 1);
  EXPECT_EQ(print.PreparePage(false), 1);
  EXPECT_EQ(print.ScaleCaption(), "25mm/s 10mm/mV");
}

// Every page of one report shows the time the report was asked for, however
// long its pages take to draw; a page drawn on its own shows when it was drawn.
TEST(ReportPage, ShowsTheTimeTheReportWasAskedFor) {
  UseGreyReport();
  CECGInfo record = FlatRecord();
  CGainSpeed gainSpeed;
  const PageRect area = ImagePageGeometry(kPaperA4).drawingRect;
  const auto texts = [&](const QDateTime& printTime, int format) {
    DrawnTexts drawn;
    QPainter painter(&drawn);
    const ReportSource source{&record, &gainSpeed, QStringLiteral("AC:50Hz"), true, {}};
    DrawReportPage(painter, ReportPageInfo{false, area, printTime}, source, format, true);
    painter.end();
    return drawn.Texts().join(QLatin1Char('|'));
  };
  const QDateTime asked(QDate(2025, 11, 30), QTime(23, 59, 58));
  for (const int format : {0, 5, 11, 12}) {
    const QString drawn = texts(asked, format);
    EXPECT_TRUE(drawn.contains(QStringLiteral("2025/11/30 23:59:58"))) << format << ": " << drawn.toStdString();
  }
  // Without the time it was asked for, the page shows the day it is drawn on.
  const testkit::DaysOfAStep drawing;
  const QString drawn = texts(QDateTime(), 0);
  EXPECT_TRUE(drawing.AnyDay([&drawn](const QDate& day) { return drawn.contains(day.toString(QStringLiteral("yyyy/MM/dd"))); }))
      << drawn.toStdString();
}
