// A record the analysis never measured prints its measurement units with
// blank values, as the screen panel shows it, and its template page without
// beats or marks; an analysed one prints its values, beats and marks.
#include "app/settings/AnalysisSettings.h"
#include "tests/print/DrawnTexts.h"
#include "tests/print/LeadBoxes.h"
#include "tests/print/ReportTestSupport.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList PageTexts(CECGInfo& record, int format) {
  CGainSpeed gainSpeed;
  const ReportSource source{&record, &gainSpeed, QStringLiteral("BL:0.16Hz MF:OFF AC:OFF"), false, {}};
  const PageGeometry page = ImagePageGeometry(kPaperA4);
  DrawnTexts texts;
  QPainter painter(&texts);
  DrawReportPage(painter, ReportPageInfo{false, page.drawingRect}, source, format, true);
  painter.end();
  return texts.Texts();
}

// A measurement value with its unit: "0 bpm", "72 deg.", "0/0 ms" and so on.
const QRegularExpression kValueWithUnit(QStringLiteral("^-?\\d+(/-?\\d+)? (bpm|deg\\.|ms|mV)"));

std::string FormatName(const ::testing::TestParamInfo<int>& info) {
  return info.param < 5 ? "Portrait" + std::to_string(info.param) : "Landscape" + std::to_string(info.param);
}

class ReportBlankValues : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    SetQtcMethodSetting(0);
    SetEnableClassifySetting(1);
    UseGreyReport();
  }
};

TEST_P(ReportBlankValues, UnmeasuredRecordPrintsUnitsWithoutNumbers) {
  CECGInfo record = FlatRecord();
  record.m_analysed = 0;
  const QStringList texts = PageTexts(record, GetParam());
  for (const QString& text : texts) EXPECT_FALSE(kValueWithUnit.match(text).hasMatch()) << text.toStdString();
  // The rate, the three axes and the five intervals keep their units alone.
  EXPECT_EQ(texts.count(QStringLiteral(" bpm ")), 1) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(texts.count(QStringLiteral(" deg.")), 3);
  EXPECT_EQ(texts.count(QStringLiteral(" ms")), 5);
}

TEST_P(ReportBlankValues, MeasuredRecordPrintsItsValues) {
  CECGInfo record = FlatRecord();
  record.m_analysed = 1;
  record.m_pPresent = 1;
  record.m_hr = 72;
  record.m_pr = 160;
  record.m_pDuration = 100;
  record.m_qrs = 90;
  record.m_qt = 380;
  record.m_qtc = 416;
  record.m_pAxis = 45;
  record.m_qrsAxis = 60;
  record.m_tAxis = 30;
  const QStringList texts = PageTexts(record, GetParam());
  for (const char* expected : {"72 bpm ", "45 deg.", "60 deg.", "30 deg.", "100 ms", "160 ms", "90 ms", "833 ms",
                               "380/416 ms"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, ReportBlankValues, ::testing::Values(0, 5), FormatName);

QImage TemplatePage(const CECGInfo& record, int format) {
  CECGInfo copy = record;
  CGainSpeed gainSpeed;
  // One print time for every page compared, whenever each is drawn.
  const QDateTime printTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  const ReportSource source{&copy, &gainSpeed, QStringLiteral("BL:0.16Hz MF:OFF AC:OFF"), true, {}, printTime};
  return RenderReportImage(source, format, kPaperA4, false);
}

// Template beats with a wave, and the five marks where an analysis would put them.
CECGInfo RecordWithBeats(uint8_t analysed) {
  CECGInfo record = FlatRecord();
  record.m_analysed = analysed;
  record.m_pPresent = 1;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    for (size_t i = 0; i < record.m_templates[lead].size(); ++i)
      record.m_templates[lead][i] = static_cast<int16_t>(i >= 250 && i < 300 ? 800 : 50 * lead);
    record.m_leadMarks[lead] = WaveMarks{{100, 180, 240, 320, 520}};
  }
  return record;
}

TEST(TemplatePage, BeatsAndMarksOnlyForAnAnalysedRecord) {
  UseGreyReport();
  const PageRect area = ImagePageGeometry(kPaperA4).drawingRect;
  for (const int format : {11, 12}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    LayoutLeads leads;
    leads.shown.fill(true);
    leads.templateSamples = 600;
    const std::vector<LeadBox> boxes = LayoutLeadBoxes(format, area, leads);

    // Nothing of the beats or their marks reaches the page: it is the page
    // of a record without any beats.
    const CECGInfo unanalysed = RecordWithBeats(0);
    CECGInfo withoutBeats = unanalysed;
    for (auto& beat : withoutBeats.m_templates) beat.clear();
    EXPECT_TRUE(TemplatePage(unanalysed, format) == TemplatePage(withoutBeats, format))
        << "the unanalysed record's beats or marks are drawn";

    const CECGInfo analysed = RecordWithBeats(1);
    const QImage drawn = TemplatePage(analysed, format);
    for (const LeadBox& box : boxes) EXPECT_GT(InkShare(drawn, box), 0.9) << "lead " << box.lead;
    // The marks are drawn: moving them changes the page.
    CECGInfo remarked = analysed;
    for (WaveMarks& marks : remarked.m_leadMarks) marks = WaveMarks{{20, 50, 80, 130, 180}};
    EXPECT_FALSE(TemplatePage(remarked, format) == drawn) << "the analysed record's marks are not drawn";
  }
}

}  // namespace
