// The measurement panel's values and its layout rules.
#include "app/review/ReportPanel.h"

#include "app/settings/AnalysisSettings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the panel's texts and numbers through CornellText, ShownQtc and MeasurementRows, and its
// layout by drawing it into an image and counting coloured marks. Record and Measured build the
// input, and the cases alter single fields of it to show which rows depend on them. RowTexts turns
// the rows into plain strings, so their order is checked along with their content.
CECGInfo Record(float rAvl, float sV3, int qrs, const char* gender) {
  CECGInfo record;
  record.m_rAvl = rAvl;
  record.m_sV3 = sV3;
  record.m_qrs = static_cast<int16_t>(qrs);
  record.m_gender = QString::fromUtf8(gender);
  return record;
}

TEST(CornellProduct, GroupsThousandsAndShowsTheUnitAloneWhenThereIsNothing) {
  // R in aVL minus S in V3, times 10 mm per mV, times the QRS duration: (1.0 + 0.5) * 10 * 823 =
  // 12345.
  EXPECT_EQ(CornellText(Record(1.0F, -0.5F, 823, "男性")), QStringLiteral("12,345mm*ms"));
  EXPECT_EQ(CornellText(Record(0.1F, 0.0F, 999, "男性")), QStringLiteral("999mm*ms"));
  EXPECT_EQ(CornellText(Record(2.0F, -2.0F, 250, "男性")), QStringLiteral("10,000mm*ms"));
  // The addition for a gender other than male would give 600 here, so amplitudes of zero must
  // count as nothing measured before it is applied.
  EXPECT_EQ(CornellText(Record(0.0F, 0.0F, 100, "女性")), QStringLiteral("mm*ms"));
  EXPECT_EQ(CornellText(Record(-1.0F, 0.0F, 100, "男性")), QStringLiteral("mm*ms")) << "not above 0";
  // Every gender text but male adds 0.6 mV.
  EXPECT_EQ(CornellText(Record(1.0F, -0.5F, 100, "女性")), QStringLiteral("2,100mm*ms"));
  EXPECT_EQ(CornellText(Record(1.0F, -0.5F, 100, "  ")), QStringLiteral("2,100mm*ms"));
}

TEST(ShownQtc, FridericiaFromQtAndRateOrTheStoredValue) {
  CECGInfo record;
  record.m_qt = 400;
  record.m_qtc = 410;
  record.m_hr = 0;
  EXPECT_EQ(ShownQtc(record, 1), 410) << "no rate: the stored QTc";
  record.m_hr = 60;
  EXPECT_EQ(ShownQtc(record, 1), 400);
  record.m_hr = 120;
  // At 120 per minute the R-R interval is 0.5 s; 400 / 0.7937 is 503.97, and the cast cuts it to
  // 503.
  EXPECT_EQ(ShownQtc(record, 1), static_cast<int>(400 / std::cbrt(0.5)));
  // Method 0 returns the stored value even though a rate is present.
  EXPECT_EQ(ShownQtc(record, 0), 410);
}

// The amplitudes for the Cornell product are not set, so that row shows its unit alone even in a
// fully analysed record.
CECGInfo Measured() {
  CECGInfo record;
  record.m_analysed = 1;
  record.m_pPresent = 1;
  record.m_rv5sv1Valid = 1;
  record.m_hr = 75;
  record.m_pDuration = 96;
  record.m_pr = 160;
  record.m_qrs = 88;
  record.m_qt = 380;
  record.m_qtc = 424;
  record.m_pAxis = 50;
  record.m_qrsAxis = 60;
  record.m_tAxis = 40;
  record.m_rv5sv1 = 2.5F;
  return record;
}

// Each row's label and value, in order, as one text per row.
std::vector<std::string> RowTexts(const CECGInfo& record, int qtcMethod) {
  std::vector<std::string> texts;
  for (const PanelRow& row : MeasurementRows(record, qtcMethod))
    texts.push_back((row.label + QLatin1Char(' ') + row.value).toStdString());
  return texts;
}

TEST(PanelRows, AnalysedRecordShowsEveryValueWithItsUnit) {
  // R-R is not stored but derived from the rate: 60000 / 75 = 800 ms.
  EXPECT_EQ(RowTexts(Measured(), 0),
            (std::vector<std::string>{"HR: 75bpm", "P duration: 96ms", "PR: 160ms", "QRS: 88ms", "R-R: 800ms",
                                      "QT: 380ms", "QTcB: 424ms", "P axis: 50deg", "QRS axis: 60deg",
                                      "T axis: 40deg", "RV5+SV1: 2.500mV", "Cornell: mm*ms"}));
}

TEST(PanelRows, WithoutAPWaveItsThreeValuesShowTheUnitAlone) {
  CECGInfo record = Measured();
  // The P duration, PR and P axis keep their numbers in the record; the flag alone must hide them.
  record.m_pPresent = 0;
  const std::vector<std::string> rows = RowTexts(record, 0);
  EXPECT_EQ(rows[1], "P duration: ms");
  EXPECT_EQ(rows[2], "PR: ms");
  EXPECT_EQ(rows[7], "P axis: deg");
  EXPECT_EQ(rows[3], "QRS: 88ms") << "the rest stays";
}

TEST(PanelRows, ARecordNotAnalysedShowsOnlyUnits) {
  CECGInfo record = Measured();
  // The measurements stay filled in, so the bare units come from this flag and not from zeros.
  record.m_analysed = 0;
  EXPECT_EQ(RowTexts(record, 0),
            (std::vector<std::string>{"HR: bpm", "P duration: ms", "PR: ms", "QRS: ms", "R-R: ms", "QT: ms",
                                      "QTcB: ms", "P axis: deg", "QRS axis: deg", "T axis: deg", "RV5+SV1: mV",
                                      "Cornell: mm*ms"}));
}

TEST(PanelRows, RateZeroLeavesRRWithoutAValue) {
  CECGInfo record = Measured();
  record.m_hr = 0;
  const std::vector<std::string> rows = RowTexts(record, 0);
  // A rate of 0 is still printed as a value, while R-R, which would divide by it, is left out.
  EXPECT_EQ(rows[0], "HR: 0bpm");
  EXPECT_EQ(rows[4], "R-R: ms");
}

TEST(PanelRows, FridericiaIsLabelledQTcFAndComputedFromQtAndRate) {
  CECGInfo record = Measured();
  // The R-R interval is then 1 s and its cube root 1, so the correction leaves QT unchanged.
  record.m_hr = 60;
  const std::vector<std::string> rows = RowTexts(record, 1);
  EXPECT_EQ(rows[6], "QTcF: 380ms") << "at 60 per minute QTcF is QT";
  EXPECT_EQ(RowTexts(record, 0)[6], "QTcB: 424ms") << "Bazett: the stored value";
}

// The bullets of the diagnosis section: one per text block.
int BulletsBetween(const QImage& image, int x, int top, int bottom) {
  int bullets = 0;
  bool inside = false;
  for (int y = top; y < bottom; ++y) {
    const bool blue = image.pixel(x, y) == qRgb(30, 110, 180);
    if (blue && !inside) ++bullets;
    inside = blue;
  }
  return bullets;
}

TEST(ReportPanel, StatementsStopBeforeTheMinnesotaSection) {
  CECGInfo record;
  record.m_analysed = 1;
  // The blank at the end separates one statement from the next, so the text holds 20 blocks.
  for (int i = 0; i < 20; ++i) record.m_statements += QStringLiteral("所見%1(%2) ").arg(i).arg(1000 + i);
  record.m_minnesotaCodes = QStringLiteral("1-0 9-2");
  // Tall enough for all 20 blocks, so a smaller count can come only from the Minnesota section.
  const QRect panel(0, 0, 200, 1000);
  // The setting is read while drawing, so it is set before each image is painted.
  auto render = [&](int minnesota) {
    SetEnableMinnesotaSetting(minnesota);
    QImage image(panel.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawReportPanelInto(painter, panel, record);
    return image;
  };
  const QImage limited = render(1);
  const QImage unlimited = render(0);
  const int bulletX = 5 + 8;  // the bullet's centre column
  // Both counts start at row 300, so marks higher up in the panel are left out.
  const int limitedCount = BulletsBetween(limited, bulletX, 300, 1000);
  const int unlimitedCount = BulletsBetween(unlimited, bulletX, 300, 1000);
  EXPECT_EQ(unlimitedCount, 20);
  // Blocks are drawn while the list is below 220 px, then two Minnesota rows.
  EXPECT_LT(limitedCount, 12);
  // Together the bounds accept 7 to 11 blocks: the list is cut short but not dropped.
  EXPECT_GT(limitedCount, 6);
}

}  // namespace
