// The handheld print-file manager against a folder standing for the handheld:
// fetch, list, print (to a PDF printer and as page images), delete.
#include "app/imports/PdaPrintDlg.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PatientSettings.h"
#include "app/settings/PrintSettings.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/print/LeadBoxes.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;

class PrintFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dataFolder = TempProfile::Current().Root() / ("printfiles-" + std::to_string(++serial));
    fs::create_directories(dataFolder);
    SetDataPathSetting(QString::fromStdString(dataFolder.string()));
    dialog = std::make_unique<CPdaPrintDlg>();
    dialog->notice = [this](const QString& text) { notices << text; };
    dialog->askYesNo = [this](const QString& text) {
      questions << text;
      return answerYes;
    };
    dialog->showMessage = [this](const QString& text) { messages << text; };
  }
  DeviceFileContent PrintFile(uint8_t format, const std::u16string& name) {
    DeviceFileContent content;
    content.printFormat = format;
    content.name = name;
    content.seconds = 10;
    return content;
  }

  static inline int serial = 0;
  fs::path dataFolder;
  std::unique_ptr<CPdaPrintDlg> dialog;
  QStringList notices, questions, messages;
  bool answerYes = true;
};

TEST_F(PrintFiles, ImportStoresTheMarkedFilesCountsEveryCopyAndLeavesTheHandheldAsItWas) {
  HandheldFolder handheld("handheld-print-import");
  const fs::path print2 = handheld.root() / "ecg_print2";
  DeviceFileContent unmarked = PrintFile(0, u"no mark");
  unmarked.mark = 'X';
  WriteBytesTo(print2 / "a.prtecg", DeviceFileBytes(PrintFile(5, u"青木")));
  WriteBytesTo(print2 / "b.prtecg", DeviceFileBytes(unmarked));
  std::vector<uint8_t> withTail = DeviceFileBytes(PrintFile(8, u"千葉"));
  const size_t wholeSize = withTail.size();
  withTail.insert(withTail.end(), {1, 2, 3, 4});
  WriteBytesTo(print2 / "c.prtecg", withTail);

  dialog->OnImportFromHandheld();
  EXPECT_EQ(dialog->RowCount(), 2);
  std::set<QString> names;
  for (int row = 0; row < dialog->RowCount(); ++row) names.insert(dialog->RowText(row, 1));
  EXPECT_EQ(names, (std::set<QString>{QStringLiteral("青木"), QStringLiteral("千葉")}));
  EXPECT_EQ(dialog->RowText(0, 0), QStringLiteral("2024/05/15 10:20:30"));
  EXPECT_TRUE(fs::exists(dataFolder / "a.prtecg"));
  EXPECT_FALSE(fs::exists(dataFolder / "b.prtecg"));
  EXPECT_EQ(fs::file_size(dataFolder / "c.prtecg"), wholeSize) << "bytes after the samples are not copied";
  QStringList counters;
  for (const QString& text : notices)
    if (text.contains(QStringLiteral("心電図ファイルを伝送中"))) counters << text.left(1);
  EXPECT_EQ(counters, (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(notices.back().isEmpty()) << "the notice is closed";
  EXPECT_EQ(messages.size(), 1) << "the file that could not be stored is named";
  EXPECT_TRUE(messages.value(0).contains(QStringLiteral("b.prtecg")));
  for (const char* name : {"a.prtecg", "b.prtecg", "c.prtecg"}) EXPECT_TRUE(fs::exists(print2 / name)) << name;
}

TEST_F(PrintFiles, WithoutAHandheldTheConnectMessageIsShownAndNothingChanges) {
  unsetenv("TAVRIN_HANDHELD_DIR");
  dialog->OnImportFromHandheld();
  dialog->OnDeleteOnHandheld();
  EXPECT_EQ(messages, (QStringList{LoadString(61476), LoadString(61476)}));
  EXPECT_EQ(dialog->RowCount(), 0);
}

TEST_F(PrintFiles, ConnectMessageSaysHowToAttachTheHandheldHere) {
  unsetenv("TAVRIN_HANDHELD_DIR");
  dialog->OnImportFromHandheld();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("TAVRIN_HANDHELD_DIR"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("マウント"))) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains(QStringLiteral("ActiveSync"))) << messages[0].toStdString();
}

TEST_F(PrintFiles, FreeFieldColumnsAreHeadedInJapaneseUntilTheFacilityNamesThem) {
  SetOptionSettings(QString(), QString());
  CPdaPrintDlg unnamed;
  EXPECT_EQ(unnamed.List()->headerItem()->text(7), QStringLiteral("ユーザー定義項1"));
  EXPECT_EQ(unnamed.List()->headerItem()->text(8), QStringLiteral("ユーザー定義項2"));
  SetOptionSettings(QStringLiteral("身長"), QStringLiteral("体重"));
  CPdaPrintDlg named;
  EXPECT_EQ(named.List()->headerItem()->text(7), QStringLiteral("身長"));
  EXPECT_EQ(named.List()->headerItem()->text(8), QStringLiteral("体重"));
  SetOptionSettings(QString(), QString());
}

TEST_F(PrintFiles, ListingShowsEveryPrintFileOfTheFolderMarkedOrNot) {
  DeviceFileContent unmarked = PrintFile(0, u"unmarked");
  unmarked.mark = 0;
  WriteBytesTo(dataFolder / "x.prtecg", DeviceFileBytes(PrintFile(0, u"marked")));
  WriteBytesTo(dataFolder / "y.PRTECG", DeviceFileBytes(unmarked));
  WriteBytesTo(dataFolder / "z.tavrin", DeviceFileBytes(PrintFile(0, u"record")));
  fs::create_directories(dataFolder / "folder.prtecg");
  dialog->OnListAll();
  std::set<QString> names;
  for (int row = 0; row < dialog->RowCount(); ++row) names.insert(dialog->RowText(row, 1));
  EXPECT_EQ(names, (std::set<QString>{QStringLiteral("marked"), QStringLiteral("unmarked")}));
}

TEST_F(PrintFiles, DeletingCheckedFilesAsksFirstAndRemovesFilesAndRows) {
  WriteBytesTo(dataFolder / "1.prtecg", DeviceFileBytes(PrintFile(0, u"one")));
  WriteBytesTo(dataFolder / "2.prtecg", DeviceFileBytes(PrintFile(0, u"two")));
  dialog->OnListAll();
  ASSERT_EQ(dialog->RowCount(), 2);
  dialog->OnDeleteChecked();
  EXPECT_TRUE(questions.isEmpty()) << "nothing checked, nothing asked";
  dialog->SetRowChecked(0, true);
  const fs::path first = dialog->RowPath(0).toStdString();
  answerYes = false;
  dialog->OnDeleteChecked();
  EXPECT_EQ(questions, QStringList{LoadString(61483)});
  EXPECT_TRUE(fs::exists(first));
  answerYes = true;
  dialog->OnDeleteChecked();
  EXPECT_FALSE(fs::exists(first));
  ASSERT_EQ(dialog->RowCount(), 1);
  EXPECT_NE(dialog->RowPath(0).toStdString(), first.string());
}

TEST_F(PrintFiles, PrintingCheckedFilesGivesOnePagePerFileOrSaysThereIsNoPrinter) {
  WriteBytesTo(dataFolder / "p1.prtecg", DeviceFileBytes(PrintFile(0, u"one")));
  WriteBytesTo(dataFolder / "p2.prtecg", DeviceFileBytes(PrintFile(8, u"two")));
  WriteBytesTo(dataFolder / "p3.prtecg", DeviceFileBytes(PrintFile(5, u"three")));
  dialog->OnListAll();
  for (int row = 0; row < dialog->RowCount(); ++row) dialog->SetRowChecked(row, dialog->RowText(row, 1) != "three");
  dialog->defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
  dialog->OnPrintChecked();
  EXPECT_EQ(questions, QStringList{LoadString(61484)});
  EXPECT_EQ(messages, QStringList{LoadString(61457)});

  const fs::path pdf = dataFolder / "printed.pdf";
  dialog->defaultPrinter = [pdf] {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    return printer;
  };
  dialog->OnPrintChecked();
  ASSERT_TRUE(fs::exists(pdf));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
}

// A page image of one print format; the number of dark pixels in it.
int DarkPixels(CECGInfo& record, int format, QImage* out = nullptr) {
  QImage image(2100, 2970, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPrintFilePage(painter, PageRect{0, 0, 2100, 2970}, record, format);
  painter.end();
  int dark = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  if (out) *out = image;
  return dark;
}

TEST_F(PrintFiles, EachFormatByteDrawsItsLayoutAndHiddenLeadsHaveNoSamples) {
  DeviceFileContent content = PrintFile(0, u"layout");
  content.shown[7] = false;
  WriteBytesTo(dataFolder / "layout.prtecg", DeviceFileBytes(content));
  CECGInfo record;
  int format = -1;
  ASSERT_TRUE(LoadPrintRecord(dataFolder / "layout.prtecg", record, format));
  EXPECT_EQ(format, 0);
  EXPECT_EQ(record.m_patientName, QStringLiteral("layout"));
  ASSERT_EQ(record.m_windows.size(), 12u);
  EXPECT_TRUE(record.m_windows[7].empty());
  EXPECT_EQ(record.m_windows[6].size(), 5000u);
  EXPECT_EQ(record.m_leadNames[7], QStringLiteral("V2"));

  SetPrintColorReportSetting(0);
  SetPrintGridSetting(0);
  SetPrintVoltageValueSetting(0);
  SetPrintLeadSetting(9);
  SetPrint3LeadsSettings(2, 4, 11);
  std::vector<QImage> pages(13);
  for (int f = 0; f <= 12; ++f) {
    const int dark = DarkPixels(record, f, &pages[f]);
    if (f <= 9) EXPECT_GT(dark, 1000) << "format " << f << " draws a page";
    else EXPECT_EQ(dark, 0) << "format " << f << " leaves the page empty";
  }
  for (int a = 0; a <= 9; ++a)
    for (int b = a + 1; b <= 9; ++b) EXPECT_NE(pages[a], pages[b]) << "formats " << a << " and " << b;

  // Each lead lies where its format's layout puts it: 6 and 7 strip "Print
  // Lead", 8 the three "Print 3 Leads for" leads, 9 always lead II.
  const PageRect page{0, 0, 2100, 2970};
  const auto render = [&](int f) {
    return [&, f](const CECGInfo& drawn) {
      CECGInfo copy = drawn;
      QImage image;
      DarkPixels(copy, f, &image);
      return image;
    };
  };
  for (int f = 0; f <= 9; ++f) {
    LayoutLeads leads;
    for (int lead = 0; lead < kLeadCount; ++lead) leads.shown[lead] = lead != 7;
    leads.rhythm = f == 9 ? 1 : 9;
    leads.three = {2, 4, 11};
    const std::vector<LeadBox> boxes = LayoutLeadBoxes(f, page, leads);
    for (const LeadBox& box : boxes) {
      const double ink = InkShare(pages[f], box);
      if (leads.shown[box.lead]) EXPECT_GE(ink, 0.9) << "format " << f << ": lead " << box.lead << " has no trace";
      else EXPECT_LE(ink, 0.1) << "format " << f << ": hidden lead " << box.lead << " has a trace";
    }
    ExpectBoxesFollowTheirLeads(render(f), record, boxes, false, "format " + std::to_string(f));
  }
}

TEST_F(PrintFiles, DeletingOnTheHandheldRemovesItsPrintFilesAndNothingOnThePc) {
  HandheldFolder handheld("handheld-print-delete");
  dialog->OnDeleteOnHandheld();
  EXPECT_EQ(notices.size(), 2) << "with no print files the notice is shown and closed";
  WriteBytesTo(handheld.root() / "ecg_print2" / "a.prtecg", DeviceFileBytes(PrintFile(0, u"a")));
  WriteBytesTo(handheld.root() / "ecg_print2" / "b.prtecg", DeviceFileBytes(PrintFile(0, u"b")));
  WriteBytesTo(handheld.root() / "ecg_data2" / "r.tavrin", DeviceFileBytes(PrintFile(0, u"r")));
  WriteBytesTo(dataFolder / "a.prtecg", DeviceFileBytes(PrintFile(0, u"a")));
  EXPECT_TRUE(questions.isEmpty());
  dialog->OnDeleteOnHandheld();
  EXPECT_TRUE(questions.isEmpty()) << "deleting on the handheld asks nothing";
  EXPECT_TRUE(fs::is_empty(handheld.root() / "ecg_print2"));
  EXPECT_TRUE(fs::exists(handheld.root() / "ecg_data2" / "r.tavrin"));
  EXPECT_TRUE(fs::exists(dataFolder / "a.prtecg"));
}

// Names the handheld's storage may hold that are no plain file name: each
// file is left on the handheld and named in the message as every import
// names a file (control characters as \xNN), and the plain one still goes.
TEST_F(PrintFiles, DeletingOnTheHandheldLeavesAndNamesEveryFileWhoseNameIsNotPlain) {
  struct Left {
    std::string name;
    const char* shown;
  };
  const std::vector<Left> left = {
      {"line\nfeed.prtecg", "line\\x0Afeed.prtecg"},
      {"escape\x1b.prtecg", "escape\\x1B.prtecg"},
      {"delete\x7f.prtecg", "delete\\x7F.prtecg"},
      {"folder\\b.prtecg", "folder\\b.prtecg"},
  };
  HandheldFolder handheld("handheld-print-delete-names");
  const fs::path print2 = handheld.root() / "ecg_print2";
  for (const Left& file : left) WriteBytesTo(print2 / file.name, DeviceFileBytes(PrintFile(0, u"left")));
  WriteBytesTo(print2 / "plain.prtecg", DeviceFileBytes(PrintFile(0, u"plain")));

  dialog->OnDeleteOnHandheld();
  EXPECT_FALSE(fs::exists(print2 / "plain.prtecg"));
  for (const Left& file : left) EXPECT_TRUE(fs::exists(print2 / file.name)) << file.shown;
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("次のPDA印刷ファイルは削除しませんでした：\n"))) << messages[0].toStdString();
  QStringList lines = messages[0].split(QLatin1Char('\n')).mid(1);
  lines.sort();
  QStringList expected;
  for (const Left& file : left)
    expected << QString::fromUtf8(file.shown) + QStringLiteral("：ファイル名として使えない名前です。PDAに残します。");
  expected.sort();
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(notices.back().isEmpty()) << "the notice is closed";
}

}  // namespace
