// Every layout drawn from a real, analysed record: the header's texts, each
// lead's name at its pulse and each box carrying its own lead's trace. With
// TAVRIN_REPORT_PICTURES naming a folder, the pages are also written there as
// small PNG pictures (about 150 dots per inch) for the documentation.
#include "app/print/PageData.h"
#include "app/print/ReportText.h"
#include "tests/print/AnalysedRecord.h"
#include "tests/print/DrawnTexts.h"
#include "tests/print/LeadBoxes.h"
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

QString LayoutCaption(int format) {
  switch (format) {
    case 11: return report_text::kCaptionTemplates3x4;
    case 12: return report_text::kCaptionTemplates6x2;
    default: break;
  }
  const QString captions[] = {report_text::kCaption12x1, report_text::kCaptionRhythm, report_text::kCaption3x4Plus1,
                              report_text::kCaption3x4Plus3, report_text::kCaption6x2Plus1};
  return captions[format % 5];
}

// Every lead name written among the traces belongs to the box whose pulse is
// nearest, and every box has its name exactly once.
void ExpectNamesAtTheirPulses(const DrawnTexts& page, const CECGInfo& record, const std::vector<LeadBox>& boxes,
                              const PageRect& traces, int format) {
  std::vector<int> named(boxes.size(), 0);
  for (const DrawnTexts::Placed& text : page.Positions()) {
    const QPoint at = text.at.toPoint();
    if (at.x() < traces.left || at.x() > traces.right || at.y() < traces.top || at.y() > traces.bottom) continue;
    if (std::find(record.m_leadNames.begin(), record.m_leadNames.end(), text.text) == record.m_leadNames.end()) continue;
    size_t nearest = 0;
    for (size_t b = 1; b < boxes.size(); ++b)
      if ((boxes[b].pulse - at).manhattanLength() < (boxes[nearest].pulse - at).manhattanLength()) nearest = b;
    EXPECT_EQ(text.text, record.m_leadNames[boxes[nearest].lead])
        << "format " << format << ": a name at (" << at.x() << ", " << at.y() << ") beside the pulse of lead "
        << boxes[nearest].lead;
    EXPECT_LT((boxes[nearest].pulse - at).manhattanLength(), 150) << "format " << format << ": " << text.text.toStdString();
    ++named[nearest];
  }
  for (size_t b = 0; b < boxes.size(); ++b)
    EXPECT_EQ(named[b], 1) << "format " << format << ": the name of lead " << boxes[b].lead;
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
  SetPrintVoltageValueSetting(1);
  SetPrintLeadSetting(4);
  SetPrint3LeadsSettings(0, 7, 10);
  CGainSpeed gainSpeed;
  const PageRect area = ImagePageGeometry(kPaperA4).drawingRect;
  const QString pictures = qEnvironmentVariable("TAVRIN_REPORT_PICTURES");
  for (const int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
    if (format < 10) ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 10, 0}, format, 250, record)) << format;
    const ReportSource source{&record, &gainSpeed, QStringLiteral("HPF:0.32Hz LPF:OFF AC:OFF"), true};
    QImage page = RenderReportImage(source, format, kPaperA4, false);
    EXPECT_GT(NonWhitePixels(page), 50000) << format;

    DrawnTexts texts;
    {
      QPainter painter(&texts);
      DrawReportPage(painter, ReportPageInfo{false, area}, source, format, true);
    }
    // A text mixing scripts may reach the device in pieces.
    const QString written = texts.Texts().join(QString());
    for (const QString& header : {record.m_patientName, record.m_patientId, LayoutCaption(format)})
      EXPECT_TRUE(written.contains(header)) << "format " << format << ": " << header.toStdString() << " in\n"
                                          << texts.All().toStdString();
    const bool templates = format > 10;
    LayoutLeads leads;
    for (int lead = 0; lead < kLeadCount; ++lead) leads.shown[lead] = !record.m_windows[lead].empty();
    leads.rhythm = 4;
    leads.three = {0, 7, 10};
    leads.windowSamples = static_cast<int>(record.m_windows[0].size());
    leads.templateSamples = static_cast<int>(record.m_templates[0].size());
    const std::vector<LeadBox> boxes = LayoutLeadBoxes(format, area, leads);
    const bool landscape = !IsPortraitFormat(format);
    const PageRect traces = landscape ? PageRect{area.left + (templates ? 950 : 50), area.top, area.right - 250, area.bottom}
                                      : PageRect{area.left, area.top + 250, area.right, area.bottom - (templates ? 1550 : 650)};
    ExpectNamesAtTheirPulses(texts, record, boxes, traces, format);
    const auto render = [&](const CECGInfo& drawn) {
      CECGInfo copy = drawn;
      const ReportSource changed{&copy, &gainSpeed, source.filterCaption, true};
      return RenderReportImage(changed, format, kPaperA4, false);
    };
    ExpectBoxesFollowTheirLeads(render, record, boxes, templates, "format " + std::to_string(format));
    if (pictures.isEmpty()) continue;
    if (!IsPortraitFormat(format)) page = TurnLandscapeImage(page);
    const QImage small = page.scaled(page.size() * 150 / 254, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    ASSERT_TRUE(small.save(QDir(pictures).filePath(QStringLiteral("report-%1.png").arg(PictureName(format)))));
  }
}
