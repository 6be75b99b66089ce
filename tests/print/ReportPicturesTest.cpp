// Every layout drawn from a real, analysed record: the header's texts, each
// lead's name at its pulse and each box carrying its own lead's trace. With
// TAVRIN_REPORT_PICTURES naming a folder, the pages are also written there as
// small PNG pictures (about 150 dots per inch) for the documentation.
#include "app/print/PageData.h"
#include "app/print/ReportText.h"
#include "tests/common/LongestPatientTexts.h"
#include "tests/print/AnalysedRecord.h"
#include "tests/print/DrawnTexts.h"
#include "tests/print/LeadBoxes.h"
#include "tests/print/ReportTestSupport.h"

#include <QDir>
#include <QRegularExpression>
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

// The part of the page the traces run on.
PageRect WaveArea(int format, const PageRect& area) {
  const bool templates = format > 10;
  if (IsPortraitFormat(format)) return PageRect{area.left, area.top + 250, area.right, area.bottom - (templates ? 1550 : 650)};
  return PageRect{area.left + (templates ? 950 : 50), area.top, area.right - 250, area.bottom};
}

// Draws one page onto texts, which keeps what it writes and where.
void WritePageTexts(DrawnTexts& texts, const ReportSource& source, int format, const PageRect& area) {
  QPainter painter(&texts);
  DrawReportPage(painter, ReportPageInfo{false, area}, source, format, true);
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
    if (format < 10) {
      ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 10, 0}, format, 250, record)) << format;
    }
    const ReportSource source{&record, &gainSpeed, QStringLiteral("HPF:0.32Hz LPF:OFF AC:OFF"), true};
    QImage page = RenderReportImage(source, format, kPaperA4, false);
    EXPECT_GT(NonWhitePixels(page), 50000) << format;

    DrawnTexts texts;
    WritePageTexts(texts, source, format, area);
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
    ExpectNamesAtTheirPulses(texts, record, boxes, WaveArea(format, area), format);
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

namespace {

const QRegularExpression kTimeOfDay(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));

bool Inside(const PageRect& r, QPointF at) { return at.x() >= r.left && at.x() <= r.right && at.y() >= r.top && at.y() <= r.bottom; }

// The record with the longest texts the page must hold apart (a 30-character
// name, a long ID and hospital, a three-digit age and three-digit values) and
// every wave twice as tall, so tall waves reach their neighbours and the header.
CECGInfo PressingRecord(const CECGInfo& real) {
  CECGInfo r = real;
  SetLongestPatientTexts(r);
  r.m_hospital = QStringLiteral("医療法人社団 タヴリン記念総合病院 循環器内科");
  for (auto* leads : {&r.m_windows, &r.m_templates})
    for (auto& samples : *leads)
      for (int16_t& value : samples) value = static_cast<int16_t>(std::clamp(2 * value, -30000, 30000));
  return r;
}

CECGInfo WithFlatWaves(const CECGInfo& record) {
  CECGInfo flat = record;
  for (auto* leads : {&flat.m_windows, &flat.m_templates})
    for (auto& samples : *leads) std::fill(samples.begin(), samples.end(), int16_t{0});
  return flat;
}

}  // namespace

// Every layout on both papers, with the longest texts and waves twice as
// tall: no drawn text lies over another, the name is shortened but the age
// kept whole, no trace ink lies outside the wave area or on a text, and no
// pulse crosses its lead's name.
TEST(ReportPictures, LongTextsAndTallWavesKeepApartOnEveryLayout) {
  if (!ludb::available()) GTEST_SKIP() << ludb::kMissingMessage;
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("temp.tavrin").toStdString();
  CECGInfo record;
  ASSERT_TRUE(AnalyseLudbRecord(1, file, record));
  UseGreyReport();
  SetPrintLeadSetting(4);
  SetPrint3LeadsSettings(0, 7, 10);
  CGainSpeed gainSpeed;
  struct Paper {
    const char* name;
    int code;
  };
  for (const Paper paper : {Paper{"A4", kPaperA4}, Paper{"B5", kPaperB5}}) {
    const PageRect area = ImagePageGeometry(paper.code).drawingRect;
    for (const int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
      SCOPED_TRACE(testing::Message() << paper.name << " format " << format);
      if (format < 10) {
        ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 10, 0}, format, 250, record));
      }
      const CECGInfo pressing = PressingRecord(record);
      const QString filters = QStringLiteral("HPF:0.32Hz LPF:150Hz AC:50Hz");
      const auto render = [&](const CECGInfo& drawn) {
        CECGInfo copy = drawn;
        return RenderReportImage(ReportSource{&copy, &gainSpeed, filters, true}, format, paper.code, false);
      };
      DrawnTexts texts;
      CECGInfo written = pressing;
      WritePageTexts(texts, ReportSource{&written, &gainSpeed, filters, true}, format, area);
      const std::vector<DrawnTexts::Placed>& placed = texts.Positions();
      for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
          const QRectF both = placed[i].box & placed[j].box;
          EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5)
              << "\"" << placed[i].text.toStdString() << "\" lies over \"" << placed[j].text.toStdString() << "\"";
        }
      const QString all = texts.Texts().join(QString());
      EXPECT_TRUE(all.contains(pressing.m_patientName.left(3))) << "the name's beginning";
      EXPECT_TRUE(all.contains(QStringLiteral("(104才)"))) << "the whole age in\n" << texts.All().toStdString();

      // Trace ink: what changes when the waves are made flat.
      const PageRect wave = WaveArea(format, area);
      const QImage page = render(pressing);
      const QImage flat = render(WithFlatWaves(pressing));
      int outside = 0, onText = 0;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          if (page.pixel(x, y) == flat.pixel(x, y)) continue;
          const QPointF centre(x + 0.5, y + 0.5);
          if (!Inside(wave, centre)) {
            // The print time may move on between the two drawings.
            const bool clock = std::any_of(placed.begin(), placed.end(), [&](const DrawnTexts::Placed& t) {
              return t.text.contains(kTimeOfDay) && t.box.contains(centre);
            });
            if (!clock) ++outside;
          }
          else if (std::any_of(placed.begin(), placed.end(), [&](const DrawnTexts::Placed& t) { return t.box.contains(centre); }))
            ++onText;
        }
      EXPECT_EQ(outside, 0) << "trace pixels outside the wave area";
      EXPECT_EQ(onText, 0) << "trace pixels on a text";

      // The pulses and the rest of the page drawn without the lead names
      // leave the names' places clear.
      CECGInfo unnamed = WithFlatWaves(pressing);
      for (QString& name : unnamed.m_leadNames) name.clear();
      const QImage withoutNames = render(unnamed);
      for (const DrawnTexts::Placed& text : placed) {
        if (!Inside(wave, text.at)) continue;
        if (std::find(record.m_leadNames.begin(), record.m_leadNames.end(), text.text) == record.m_leadNames.end()) continue;
        const QRect box = text.box.toAlignedRect();
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
          for (int x = box.left(); x <= box.right(); ++x) ink += IsDark(withoutNames, x, y) ? 1 : 0;
        EXPECT_EQ(ink, 0) << "lines cross the name " << text.text.toStdString();
      }
    }
  }
}
