// F8 on the main window over real recordings from the simulator and the real
// database: OK rewrites a stored record's row and file, Cancel and a
// never-saved record change nothing, an old-version record is analysed first,
// and a new recording after a save never rewrites the saved record.
#include "app/reanalysis/ReAnlyDlg.h"

#include "app/database/ECGFileRS.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "app/print/PrintView.h"
#include "app/print/ReportRenderer.h"
#include "app/settings/PrintSettings.h"
#include "tests/print/DrawnTexts.h"
#include "tests/window/SimulatorRecording.h"
#include "tests/window/RecordFileFixtures.h"

#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tavrin::database::CECGFileRS;

struct StoredRow {
  bool found = false;
  QString path, result, classify;
  int hr = 0;
  int analysed = -1;
};

StoredRow ReadRow(int32_t id) {
  StoredRow row;
  CECGFileRS rs;
  rs.SetFilter(QStringLiteral("ecg_file_id = ?"), {id});
  if (!rs.Open() || rs.IsEOF()) return row;
  row.found = true;
  row.path = rs.m_ecg_file_path.Value();
  row.result = rs.m_ecg_result.Value();
  row.classify = rs.m_ecg_classify.Value();
  row.hr = rs.m_ecg_hr;
  row.analysed = rs.m_ecg_para_valid;
  return row;
}

int RowCount() {
  CECGFileRS rs;
  return rs.Open() ? rs.GetRecordCount() : -1;
}

std::array<int32_t, 5> MarksAt194(const std::string& bytes) {
  std::array<int32_t, 5> marks{};
  if (bytes.size() >= 214) std::memcpy(marks.data(), bytes.data() + 194, sizeof marks);
  return marks;
}

class ReanalysisRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetEnableClassifySetting(1);
    SetEnableMinnesotaSetting(1);
    SetPrintPreviewSetting(0);
    SetPrintFormatSetting(9);
    // The database lives as long as the test program: each test counts from
    // what it found, and keeps its files in a folder of its own.
    records = TempProfile::Current().Root() /
              (std::string("records-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(records);
    SetDataPathSetting(QString::fromStdString(records.string()));
    SetLeadSet(0, true);
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
    window.showMessage = [this](const QString& text) { messages << text; };
    rowsBefore = RowCount();
  }
  void TearDown() override { app.SetMainWindow(nullptr); }

  // A recording saved as patient name; false when it did not get stored.
  bool RecordAndSave(const QString& name) {
    if (!RecordToReview(window)) return false;
    window.record.m_patientName = name;
    window.patientEntered = 1;
    window.OnSaveRecord();
    return window.record.m_fileId != -1;
  }

  // F8 with a dialog that sets the text and presses OK (or Cancel).
  void ReanalyseWith(const QString& text, bool ok, int classification = -1) {
    window.runReanalysisDialog = [=](CReAnlyDlg& dialog) {
      dialog.Diagnosis()->setPlainText(text);
      if (classification >= 0) dialog.Classification()->setCurrentIndex(classification);
      if (ok) dialog.accept();
      else dialog.reject();
      return dialog.result();
    };
    PressKey(window, Qt::Key_F8);
  }

  std::filesystem::path Temp() const { return tavrin::paths::TemporaryRecordFile(); }

  std::filesystem::path records;
  int rowsBefore = 0;
  Simulator simulator{{"--type", "82", "--rate", "70", "--speed", "4"}};
  CTavrinDlg window;
};

TEST_F(ReanalysisRoad, OkRewritesTheStoredRowAndFileCancelChangesNothing) {
  ASSERT_TRUE(RecordAndSave(QStringLiteral("A")));
  const int32_t id = window.record.m_fileId;
  const StoredRow saved = ReadRow(id);
  ASSERT_TRUE(saved.found);
  const std::filesystem::path stored = saved.path.toStdString();
  const std::string savedBytes = FileText(stored);

  ReanalyseWith(QStringLiteral("changed"), false);
  EXPECT_EQ(ReadRow(id).result, saved.result);
  EXPECT_EQ(FileText(stored), savedBytes);
  EXPECT_EQ(window.panelHidden, 0);

  window.record.m_marks = WaveMarks{{41, 72, 103, 154, 305}};
  ReanalyseWith(QStringLiteral("洞調律\n正常範囲"), true, 0);
  const StoredRow rewritten = ReadRow(id);
  EXPECT_EQ(rewritten.result, QStringLiteral("洞調律 正常範囲"));
  EXPECT_EQ(rewritten.classify, QStringLiteral("正常心電図(9110)"));
  EXPECT_EQ(rewritten.path, saved.path) << "the row keeps its file";
  EXPECT_EQ(RowCount(), rowsBefore + 1);
  const std::string bytes = FileText(stored);
  EXPECT_EQ(bytes, FileText(Temp())) << "the stored file is the temporary file with its marks";
  EXPECT_EQ(MarksAt194(bytes), (std::array<int32_t, 5>{41, 72, 103, 154, 305}));
  EXPECT_EQ(bytes.size(), savedBytes.size());
  EXPECT_EQ(bytes.substr(2000), savedBytes.substr(2000)) << "the frames are untouched";
}

TEST_F(ReanalysisRoad, NewRecordingAfterASaveNeverRewritesTheSavedRecord) {
  ASSERT_TRUE(RecordAndSave(QStringLiteral("A")));
  const int32_t id = window.record.m_fileId;
  const StoredRow saved = ReadRow(id);
  const std::string savedBytes = FileText(saved.path.toStdString());

  // F1 from review, without the patient dialog, then F2 (the automatic stop).
  ASSERT_TRUE(RecordToReview(window));
  EXPECT_EQ(window.record.m_fileId, -1);
  ReanalyseWith(QStringLiteral("B's statement"), true);

  const StoredRow after = ReadRow(id);
  EXPECT_EQ(after.result, saved.result);
  EXPECT_EQ(after.classify, saved.classify);
  EXPECT_EQ(FileText(saved.path.toStdString()), savedBytes);
  EXPECT_EQ(RowCount(), rowsBefore + 1);
  EXPECT_EQ(window.record.m_statements, QStringLiteral("B's statement")) << "kept in memory until saved";
}

TEST_F(ReanalysisRoad, NeverSavedRecordKeepsTheChangeOnlyInMemory) {
  ASSERT_TRUE(RecordToReview(window));
  const std::string temp = FileText(Temp());
  ReanalyseWith(QStringLiteral("only here"), true);
  EXPECT_EQ(RowCount(), rowsBefore);
  EXPECT_TRUE(std::filesystem::is_empty(records));
  EXPECT_EQ(FileText(Temp()), temp);
  EXPECT_EQ(window.record.m_statements, QStringLiteral("only here"));
}

TEST_F(ReanalysisRoad, OldVersionRecordIsAnalysedBeforeTheDialog) {
  const std::vector<int16_t> frames = SyntheticFrames(12, {60.0});
  RecordFileContents contents;
  contents.header.version = kRecordVersion40;
  contents.header.sampleRate = 500;
  contents.header.seconds = 12;
  contents.header.leadSet = AllLeadsShown();
  ASSERT_EQ(WriteRecordFile(Temp(), contents, frames), RecordFileError::None);
  window.record.Reset();
  window.LoadTempRecord();
  ASSERT_NE(window.reviewSeconds, 0);
  ASSERT_EQ(window.record.m_analysed, 0);

  int shownHr = -1;
  window.runReanalysisDialog = [&](CReAnlyDlg& dialog) {
    shownHr = dialog.m_hr;
    dialog.reject();
    return dialog.result();
  };
  PressKey(window, Qt::Key_F8);
  EXPECT_EQ(window.record.m_analysed, 1);
  EXPECT_NEAR(shownHr, 60, 3);
}

TEST_F(ReanalysisRoad, UnanalysedRecordIsStoredWithoutClassificationAndPrintsBlankValues) {
  SetRecordModeSetting(1);
  SetPrintPreviewSetting(1);
  SetPrintFormatSetting(0);
  ASSERT_TRUE(StartFromSimulator(window));
  ProcessEventsUntil([this] { return window.sample.SecondsRecorded() >= 4; });
  PressKey(window, Qt::Key_F2);
  ASSERT_TRUE(window.sample.IsIdle());
  ASSERT_EQ(window.record.m_analysed, 0) << "stopped before ten seconds";

  int shownIndex = 0;
  window.runReanalysisDialog = [&](CReAnlyDlg& dialog) {
    shownIndex = dialog.Classification()->currentIndex();
    dialog.accept();
    return dialog.result();
  };
  PressKey(window, Qt::Key_F8);
  EXPECT_EQ(shownIndex, -1) << "no classification is selected for an unanalysed record";
  EXPECT_TRUE(window.record.m_classification.isEmpty());

  window.patientEntered = 1;
  PressKey(window, Qt::Key_F7);
  ASSERT_NE(window.record.m_fileId, -1);
  const StoredRow row = ReadRow(window.record.m_fileId);
  ASSERT_TRUE(row.found);
  EXPECT_EQ(row.analysed, 0);
  EXPECT_EQ(row.hr, 0);
  EXPECT_TRUE(row.classify.isEmpty()) << row.classify.toStdString();

  // F6 with the preview: the page the preview shows is drawn by the window's renderer.
  {
    AnswerModal<CPrintView> close([](CPrintView& view) { view.reject(); });
    PressKey(window, Qt::Key_F6);
    EXPECT_TRUE(close.Answered());
  }
  DrawnTexts page;
  {
    QPainter painter(&page);
    window.RenderReportPage(painter, ReportPageInfo{true, ImagePageGeometry(kPaperA4).drawingRect}, 0, false);
  }
  EXPECT_TRUE(page.Contains(QStringLiteral(" bpm "))) << page.All().toStdString();
  const QRegularExpression valueWithUnit(QStringLiteral("^-?\\d+(/-?\\d+)? (bpm|deg\\.|ms)"));
  for (const QString& text : page.Texts()) EXPECT_FALSE(valueWithUnit.match(text).hasMatch()) << text.toStdString();
}

TEST_F(ReanalysisRoad, NothingDuringARecordingOrWithoutARecord) {
  int runs = 0;
  window.runReanalysisDialog = [&](CReAnlyDlg& dialog) {
    ++runs;
    return dialog.result();
  };
  PressKey(window, Qt::Key_F8);
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(StartFromSimulator(window));
  PressKey(window, Qt::Key_F8);
  EXPECT_EQ(runs, 0);
  PressKey(window, Qt::Key_F2);
  ProcessEventsUntil([&] { return window.sample.IsIdle(); });
}

}  // namespace
