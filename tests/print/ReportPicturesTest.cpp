// Every layout drawn from a real, analysed record. With TAVRIN_REPORT_PICTURES
// naming a folder, the pages are also written there as small PNG pictures
// (about 150 dots per inch) for the documentation.
#include "app/print/PageData.h"
#include "tests/print/AnalysedRecord.h"
#include "tests/print/ReportTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* PictureName(int format) {
  static const char* names[] = {"portrait-12x1",      "portrait-rhythm", "portrait-3x4-plus-1", "portrait-3x4-plus-3",
                                "portrait-6x2-plus-1", "landscape-12x1",  "landscape-rhythm",    "landscape-3x4-plus-1",
                                "landscape-3x4-plus-3", "landscape-6x2-plus-1", "", "portrait-templates",
                                "landscape-templates"};
  return names[format];
}

}  // namespace

TEST(ReportPictures, EveryLayoutOfARealRecord) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("temp.tavrin").toStdString();
  CECGInfo record;
  ASSERT_TRUE(AnalyseLudbRecord(1, file, record));
  EXPECT_EQ(record.m_analysed, 1);
  SetPrintColorReportSetting(1);
  SetPrintGridSetting(1);
  SetPrintGridDotSetting(0);
  CGainSpeed gainSpeed;
  const QString pictures = qEnvironmentVariable("TAVRIN_REPORT_PICTURES");
  for (const int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
    if (format < 10) ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 10, 0}, format, 250, record)) << format;
    const ReportSource source{&record, &gainSpeed, QStringLiteral("HPF:0.32Hz LPF:OFF AC:OFF"), true};
    QImage page = RenderReportImage(source, format, kPaperA4, false);
    EXPECT_GT(NonWhitePixels(page), 50000) << format;
    if (pictures.isEmpty()) continue;
    if (!IsPortraitFormat(format)) page = TurnLandscapeImage(page);
    const QImage small = page.scaled(page.size() * 150 / 254, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    ASSERT_TRUE(small.save(QDir(pictures).filePath(QStringLiteral("report-%1.png").arg(PictureName(format)))));
  }
}
