// The window's report commands and the preview dialog.
#include "app/print/PrintView.h"
#include "app/print/ReportCommands.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "tests/paths/TempProfile.h"
#include "tests/print/RecordFileSupport.h"
#include "tests/print/ReportTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Runs the window's report commands with their dialogs, printer and preview replaced by recording
// functions, then drives the real preview dialog. SetUp writes a ten-second record file and fills
// context and services; a test changes a setting or a member and then asks Commands() for an
// object built from the state at that moment. What the commands did is read back from the files in
// the temporary folder and from the lists the service functions fill. The preview tests need no
// fixture: they give CPrintView a render function and check its buttons, scale and pixels.
class ReportCommandsTest : public ::testing::Test {
 protected:
  // The settings are changed through free functions and not held by the fixture, so those that
  // would alter the number of pages, the route or the file name are put back here before a test
  // sets its own.
  void SetUp() override {
    UseGreyReport();
    SetPrintDomSetting(0);
    SetPrintPreviewSetting(0);
    SetEnableDorvexSetting(0);
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // folder or record file.
    ASSERT_TRUE(folder.isValid());
    SetJpegPathSetting(folder.filePath("jpeg"));
    SetPdfPathSetting(folder.filePath("pdf"));
    recordFile = folder.filePath("temp.tavrin").toStdString();
    ASSERT_TRUE(WriteTestRecord(recordFile, 10));
    SetLeadSet(leadSet, 0, true);
    // The slashes would split a file name into folders; the tests expect them as underscores with
    // the dots kept, "123_.._45".
    record.m_patientId = "123/../45";
    record.m_examTime = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
    context.record = &record;
    context.gainSpeed = &gainSpeed;
    context.currentFormat = true;
    // The middle value is the record's length in seconds, 10 as in the file written above. With 0
    // there the commands act as if no record were loaded.
    context.scroll = ReviewScroll{0, 10, 0};
    context.recordFile = recordFile;
    context.leadSet = &leadSet;
    // These functions capture the fixture and read its members when called, so a test can still
    // set chosenPath, printerFile or previewPrints after SetUp.
    services.showMessage = [this](const QString& text) { messages << text; };
    // An empty chosenPath answers like a cancelled dialog. Otherwise the kind becomes the
    // extension: ".../chosen" asked for "pdf" gives ".../chosen.pdf".
    services.chooseFile = [this](const QString& kind, const QString&, const QString& name) {
      chosenNames << name;
      return chosenPath.isEmpty() ? QString() : chosenPath + "." + kind;
    };
    services.preview = [this](const ReportJob& job) {
      previewedFormats << job.format;
      return previewPrints;
    };
    // A null printer means that no default printer is installed. With printerFile set, the printer
    // writes a PDF there, so a test can count the printed pages.
    services.defaultPrinter = [this]() -> std::unique_ptr<QPrinter> {
      if (printerFile.isEmpty()) return nullptr;
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(printerFile);
      printer->setPageSize(QPageSize(QPageSize::A4));
      return printer;
    };
  }
  // Built anew for each call, so changes made to context or services between two calls take
  // effect.
  ReportCommands Commands() { return ReportCommands(context, services); }

  QTemporaryDir folder;
  std::filesystem::path recordFile;
  LeadSetInfo leadSet{};
  CECGInfo record;
  CGainSpeed gainSpeed;
  // Holds the addresses of leadSet, record and gainSpeed, which are members here and so stay valid
  // for the whole test; changing them directly is enough, without filling context again.
  ReportContext context;
  ReportServices services;
  QStringList messages, chosenNames;
  QString chosenPath, printerFile;
  QList<int> previewedFormats;
  bool previewPrints = true;
};

}  // namespace

TEST_F(ReportCommandsTest, SilentJpegGoesToJpegPathWithSafeName) {
  const ExportResult result = Commands().ExportJpeg(0, true);
  ASSERT_EQ(result.files.size(), 1) << result.failures.join(";").toStdString();
  const QFileInfo file(result.files.first());
  EXPECT_EQ(file.absolutePath(), QDir(folder.filePath("jpeg")).absolutePath());
  // The last field is the time of the export, which the test cannot know beforehand, so the start
  // and the extension are compared separately.
  EXPECT_TRUE(file.fileName().startsWith("123_.._45_20240305_091530_")) << file.fileName().toStdString();
  EXPECT_TRUE(file.fileName().endsWith(".jpg"));
  // A4 at 0.1 mm per pixel: 210 x 297 mm gives 2100 x 2970.
  EXPECT_EQ(QImageReader(result.files.first()).size(), QSize(2100, 2970));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportCommandsTest, DialogExportUsesTheChosenPathAndCancelWritesNothing) {
  // chosenPath is still empty here, so this call is the cancelled dialog.
  EXPECT_TRUE(Commands().ExportPdf(5, false).files.isEmpty());
  chosenPath = folder.filePath("chosen");
  SetPrintDomSetting(1);
  const ExportResult result = Commands().ExportPdf(5, false);
  EXPECT_EQ(result.files, QStringList{chosenPath + ".pdf"});
  EXPECT_EQ(PdfPageCount(chosenPath + ".pdf"), 2);
  // The template page takes the direction of its report: format 5 is landscape, so page 2 is also
  // wider than high.
  EXPECT_EQ(PdfPageSize(chosenPath + ".pdf", 2), "842 x 595");
}

TEST_F(ReportCommandsTest, DorvexNamesJpegButNeverPdf) {
  SetEnableDorvexSetting(1);
  SetInstrumentNoSetting("007");
  // This form of the name carries the exam time but not the time passed in, which is why the
  // current time can be used without making the expected text vary.
  EXPECT_EQ(BuildExportFileName(record, false, QDateTime::currentDateTime()),
            "123_.._45~007-20240305091530~2024_03_05~心電図(QUORAN)~Dorvex");
  const QDateTime now(QDate(2024, 3, 6), QTime(10, 11, 12));
  // The second argument asks for the PDF name. The setting is still on, yet the plain form comes
  // back, ending in 101112 for 10:11:12.
  EXPECT_EQ(BuildExportFileName(record, true, now), "123_.._45_20240305_091530_101112");
  // An id made of dots alone is kept. Joined to the fields after it, it is an ordinary file name
  // and no longer means the parent folder.
  record.m_patientId = "..";
  SetEnableDorvexSetting(0);
  EXPECT_EQ(BuildExportFileName(record, false, now), ".._20240305_091530_101112");
  // Every field two digits wide.
  record.m_patientId = "P0042";
  record.m_examTime = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));
  EXPECT_EQ(BuildExportFileName(record, false, QDateTime(QDate(2024, 3, 6), QTime(1, 2, 3))), "P0042_20240305_090703_010203");
  SetEnableDorvexSetting(1);
  EXPECT_EQ(BuildExportFileName(record, false, now), "P0042~007-20240305090703~2024_03_05~心電図(QUORAN)~Dorvex");
}

TEST_F(ReportCommandsTest, NothingIsExportedWithoutRecordOrShownLead) {
  context.scroll = ReviewScroll{0, 0, 0};
  EXPECT_TRUE(Commands().ExportJpeg(0, true).files.isEmpty());
  // The length is restored first, so the second export can fail only because no lead is shown.
  context.scroll = ReviewScroll{0, 10, 0};
  for (auto& shown : leadSet.shown) shown = 0;
  EXPECT_TRUE(Commands().ExportJpeg(0, true).files.isEmpty());
  // Holds as well when the folder was never created, since QDir reports a missing folder as empty.
  EXPECT_TRUE(QDir(folder.filePath("jpeg")).isEmpty());
}

TEST_F(ReportCommandsTest, PrintWithoutDefaultPrinterSaysSo) {
  // printerFile is empty in this test, so the defaultPrinter service returns null.
  EXPECT_FALSE(Commands().PrintFormat(0));
  EXPECT_EQ(messages, QStringList{"プリンタードライバがインストールされていません！"});
}

TEST_F(ReportCommandsTest, PrintFormatSettingChoosesTheCommand) {
  printerFile = folder.filePath("printed.pdf");
  SetPrintFormatSetting(10);
  EXPECT_FALSE(Commands().Print()) << "10 hands over to the handheld print-file manager";
  EXPECT_FALSE(QFile::exists(printerFile));
  // Print() returns true for these formats although nothing reaches the printer, so its result
  // must not be read as proof of a printed page.
  for (const int format : {11, 12, 13}) {
    SetPrintFormatSetting(format);
    EXPECT_TRUE(Commands().Print());
    EXPECT_FALSE(QFile::exists(printerFile)) << format;
  }
  SetPrintFormatSetting(3);
  SetPrintDomSetting(1);
  EXPECT_TRUE(Commands().Print());
  EXPECT_EQ(PdfPageCount(printerFile), 2) << "format 3 and its template page";
  // While the window is not idle, Print() still returns true but does no printing.
  context.idle = false;
  // The file of the print before must go first, or the check below would find it and fail.
  QFile::remove(printerFile);
  EXPECT_TRUE(Commands().Print());
  EXPECT_FALSE(QFile::exists(printerFile)) << "nothing while recording";
}

TEST_F(ReportCommandsTest, PrintingPreviewAndExportsDrawThroughOnePageRenderer) {
  QList<int> drawn;
  // Replaces the drawing of a page and notes the format alone, so the order of the list shows
  // which pages were asked for and when.
  context.renderPage = [&drawn](QPainter&, const ReportPageInfo&, int format, bool) { drawn << format; };
  printerFile = folder.filePath("printed.pdf");
  SetPrintDomSetting(1);
  ASSERT_TRUE(Commands().PrintFormat(3));
  EXPECT_EQ(drawn, (QList<int>{3, 11})) << "the page and its template page";
  drawn.clear();
  chosenPath = folder.filePath("chosen");
  // With the template page on, a JPEG export makes one file per page, while the PDF export below
  // puts both pages into one file. Either way format 7 is drawn first and then 12, its landscape
  // template page.
  EXPECT_EQ(Commands().ExportJpeg(7, false).files.size(), 2);
  EXPECT_EQ(Commands().ExportPdf(7, false).files.size(), 1);
  EXPECT_EQ(drawn, (QList<int>{7, 12, 7, 12}));
  drawn.clear();
  SetPrintPreviewSetting(1);
  // The preview draws through the job's own source, which must therefore carry the renderPage
  // function of the context. Returning false stops the command before printing, so the single
  // entry 2 comes from the preview.
  services.preview = [](const ReportJob& job) {
    QImage page(100, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    RenderSourcePage(painter, ReportPageInfo{true, {}}, job.source, job.format, false);
    return false;
  };
  EXPECT_FALSE(Commands().PrintFormat(2));
  EXPECT_EQ(drawn, QList<int>{2});
}

TEST_F(ReportCommandsTest, EveryPageOfOneReportShowsTheTimeItWasAskedFor) {
  QList<QDateTime> shown;
  context.renderPage = [&shown](QPainter&, const ReportPageInfo& info, int, bool) { shown << info.printTime; };
  printerFile = folder.filePath("printed.pdf");
  SetPrintDomSetting(1);
  // The clock is read before and after both reports. The comparison below includes both ends,
  // because two readings may fall in the same millisecond.
  const QDateTime before = QDateTime::currentDateTime();
  ASSERT_TRUE(Commands().PrintFormat(3));
  chosenPath = folder.filePath("chosen");
  EXPECT_EQ(Commands().ExportJpeg(7, false).files.size(), 2);
  const QDateTime after = QDateTime::currentDateTime();
  // Two printed pages and two exported ones, in that order; the pairs compared below depend on it.
  ASSERT_EQ(shown.size(), 4);
  for (const QDateTime& time : shown) {
    ASSERT_TRUE(time.isValid());
    EXPECT_TRUE(before <= time && time <= after);
  }
  // Equal to the millisecond, which needs one reading of the clock per report and not one per
  // page.
  EXPECT_EQ(shown[0], shown[1]) << "the printed page and its template page";
  EXPECT_EQ(shown[2], shown[3]) << "the exported page and its template page";
}

// The file name offered and the exported pages carry the same time, however
// long the user keeps the file dialog open.
TEST_F(ReportCommandsTest, AnExportsPagesShowTheTimeItsFileNameCarries) {
  QList<QDateTime> shown;
  context.renderPage = [&shown](QPainter&, const ReportPageInfo& info, int, bool) { shown << info.printTime; };
  // Accepts the offered name in the offered folder, so the file written bears exactly the name
  // recorded here.
  services.chooseFile = [this](const QString&, const QString& folderPath, const QString& name) {
    chosenNames << name;
    // The name shows whole seconds. Waiting longer than one second makes a time read after the
    // dialog differ from the one in the name.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the user reads the dialog
    return QDir(folderPath).filePath(name);
  };
  SetPdfPathSetting(folder.path());
  SetJpegPathSetting(folder.path());
  ASSERT_EQ(Commands().ExportPdf(7, false).files.size(), 1);
  ASSERT_EQ(Commands().ExportJpeg(7, false).files.size(), 1);
  // One page per export, as the template page is off in SetUp. So entry 0 of both lists belongs to
  // the PDF and entry 1 to the JPEG.
  ASSERT_EQ(shown.size(), 2);
  ASSERT_EQ(chosenNames.size(), 2);
  // The pattern ends in the dot before the extension, so it matches the last time in the name and
  // not the exam time, which an underscore follows.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(chosenNames[i].contains(shown[i].toString(QStringLiteral("_HHmmss.")))) << chosenNames[i].toStdString();
}

TEST_F(ReportCommandsTest, PreviewClosedWithoutPrintingPrintsNothing) {
  // A printer is available from the start, so the missing file below is due to the preview's
  // answer and not to a missing printer.
  printerFile = folder.filePath("previewed.pdf");
  SetPrintPreviewSetting(1);
  previewPrints = false;
  EXPECT_FALSE(Commands().PrintFormat(7));
  EXPECT_EQ(previewedFormats, QList<int>{7});
  EXPECT_FALSE(QFile::exists(printerFile));
  previewPrints = true;
  EXPECT_TRUE(Commands().PrintFormat(7));
  EXPECT_EQ(PdfPageCount(printerFile), 1) << "no template page without Print Dom";
}

TEST_F(ReportCommandsTest, AutomaticReportsAfterStopFollowTheSettings) {
  SetAutoPrintSetting(1);
  // Format 11 is a template report. Automatic printing turns it into a PDF file even though
  // automatic export is off.
  SetPrintFormatSetting(11);
  SetAutoExportSetting(0);
  Commands().ReportAfterStop();
  EXPECT_EQ(QDir(folder.filePath("pdf")).entryList(QDir::Files).size(), 1) << "the template report exported silently";
  // Format 10 has no page to export, so automatic export leaves the JPEG folder without files.
  SetPrintFormatSetting(10);
  SetAutoExportSetting(1);
  Commands().ReportAfterStop();
  EXPECT_TRUE(QDir(folder.filePath("jpeg")).entryList(QDir::Files).isEmpty());
  // Format 9 is landscape, hence the image 2970 wide and 2100 high checked below.
  SetPrintFormatSetting(9);
  Commands().ReportAfterStop();
  const QStringList jpegs = QDir(folder.filePath("jpeg")).entryList(QDir::Files);
  ASSERT_EQ(jpegs.size(), 1);
  EXPECT_EQ(QImageReader(QDir(folder.filePath("jpeg")).filePath(jpegs.first())).size(), QSize(2970, 2100));
}

TEST(PrintPreview, PageButtonsZoomAndTemplatePage) {
  QList<int> drawn;
  const auto render = [&drawn](QImage& image, int format) {
    drawn << format;
    image.fill(Qt::white);
    // A mark at the portrait page's top right turns to the top left when landscape.
    QPainter painter(&image);
    painter.fillRect(2000, 0, 100, 100, Qt::black);
  };
  {
    // The arguments are whether the record has the current format, whether the page is portrait,
    // the format, the template page setting and the render function.
    CPrintView view(false, true, 2, 1, render);
    EXPECT_TRUE(view.Button(1101)->isHidden()) << "an older record has no template page";
    EXPECT_TRUE(view.Button(1102)->isHidden());
  }
  {
    CPrintView view(true, true, 2, 0, render);
    EXPECT_TRUE(view.Button(1102)->isHidden()) << "no template page without Print Dom";
  }
  // Forgets what the two views above drew, so the list covers the next view alone.
  drawn.clear();
  CPrintView view(true, false, 7, 1, render);
  EXPECT_FALSE(view.Button(1102)->isHidden());
  EXPECT_TRUE(view.Button(1102)->isEnabled());
  EXPECT_FALSE(view.Button(1101)->isEnabled());
  // The first page is drawn while the view is constructed, before it is shown.
  EXPECT_EQ(drawn, QList<int>{7});
  EXPECT_EQ(view.PaperView()->PageSize(), QSize(2970, 2100));
  // Landscape pages are turned upright: the mark is now at the top left.
  EXPECT_EQ(view.PaperView()->PageImage().pixel(50, 50), qRgb(0, 0, 0));
  // This is where the mark would lie without the turn. Turning moves a point (x, y) to (y, 2099 -
  // x), so the mark at x 2000 to 2099 ends at y 0 to 99.
  EXPECT_EQ(view.PaperView()->PageImage().pixel(2050, 50), qRgb(255, 255, 255));
  view.Button(1102)->click();
  EXPECT_EQ(drawn, (QList<int>{7, 12}));
  EXPECT_FALSE(view.Button(1102)->isEnabled());
  EXPECT_TRUE(view.Button(1101)->isEnabled());
  view.Button(1101)->click();
  // Going back draws the first page again instead of keeping its image.
  EXPECT_EQ(drawn, (QList<int>{7, 12, 7}));

  EXPECT_FALSE(view.Button(1099)->isEnabled());
  // Two clicks more than there are levels: at level 4 the button is disabled, and a click on a
  // disabled button does nothing.
  for (int i = 0; i < 6; ++i) view.Button(1098)->click();
  EXPECT_EQ(view.PaperView()->ZoomLevel(), 4);
  EXPECT_FALSE(view.Button(1098)->isEnabled());
  EXPECT_DOUBLE_EQ(view.PaperView()->Scale(), 1.0) << "one image pixel per screen pixel";
  view.Button(1099)->click();
  EXPECT_EQ(view.PaperView()->ZoomLevel(), 3);
  EXPECT_TRUE(view.Button(1098)->isEnabled());

  // Queued before exec(), which blocks; the click is delivered once the dialog's own event loop
  // runs.
  QTimer::singleShot(0, view.Button(1100), &QPushButton::click);
  EXPECT_EQ(view.exec(), QDialog::Rejected);
  QTimer::singleShot(0, view.Button(1097), &QPushButton::click);
  EXPECT_EQ(view.exec(), QDialog::Accepted);
}

// The rows of the view whose middle column shows the white page.
std::pair<int, int> WhiteRows(const QImage& shot) {
  // Both stay -1 when the middle column has no pure white pixel.
  int first = -1, last = -1;
  const int x = shot.width() / 2;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixel(x, y) == qRgb(255, 255, 255)) {
      // The first row is kept while the last one moves on, so the pair spans the page even if rows
      // between them are not pure white.
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

TEST(PrintPreview, OpensWithTheWholePageFittedIntoTheViewAtAnyWindowSize) {
  const auto render = [](QImage& image, int) { image.fill(Qt::white); };
  for (const bool portrait : {true, false})
    for (const QSize size : {QSize(1280, 1024), QSize(1024, 768), QSize(800, 600)}) {
      CPrintView view(false, portrait, portrait ? 0 : 5, 0, render);
      // The window as the user may size it, no longer maximised.
      view.setWindowState(Qt::WindowNoState);
      view.resize(size);
      view.show();
      // Delivers the pending show and resize events; before that the viewport does not yet have
      // the size to measure.
      QCoreApplication::processEvents();
      CPaperView& paper = *view.PaperView();
      const int viewHeight = paper.viewport()->height(), viewWidth = paper.viewport()->width();
      ASSERT_GT(viewHeight, 100) << size.width() << "x" << size.height();
      // The page fills the view's height or its width, whichever is tighter.
      const double fit = std::min((viewHeight - 10.0) / paper.PageSize().height(),
                                  (viewWidth - 10.0) / paper.PageSize().width());
      // The 10 pixels are a margin of 5 on either side. A viewport 1000 wide and 700 high gives a
      // portrait A4 page min(690 / 2970, 990 / 2100) = 0.232, so the height decides.
      EXPECT_DOUBLE_EQ(paper.Scale(), fit) << (portrait ? "portrait " : "landscape ") << size.width() << "x"
                                           << size.height();
      const auto [top, bottom] = WhiteRows(paper.viewport()->grab().toImage());
      // The page begins 5 pixels below the top even when the width decides the scale: spare height
      // stays below it. The tolerance allows for blended edge rows, which are not pure white.
      EXPECT_NEAR(top, 5, 3);
      EXPECT_NEAR(bottom, 5 + paper.PageSize().height() * fit, 3);
      // A later window size fits the page anew; zooming in and out keeps the fit.
      view.resize(size.width(), size.height() - 100);
      QCoreApplication::processEvents();
      EXPECT_DOUBLE_EQ(paper.Scale(), std::min((paper.viewport()->height() - 10.0) / paper.PageSize().height(),
                                               (paper.viewport()->width() - 10.0) / paper.PageSize().width()));
      const double refit = paper.Scale();
      // One step up and one down must return the fitted scale itself, not a fixed scale near it.
      paper.ZoomIn();
      paper.ZoomOut();
      EXPECT_DOUBLE_EQ(paper.Scale(), refit);
    }
}

TEST(PrintPreview, ThinTraceLinesStayWholeAtTheFitScale) {
  // A slanting trace 2 image pixels (0.2 mm) wide across the page.
  const auto render = [](QImage& image, int) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(100, 1000, 2000, 1300);
  };
  CPrintView view(false, true, 0, 0, render);
  view.setWindowState(Qt::WindowNoState);
  view.resize(1024, 768);
  view.show();
  QCoreApplication::processEvents();
  CPaperView& paper = *view.PaperView();
  const QImage shot = paper.viewport()->grab().toImage();
  const double scale = paper.Scale();
  // The page is centred across the view. At scale 0.25 it is 525 pixels wide, so in a view of 1000
  // it starts at 237.
  const int left = (shot.width() - static_cast<int>(2100 * scale + 0.5)) / 2;
  int gaps = 0;
  // Stays 50 image pixels inside both ends of the line, where it surely has its full width.
  for (int imageX = 150; imageX < 1950; imageX += 4) {
    const int x = left + static_cast<int>(imageX * scale);
    // Height of the line at imageX, moved to the screen: 1050 gives 1150 in the image, and at
    // scale 0.25 row 5 + 287 = 292.
    const int y = 5 + static_cast<int>((1000 + (imageX - 100) * 300.0 / 1900) * scale);
    int darkest = 255;
    // Looks three rows up and down, as rounding and the slant can shift the line slightly.
    for (int dy = -3; dy <= 3; ++dy) darkest = std::min(darkest, qGray(shot.pixel(x, y + dy)));
    // At scale 0.25 the line is half a pixel wide. Averaged, it leaves a grey near 128 in one row,
    // or near 191 if split over two, both below 200; a dropped line leaves white.
    gaps += darkest > 200;
  }
  EXPECT_EQ(gaps, 0) << "places where the reduced trace vanished";
}

TEST(ReportMenus, CommandsMapToTheirFormats) {
  // The command numbers do not follow the formats: 32794 is format 9 while the higher 32803 is
  // format 2. A format cannot be had by subtracting a base.
  EXPECT_EQ(PrintMenuFormat(32789), 0);
  EXPECT_EQ(PrintMenuFormat(32803), 2);
  EXPECT_EQ(PrintMenuFormat(32794), 9);
  // A command outside the menu asked about gives -1, which is distinct from format 0.
  EXPECT_EQ(PrintMenuFormat(32776), -1);
  EXPECT_EQ(PdfMenuFormat(32825), 5);
  EXPECT_EQ(JpegMenuFormat(32835), 0);
  EXPECT_EQ(JpegMenuFormat(32830), 5);
  EXPECT_EQ(JpegMenuFormat(32820), -1);
}
