// JPEG and PDF files of the report, printing to a PDF printer, and the page data behind them.
#include "app/print/PageData.h"
#include "app/print/ReportCommands.h"
#include "app/print/ReportPrinting.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "tests/paths/SmallFilesystem.h"
#include "tests/paths/TempProfile.h"
#include "tests/print/RecordFileSupport.h"
#include "tests/print/ReportTestSupport.h"

#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Sends reports to JPEG, PDF and a PDF printer and reads the results back, then checks the
// functions that load page data. Job() joins the fixture's record and gain with a format, a paper
// and the template page choice; the export functions build their page images in the working folder
// and deliver to the path given, so the tests look at both places. The job points at fixture
// members and must not outlive them. The page data tests use records of their own, as those
// functions overwrite a record's windows, names and template beats.
class ReportExport : public ::testing::Test {
 protected:
  void SetUp() override {
    UseGreyReport();
    SetPrintDomSetting(0);
    record = FlatRecord();
    ASSERT_TRUE(folder.isValid());
  }
  ReportJob Job(int format, int paper = kPaperA4, int printDom = 0, bool currentFormat = true) {
    ReportJob job;
    job.source = ReportSource{&record, &gainSpeed, QStringLiteral("AC:50Hz"), currentFormat};
    job.format = format;
    job.paperCode = paper;
    job.printDom = printDom;
    // Called with the template format before that page is drawn. The list grows over the whole
    // test, so later checks include the earlier calls.
    job.prepareTemplatePage = [this](int templateFormat) { templatePagesPrepared << templateFormat; };
    return job;
  }
  QString Path(const QString& name) const { return folder.filePath(name); }

  CECGInfo record;
  CGainSpeed gainSpeed;
  QTemporaryDir folder;
  QList<int> templatePagesPrepared;
};

// Reads the size without decoding the picture. A missing or unreadable file gives an invalid size,
// which equals none of the expected ones.
QSize ImageSize(const QString& path) { return QImageReader(path).size(); }

}  // namespace

TEST_F(ReportExport, JpegPagesHavePaperSizeAndLandscapeReadsUpright) {
  struct Case {
    int format, paper;
    QSize size;
  };
  // Formats 0 to 4 are portrait and 5 to 9 landscape. A pixel is 0.1 mm, so B5 of 182 x 257 mm
  // becomes 1820 x 2570.
  const Case cases[] = {{0, kPaperA4, {2100, 2970}}, {4, kPaperA4, {2100, 2970}}, {5, kPaperA4, {2970, 2100}},
                        {9, kPaperA4, {2970, 2100}}, {2, kPaperB5, {1820, 2570}}, {7, kPaperB5, {2570, 1820}}};
  for (const Case& c : cases) {
    const QString path = Path(QStringLiteral("page%1-%2.jpg").arg(c.format).arg(c.paper));
    const ExportResult result = ExportJpegReport(Job(c.format, c.paper), path);
    EXPECT_TRUE(result.Succeeded()) << c.format;
    EXPECT_EQ(ImageSize(path), c.size) << c.format;
  }
  // Upright: the pulse of the first landscape row (near the page's right
  // edge, at its top) lands at the top left of the turned image.
  const QImage page(Path("page5-9.jpg"));
  // Worked out in whole numbers: 1600 / 12 = 133, half of that 66, so the baseline is at 2000 -
  // 250 - 66 = 1684.
  const int baseline = 2000 - 250 - ((2000 - 250 - 150) / 12) / 2;
  const int pulseTop = baseline - 60 + 100;  // page x
  // The pulse lies at page x 1684 - 60 + 100 = 1724. After the turn, page x counts up from the
  // bottom, so the pixel read is (105, 375).
  EXPECT_LT(qGray(page.pixel(85 + 20, 2099 - pulseTop)), 120);
  // The page images are built under these names in the working folder and must be gone after an
  // export.
  EXPECT_FALSE(std::filesystem::exists(tavrin::paths::WorkingFolder() / "temp.jpg"));
  EXPECT_FALSE(std::filesystem::exists(tavrin::paths::WorkingFolder() / "temp2.jpg"));
}

TEST_F(ReportExport, TemplatePageBecomesSecondJpegOnlyForCurrentRecordsWithPrintDom) {
  ExportResult result = ExportJpegReport(Job(3, kPaperA4, 1, true), Path("dom.jpg"));
  // The second file takes the name of the first with "_2" before the extension.
  EXPECT_EQ(result.files, (QStringList{Path("dom.jpg"), Path("dom_2.jpg")}));
  EXPECT_EQ(templatePagesPrepared, QList<int>{11});
  EXPECT_EQ(ImageSize(Path("dom_2.jpg")), QSize(2100, 2970));

  result = ExportJpegReport(Job(8, kPaperA4, 1, true), Path("domland.jpg"));
  EXPECT_EQ(result.files.size(), 2);
  // 11 is left from the portrait export above; 12 is the landscape template page.
  EXPECT_EQ(templatePagesPrepared, (QList<int>{11, 12}));
  EXPECT_EQ(ImageSize(Path("domland_2.jpg")), QSize(2970, 2100));

  // The template page is asked for here too, but the record does not have the current format,
  // which is enough to leave it out.
  result = ExportJpegReport(Job(3, kPaperA4, 1, false), Path("older.jpg"));
  EXPECT_EQ(result.files, QStringList{Path("older.jpg")});
  EXPECT_FALSE(QFile::exists(Path("older_2.jpg")));
}

TEST_F(ReportExport, PdfPagesHaveTheirPointSizesAndPlaceOnePageImageEach) {
  struct Case {
    int format, paper, printDom;
    int pages;
    QString size;
    QStringList images;
  };
  // The PDF page keeps the A4 size in points, 210 x 297 mm being 595 x 842, even for B5; the paper
  // shows in the pixel size of the image placed on it.
  const Case cases[] = {
      {0, kPaperA4, 0, 1, "595 x 842", {"2100x2970"}},
      {6, kPaperA4, 0, 1, "842 x 595", {"2970x2100"}},
      {2, kPaperA4, 1, 2, "595 x 842", {"2100x2970", "2100x2970"}},
      {9, kPaperA4, 1, 2, "842 x 595", {"2970x2100", "2970x2100"}},
      {1, kPaperB5, 0, 1, "595 x 842", {"1820x2570"}},
      {8, kPaperB5, 1, 2, "842 x 595", {"2570x1820", "2570x1820"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QString path = Path(QStringLiteral("report%1-%2.pdf").arg(c.format).arg(c.paper));
    const ExportResult result = ExportPdfReport(Job(c.format, c.paper, c.printDom), path);
    EXPECT_TRUE(result.Succeeded()) << result.failures.join(";").toStdString();
    EXPECT_EQ(PdfPageCount(path), c.pages);
    for (int page = 1; page <= c.pages; ++page) EXPECT_EQ(PdfPageSize(path, page), c.size) << page;
    // Comparing the whole list also catches an image placed twice or a page without one.
    EXPECT_EQ(PdfImageSizes(path), c.images);
  }
  EXPECT_FALSE(std::filesystem::exists(tavrin::paths::WorkingFolder() / "temp.pdf"));
  EXPECT_FALSE(std::filesystem::exists(tavrin::paths::WorkingFolder() / "temp.jpg"));
}

TEST_F(ReportExport, PageImageOfAnEarlierRunIsNeverExported) {
  ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
  const QString stale = QString::fromStdString((tavrin::paths::WorkingFolder() / "temp.jpg").string());
  // The old image has the right size for a page, so a check of the size alone would not tell it
  // from a new one.
  QImage old(2100, 2970, QImage::Format_RGB32);
  old.fill(Qt::red);
  ASSERT_TRUE(old.save(stale, "jpeg"));
  // Format 10 draws no page: nothing may be taken from the old image.
  ExportResult result = ExportJpegReport(Job(10), Path("none.jpg"));
  EXPECT_EQ(result.failures, QStringList{kJpegFailedMessage});
  EXPECT_FALSE(QFile::exists(Path("none.jpg")));
  EXPECT_FALSE(QFile::exists(stale));

  // The export above removed the old image, so it is put back for the PDF path.
  ASSERT_TRUE(old.save(stale, "jpeg"));
  result = ExportPdfReport(Job(10), Path("none.pdf"));
  // Other messages may come with this one, so the list is searched and not compared whole.
  EXPECT_TRUE(result.failures.contains(kPdfFailedMessage));
  EXPECT_TRUE(PdfImageSizes(Path("none.pdf")).isEmpty());
  EXPECT_FALSE(QFile::exists(stale));
}

TEST_F(ReportExport, UnwritablePageImageIsReportedAndNothingIsCopied) {
  ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
  const auto blocker = tavrin::paths::WorkingFolder() / "temp.jpg";
  // A directory under the image's name keeps the file from being created, whatever rights the test
  // runs with.
  std::filesystem::create_directory(blocker);
  const ExportResult result = ExportJpegReport(Job(0), Path("blocked.jpg"));
  EXPECT_EQ(result.failures, QStringList{kJpegFailedMessage});
  EXPECT_FALSE(QFile::exists(Path("blocked.jpg")));
  // Frees the name again, since later exports build their page image there.
  std::filesystem::remove(blocker);
}

// The report folder fills while a report is copied into it: the final name
// never holds part of a report, an earlier report of that name stays whole,
// and nothing is left beside it.
TEST_F(ReportExport, FullReportFolderLeavesNoPartReportUnderTheFinalName) {
  const std::filesystem::path full = folder.filePath(QStringLiteral("full")).toStdString();
  // Room for 24 KiB: the 17 bytes of the earlier report fit, the new reports do not.
  SmallFilesystem disk(full, 24 * 1024);
  // Where no small disk can be mounted the test is skipped, as a folder with ample space would let
  // the exports succeed.
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const QString fullFolder = QString::fromStdString(full.string());
  const QString earlier = fullFolder + QStringLiteral("/earlier.pdf");
  {
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an earlier report");
  }
  // Two new names and one already taken, the last showing that a failed export does not replace
  // what is there.
  const struct {
    const char* name;
    std::function<ExportResult(const QString&)> run;
  } exports[] = {
      {"new.jpg", [this](const QString& path) { return ExportJpegReport(Job(0), path); }},
      {"new.pdf", [this](const QString& path) { return ExportPdfReport(Job(0), path); }},
      {"earlier.pdf", [this](const QString& path) { return ExportPdfReport(Job(0), path); }},
  };
  for (const auto& run : exports) {
    SCOPED_TRACE(run.name);
    const QString path = fullFolder + QLatin1Char('/') + QLatin1String(run.name);
    const ExportResult result = run.run(path);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_FALSE(result.failures.isEmpty());
  }
  // Lists the whole folder, so a half-written file under any other name is found as well.
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(full)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"earlier.pdf"});
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "an earlier report");
}

TEST_F(ReportExport, PdfPrinterGetsTheSamePages) {
  for (const auto& [pageSize, paper, size] :
       {std::tuple{QPageSize::A4, kPaperA4, QString("595 x 842")},
        std::tuple{QPageSize::JisB5, kPaperB5, QString("516 x 729")}}) {
    const QString path = Path(QStringLiteral("printed-%1.pdf").arg(paper));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(pageSize));
    // Without margins the drawing starts at the paper's edge, and the positions probed below can
    // be taken straight from the page geometry.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    EXPECT_EQ(PrinterPaperCode(printer), paper);
    // The job names A4 both times, yet the page must follow the printer: on B5 it is 516 x 729
    // points, unlike an exported PDF, which stays at A4 size.
    ASSERT_TRUE(PrintReportPages(printer, Job(0, kPaperA4, 1, true)));
    EXPECT_EQ(PdfPageCount(path), 2);
    EXPECT_EQ(PdfPageSize(path, 1), size);

    // At 254 dots per inch one pixel is 0.1 mm: the page probes of the image hold on paper.
    const QString raster = Path(QStringLiteral("raster-%1").arg(paper));
    RunTool("pdftoppm", {"-r", "254", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile", path, raster});
    const QImage printed(raster + ".png");
    ASSERT_FALSE(printed.isNull());
    const PageGeometry geometry = ImagePageGeometry(paper);
    EXPECT_NEAR(printed.width(), geometry.width, 2);
    const PageRect& p = geometry.drawingRect;
    // The twelve rows share what remains after 250 pixels above and 650 below. A drawing area from
    // 100 to 2870 would give (2220 - 350) / 12 = 155.
    const int rowHeight = (p.bottom - 650 - (p.top + 250)) / 12;
    for (int lead = 0; lead < kLeadCount; ++lead) {
      // The middle of the lead's row; in that example lead 1 has 350 + 77 + 155 = 582.
      const int b = p.top + 250 + rowHeight / 2 + lead * rowHeight;
      EXPECT_TRUE(DarkNear(printed, p.left + 20, b - 40, 2)) << paper << " pulse " << lead;
      // Each trace runs 10 pixels higher above its baseline than the lead before, lead 3 at 30, so
      // rows drawn in the wrong order would be noticed.
      EXPECT_TRUE(DarkNear(printed, p.left + 1000, b - 10 * lead, 2)) << paper << " trace " << lead;
    }
  }
}

TEST(PageData, WindowFollowsTheScrollBarAndStopsAtTheRecordEnd) {
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("temp.tavrin").toStdString();
  ASSERT_TRUE(WriteTestRecord(file, 30));
  CECGInfo record;
  // Scrolled to the last second: format 0 at 25 mm/s starts 7440 ms before the end.
  ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 30, 29}, 0, 250, record));
  // Two milliseconds per sample, so 7440 ms are 3720 samples.
  ASSERT_EQ(record.m_windows[0].size(), 7440u / 2);
  // Lead 0 of the test record holds the number of the second: the window starts at 22560 ms, which
  // divides to 22.
  EXPECT_EQ(record.m_windows[0].front(), (30000 - 7440) / 1000);
  // The span is the highest minus the lowest value in the window, 29 - 22 = 7; lead 5 is constant
  // and has 0.
  EXPECT_EQ(record.m_leadSpan[0], 29 - 22);
  EXPECT_EQ(record.m_leadSpan[5], 0);
  // One lead at 25 mm/s landscape needs 67200 ms: the whole record.
  ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 30, 5}, 6, 250, record));
  // The window is longer than the record, so it holds the 15000 samples there are and starts at 0,
  // although the scroll position is 5.
  EXPECT_EQ(record.m_windows[3].size(), 30u * 500);
  ASSERT_FALSE(record.m_windows[0].empty());
  EXPECT_EQ(record.m_windows[0].front(), 0);
  // Formats 3 and 4 take 14880 ms at every speed.
  ASSERT_TRUE(PreparePageWindow(file, ReviewScroll{0, 30, 0}, 3, 500, record));
  // 14880 ms even at 500, a speed at which the length for format 0 would be a quarter of that.
  EXPECT_EQ(record.m_windows[1].size(), 14880u / 2);
  // No record loaded.
  EXPECT_FALSE(PreparePageWindow(file, ReviewScroll{0, 0, 0}, 0, 250, record));
  EXPECT_FALSE(PreparePageWindow(folder.filePath("missing.tavrin").toStdString(), ReviewScroll{0, 30, 0}, 0, 250, record));
  // The second-page preparer: format 2 leaves its own window, 11 loads the template beats.
  PreparePageData(file, ReviewScroll{0, 30, 0}, 2, 250, record);
  EXPECT_EQ(record.m_windows[0].size(), 22800u / 2);
  // Emptied beforehand, so the 400 samples below can only come from the load.
  record.m_templates.assign(kLeadCount, {});
  PreparePageData(file, ReviewScroll{0, 30, 0}, 11, 250, record);
  EXPECT_EQ(record.m_templates[4].size(), 400u);
  EXPECT_EQ(record.m_measures[0].word[kMeasurePr], 152);
}

TEST(PageData, HiddenLeadsAreEmptiedAndNamesCopied) {
  CECGInfo record = FlatRecord();
  LeadSetInfo set{};
  SetLeadSet(set, 2, true);
  set.shown[3] = 0;
  EXPECT_TRUE(PreparePageLeads(record, set));
  // Hiding a lead throws its samples away: showing it again needs the window loaded anew.
  EXPECT_TRUE(record.m_windows[3].empty());
  EXPECT_FALSE(record.m_windows[4].empty());
  // Names are copied for hidden leads too, lead 3 among them.
  for (int lead = 0; lead < kLeadCount; ++lead) EXPECT_EQ(record.m_leadNames[lead].toStdString(), LeadName(set, lead));
  for (auto& shown : set.shown) shown = 0;
  // False tells the caller that there is nothing to draw, yet the windows are still emptied.
  EXPECT_FALSE(PreparePageLeads(record, set));
  for (const auto& samples : record.m_windows) EXPECT_TRUE(samples.empty());
}

TEST(PageData, WindowLengthsByFormatAndSpeed) {
  // Speeds are in tenths of a millimetre per second. Format 0 covers 7440 ms at 250, so half the
  // speed doubles the time.
  EXPECT_EQ(PageWindowMs(0, 125), 14880);
  EXPECT_EQ(PageWindowMs(1, 250), 45600);
  EXPECT_EQ(PageWindowMs(6, 500), 33600);
  EXPECT_EQ(PageWindowMs(7, 300), 33600) << "another speed counts as 25 mm/s";
  EXPECT_EQ(PageWindowMs(4, 125), 14880);
  // Format 10 has no page, hence no window length.
  EXPECT_EQ(PageWindowMs(10, 250), 0);
}
