// The record manager's hidden import and export commands, by their handlers:
// a record set out and back in, CSE files, and the handheld's records.
#include "app/imports/RecordSetTransfer.h"
#include "app/records/DocManageDlg.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/TransferTexts.h"
#include "app/review/StringTable.h"
#include "platform/paths/Paths.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/records/StoredLibrary.h"

#include <QLabel>
#include <QTreeWidget>

#include <stdlib.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs each test against the dialog's own handlers. SetUp replaces the dialog's message and notice
// boxes with lists and loads the record list; a test then sets the choose hooks it needs, calls a
// handler, and compares the list, the table, the files and the collected texts.
class ManagerImports : public ::testing::Test {
 protected:
  void SetUp() override {
    entries = Library();
    // The tests index entries directly, so a library of the wrong size stops here, before any test
    // body runs.
    ASSERT_EQ(entries.size(), size_t{kLibrarySize});
    ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
    dialog = std::make_unique<CDocManageDlg>(&record);
    // Tests compare the whole messages list, so one unexpected message fails them. Notices go to a
    // list of their own and leave those comparisons alone.
    dialog->showMessage = [this](const QString& text) { messages << text; };
    dialog->notice = [this](const QString& text) { notices << text; };
    dialog->OnSearch();
  }
  // Tests here move record files and add rows, so the shared library is reported as changed after
  // each one, even one that failed.
  void TearDown() override { LibraryChanged(); }
  // Finds the list row showing this entry's path, or -1. Callers assert the result first, because
  // topLevelItem(-1) is null.
  int RowIndexOf(const StoredEntry& entry) {
    for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
      if (dialog->List()->topLevelItem(i)->text(CDocManageDlg::kPathColumn).toStdString() == entry.file.string()) return i;
    return -1;
  }
  // Counts every stored record, whatever the list shows at the moment.
  int Rows() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }
  // Builds the expected label from the same string resource, so a change of its wording does not
  // break the tests.
  static QString CountText(int rows) { return LoadString(61494).replace(QStringLiteral("%d"), QString::number(rows)); }

  std::vector<StoredEntry> entries;
  CECGInfo record;
  std::unique_ptr<CDocManageDlg> dialog;
  QStringList messages, notices;
};

TEST_F(ManagerImports, ARecordSetLeavesTheListAndComesBackIntoIt) {
  // Gives each repetition within one process a new folder, so files from an earlier round cannot
  // satisfy the checks below.
  static int serial = 0;
  const fs::path folder = TempProfile::Current().Root() / ("manager-set-" + std::to_string(++serial));
  const int before = Rows();
  const int first = RowIndexOf(entries[0]), second = RowIndexOf(entries[1]);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  dialog->List()->topLevelItem(first)->setCheckState(0, Qt::Checked);
  dialog->List()->topLevelItem(second)->setCheckState(0, Qt::Checked);
  const int listed = dialog->List()->topLevelItemCount();
  // An empty optional stands for a cancelled folder choice.
  dialog->chooseFolder = [] { return std::optional<QString>(); };
  dialog->OnExportRecords();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), listed) << "no folder chosen: nothing happens";
  dialog->chooseFolder = [folder] { return std::optional<QString>(QString::fromStdString(folder.string())); };
  // The export moves records: both rows leave the list and the table, and the first record's file
  // is checked to be gone from its old place and present in the folder.
  dialog->OnExportRecords();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), listed - 2);
  EXPECT_EQ(dialog->ResultLabel()->text(), CountText(listed - 2)) << "the count follows the list";
  EXPECT_EQ(Rows(), before - 2);
  EXPECT_TRUE(fs::exists(folder / entries[0].file.filename()));
  EXPECT_FALSE(fs::exists(entries[0].file));
  EXPECT_TRUE(fs::exists(folder / kRecordSetIniName));

  // The folder hook is still set, so the import reads the set that was just exported.
  dialog->OnImportRecords();
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(dialog->List()->topLevelItemCount(), listed) << "the imported rows are listed";
  EXPECT_EQ(dialog->ResultLabel()->text(), CountText(listed));
  EXPECT_TRUE(fs::exists(entries[0].file)) << "back in the records folder";
}

TEST_F(ManagerImports, CseFilesAreImportedAndTheListRefreshed) {
  const fs::path file = TempProfile::Current().Root() / "manager-cse.dat";  // the same name each run: re-imported
  {
    const std::vector<int16_t> frames = RecordingFrames(1);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the import reads it. Each frame value takes two bytes.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 2));
  }
  const int before = Rows();
  dialog->chooseCseFiles = [file] { return QStringList{QString::fromStdString(file.string())}; };
  dialog->OnImportCseFiles();
  EXPECT_EQ(Rows(), before + 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  // The imported record is listed under its file name without the extension.
  bool listed = false;
  for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
    listed |= dialog->List()->topLevelItem(i)->text(CDocManageDlg::kNameColumn) == QStringLiteral("manager-cse");
  EXPECT_TRUE(listed);
}

TEST_F(ManagerImports, FailedImportsAndExportsAreToldInJapaneseWithTheFileNames) {
  const fs::path shortFile = TempProfile::Current().Root() / "manager-short.dat";
  // One hundred bytes are far too few for the ten seconds of data the import demands.
  std::ofstream(shortFile, std::ios::binary) << std::string(100, '\0');
  dialog->chooseCseFiles = [shortFile] { return QStringList{QString::fromStdString(shortFile.string())}; };
  dialog->OnImportCseFiles();
  EXPECT_EQ(messages, QStringList{QStringLiteral("次のCSEファイルは取り込めませんでした：\n"
                                                 "manager-short.dat：10秒分のデータがないか、ファイルを読めません。")});

  // The next comparison is exact too, so the import's message has to go first.
  messages.clear();
  const int checked = RowIndexOf(entries[0]);
  ASSERT_GE(checked, 0);
  dialog->List()->topLevelItem(checked)->setCheckState(0, Qt::Checked);
  const fs::path notAFolder = TempProfile::Current().Root() / "manager-not-a-folder";
  // A plain file stands where a parent folder would be needed, so creating "set" beneath it fails
  // whatever the user's permissions.
  std::ofstream(notAFolder, std::ios::binary) << "x";
  const QString folder = QString::fromStdString((notAFolder / "set").string());
  dialog->chooseFolder = [folder] { return std::optional<QString>(folder); };
  dialog->OnExportRecords();
  EXPECT_EQ(messages, QStringList{QStringLiteral("記録セットを書き出せませんでした。何も移動していません。\n") + folder});
  EXPECT_TRUE(fs::exists(entries[0].file));
}

TEST_F(ManagerImports, WithoutAHandheldTheConnectMessageIsShown) {
  // The environment belongs to the whole process, so a value set from outside is removed before
  // the handler looks for a handheld.
  unsetenv("TAVRIN_HANDHELD_DIR");
  const int listed = dialog->List()->topLevelItemCount();
  dialog->OnImportHandheldRecords();
  EXPECT_EQ(messages, QStringList{LoadString(61476)});
  EXPECT_EQ(dialog->List()->topLevelItemCount(), listed);
}

// The list ends up showing the imported records, the count says how many,
// and each record not imported is named with why.
TEST_F(ManagerImports, TheHandheldImportListsAndCountsItsRecordsAndNamesEachNotImportedWithWhy) {
  HandheldFolder handheld("manager-handheld");
  const fs::path data2 = handheld.root() / "ecg_data2";
  // Five files are offered: these three are complete and have unused names, one clashes with a
  // stored record, and one is only three bytes long.
  for (const char* name : {"h1.tavrin", "h2.tavrin", "h3.tavrin"}) WriteBytesTo(data2 / name, DeviceFileBytes({}));
  const std::string taken = entries[0].file.filename().string();  // a record of the records folder
  WriteBytesTo(data2 / taken, DeviceFileBytes({}));
  WriteBytesTo(data2 / "bad.tavrin", {1, 2, 3});
  const int rows = Rows();
  dialog->OnImportHandheldRecords();
  EXPECT_EQ(Rows(), rows + 3);
  // The list holds just the three imported records and not the library plus three, so the import
  // replaces what was listed.
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 3);
  EXPECT_EQ(dialog->ResultLabel()->text(), CountText(3));
  // Both failures share one message: a heading, then one line for each file.
  ASSERT_EQ(messages.size(), 1);
  QStringList lines = messages[0].split(QLatin1Char('\n'));
  EXPECT_EQ(lines.takeFirst(), QStringLiteral("次のPDAの記録は取り込めませんでした："));
  QStringList expected{QStringLiteral("bad.tavrin：完全な心電計の記録ファイルではありません。"),
                       QString::fromStdString(taken) + QStringLiteral("：同じ名前の心電図ファイルがすでにあります。")};
  // Both sides are sorted, so the order in which the folder's files are read does not matter.
  lines.sort();
  expected.sort();
  EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
}

}  // namespace

namespace {

TEST_F(ManagerImports, TransferCommandsSayWhyTheyCannotRunAndChangeNothing) {
  const int rows = Rows();
  // No tablet connection: no adb beside this test program.
  dialog->OnAndroidSync();
  // Guards the back() below, which needs at least one message.
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.back().startsWith(LoadString(61506))) << messages.back().toStdString();
  // No FTP download server configured (a new profile has none).
  messages.clear();
  dialog->OnFtpDownload();
  EXPECT_EQ(messages, QStringList{FormatString(kStringConnectFailed, {kFtpTargetName})});
  // No upload target enabled.
  messages.clear();
  // The hook keeps a pointer to this local, and the dialog outlives the test body, so TearDown
  // must not start a batch command.
  CProgressModual worker;
  dialog->batchWorker = [&worker] { return &worker; };
  SetValidModeSettings(false, false, kUploadTargetFtp);
  SetValidModeSettings(false, false, kUploadTargetCloud);
  dialog->OnSearch();  // the download emptied the list
  ASSERT_GT(dialog->List()->topLevelItemCount(), 0);
  // With a row checked, an empty selection cannot be what stops the upload.
  dialog->List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog->OnUploadRecords();
  EXPECT_EQ(messages, QStringList{LoadString(114)});
  EXPECT_EQ(Rows(), rows);
}

}  // namespace
