// A recording stopped before its first whole second was stored (F2 while the
// notice still says it is connecting): whatever the automatic save, print and
// export settings, nothing is saved, printed or exported, the user is told
// that nothing was recorded, and F7 and F6 find no record afterwards. An
// amplifier that falls silent during the warm-up is named as well.
#include "tests/system/ModalAnswers.h"
#include "tests/system/RoadSupport.h"

#include "app/review/StringTable.h"
#include "app/settings/Settings.h"
#include "app/window/MsgDlg.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"
#include "tests/save/RecordTableSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct StopSettings {
  const char* name;
  int autoSave, autoPrint, autoExport;
};

// "Auto Save" 0 saves at the stop (the default); "Auto Print" 0 prints;
// "Auto Export" 0 writes a PDF, 1 a JPEG.
const StopSettings kStopSettings[] = {
    {"SavedAtTheStop", 0, 1, 2},
    {"SavedPrintedAndPdfAtTheStop", 0, 0, 0},
    {"SavedAndJpegAtTheStop", 0, 1, 1},
};
TESTKIT_PRINT_CASES_BY_NAME(StopSettings)

class EmptyRecordingRoad : public WindowRoadTest, public ::testing::WithParamInterface<StopSettings> {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetAutoSaveSetting(GetParam().autoSave);
    SetAutoPrintSetting(GetParam().autoPrint);
    SetAutoExportSetting(GetParam().autoExport);
    // Real time: the filters' warm-up lasts long enough to stop inside it.
    OpenWindow({"--type", "82", "--speed", "1"});
    pdfs = root / "pdf";
    jpegs = root / "jpeg";
    for (const fs::path& folder : {pdfs, jpegs}) fs::create_directories(folder);
    SetPdfPathSetting(QString::fromStdString(pdfs.string()));
    SetJpegPathSetting(QString::fromStdString(jpegs.string()));
  }

  fs::path pdfs, jpegs;
};

TEST_P(EmptyRecordingRoad, StopDuringTheWarmUpStoresNothingAndSaysSo) {
  ModalAnswers answers([](CSaveDocDlg&) {});
  ASSERT_TRUE(StartRecording(window));
  ASSERT_TRUE(ProcessEventsUntil([this] {
    return window.sample.IsIdle() ||
           (window.noticeWindow->isVisible() && window.noticeWindow->Text() == LoadString(61591));
  }));
  ASSERT_FALSE(window.sample.IsIdle());
  ASSERT_EQ(window.sample.SecondsRecorded(), 0) << "still warming up";
  PressKey(window, Qt::Key_F2);
  ASSERT_TRUE(window.sample.IsIdle());

  EXPECT_EQ(messages, QStringList{kNothingRecordedMessage}) << messages.join('\n').toStdString();
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(FilesUnder(records).empty());
  EXPECT_TRUE(FilesUnder(pdfs).empty());
  EXPECT_TRUE(FilesUnder(jpegs).empty());
  EXPECT_EQ(answers.Shown(), 0) << "no patient asked for a record that is not there";
  EXPECT_TRUE(answers.BoxTexts().isEmpty()) << "nothing went to a printer: " << answers.BoxTexts().join('\n').toStdString();
  EXPECT_EQ(window.recordPresent, 0);

  // Neither F7 nor F6 finds a record to save or print.
  messages.clear();
  PressKey(window, Qt::Key_F7);
  PressKey(window, Qt::Key_F6);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(FilesUnder(records).empty());
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(answers.BoxTexts().isEmpty()) << answers.BoxTexts().join('\n').toStdString();

  // Nothing to ask about at the end either.
  PressKey(window, Qt::Key_F12);
  EXPECT_FALSE(window.isVisible());
}

class SilentDuringTheWarmUp : public WindowRoadTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetAutoSaveSetting(0);
    // Silent after a fifth of a second: before the filters have settled.
    OpenWindow({"--type", "82", "--speed", "1", "--silent-after", "50"});
  }
};

TEST_F(SilentDuringTheWarmUp, TheUserLearnsWhyAndThatNothingWasRecorded) {
  ASSERT_TRUE(StartRecording(window));
  ASSERT_TRUE(ProcessEventsUntil([this] { return window.sample.IsIdle(); }));
  EXPECT_EQ(messages, (QStringList{QStringLiteral("アンプからの応答がありません。記録を停止しました。"),
                                   kNothingRecordedMessage}))
      << messages.join('\n').toStdString();
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(FilesUnder(records).empty());
  EXPECT_EQ(window.recordPresent, 0);
}

INSTANTIATE_TEST_SUITE_P(AutomaticSettings, EmptyRecordingRoad, ::testing::ValuesIn(kStopSettings),
                         testkit::CaseNames());

}  // namespace
