// Ending the program with a recording that was not saved, analysed or not:
// F12 and the close box ask "保存しますか?" first. はい stores it as F7 does
// and ends, いいえ ends without it, キャンセル returns to the review; the close
// box during a recording stops it first and asks the same. When the save after
// はい does not happen (the patient dialog cancelled, the row refused) the
// window stays with the record. A saved or discarded record ends without a
// question.
#include "tests/system/ModalAnswers.h"
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"
#include "tests/save/RecordTableSupport.h"

#include <QLineEdit>

#include <optional>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class QuitRoad : public WindowRoadTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    OpenWindow({"--type", "82", "--rate", "70", "--speed", "4"});
  }
  void TearDown() override {
    WindowRoadTest::TearDown();
    SetRecordModeSetting(0);
  }

  // An analysed recording under review, not saved.
  void ReviewUnsavedRecording() {
    ASSERT_TRUE(RecordUntilReview(window));
    ASSERT_EQ(window.record.m_analysed, 1);
    ASSERT_EQ(window.recordSaved, 0);
  }
};

TEST_F(QuitRoad, F12AsksAndYesStoresTheRecordThenEnds) {
  ReviewUnsavedRecording();
  AnswerModal<CSaveDocDlg> patient([](CSaveDocDlg& dialog) {
    dialog.NameEdit()->setText(QStringLiteral("終了 前"));
    dialog.OnOK();
  });
  AnswerQuestion question(QStringLiteral("はい"));
  PressKey(window, Qt::Key_F12);
  ASSERT_TRUE(question.Asked());
  EXPECT_EQ(question.Text(), QStringLiteral("保存しますか?"));
  EXPECT_TRUE(patient.Answered()) << "the save asks for the patient as F7 does";
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT patient_name FROM ecg_file")).toString(), QStringLiteral("終了 前"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT ecg_para_valid FROM ecg_file")).toInt(), 1);
  EXPECT_EQ(FilesUnder(records).size(), 1U);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(QuitRoad, NoEndsWithoutTheRecordAndCancelReturnsToTheReview) {
  ReviewUnsavedRecording();
  {
    AnswerQuestion question(QStringLiteral("キャンセル"));
    PressKey(window, Qt::Key_F12);
    ASSERT_TRUE(question.Asked());
  }
  EXPECT_TRUE(window.isVisible()) << "back to the review";
  EXPECT_TRUE(fs::exists(tavrin::paths::TemporaryRecordFile()));
  EXPECT_EQ(window.recordSaved, 0);
  {
    AnswerQuestion question(QStringLiteral("いいえ"));
    PressKey(window, Qt::Key_F12);
    ASSERT_TRUE(question.Asked());
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(FilesUnder(records).empty());
}

TEST_F(QuitRoad, CloseBoxDuringARecordingStopsItThenAsks) {
  SetRecordModeSetting(1);  // only the user ends it
  ASSERT_TRUE(StartRecording(window));
  ASSERT_TRUE(ProcessEventsUntil([this] { return window.sample.SecondsRecorded() >= 11; }));
  {
    AnswerQuestion question(QStringLiteral("キャンセル"));
    window.close();
    ASSERT_TRUE(question.Asked());
  }
  EXPECT_TRUE(window.sample.IsIdle());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.record.m_analysed, 1) << "stopped, analysed and reviewed";
  EXPECT_EQ(window.panelHidden, 0);
  {
    AnswerQuestion question(QStringLiteral("いいえ"));
    window.close();
    ASSERT_TRUE(question.Asked());
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(QuitRoad, SavedRecordEndsWithoutAQuestion) {
  ReviewUnsavedRecording();
  window.patientEntered = 1;
  PressKey(window, Qt::Key_F7);
  ASSERT_EQ(window.recordSaved, 1);
  AnswerQuestion question(QStringLiteral("キャンセル"));
  PressKey(window, Qt::Key_F12);
  EXPECT_FALSE(question.Asked());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Rows(), 1);
}

TEST_F(QuitRoad, UnanalysedRecordIsAskedForAsF7WouldSaveIt) {
  SetAutoRecordLengthSetting(6);
  ASSERT_TRUE(RecordUntilReview(window));
  ASSERT_EQ(window.record.m_analysed, 0);
  {
    AnswerQuestion question(QStringLiteral("キャンセル"));
    PressKey(window, Qt::Key_F12);
    ASSERT_TRUE(question.Asked());
    EXPECT_EQ(question.Text(), QStringLiteral("保存しますか?"));
  }
  EXPECT_TRUE(window.isVisible()) << "back to the review";
  {
    AnswerQuestion question(QStringLiteral("いいえ"));
    PressKey(window, Qt::Key_F12);
    ASSERT_TRUE(question.Asked());
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Rows(), 0);
}

TEST_F(QuitRoad, CloseBoxDuringAnAutomaticLengthRecordingAsksAndYesKeepsWhatWasRecorded) {
  ASSERT_TRUE(StartRecording(window));  // ten seconds, ended by the program
  ASSERT_TRUE(ProcessEventsUntil([this] { return window.sample.SecondsRecorded() >= 7; }));
  AnswerModal<CSaveDocDlg> patient([](CSaveDocDlg& dialog) {
    dialog.NameEdit()->setText(QStringLiteral("七 秒"));
    dialog.OnOK();
  });
  AnswerQuestion question(QStringLiteral("はい"));
  window.close();
  ASSERT_TRUE(question.Asked()) << "the seconds recorded are offered for saving";
  EXPECT_TRUE(patient.Answered());
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT patient_name FROM ecg_file")).toString(), QStringLiteral("七 秒"));
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT ecg_para_valid FROM ecg_file")).toInt(), 0) << "stored unanalysed";
  const std::vector<fs::path> stored = FilesUnder(records);
  ASSERT_EQ(stored.size(), 1U);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(stored[0], contents), RecordFileError::None);
  EXPECT_GE(contents.header.seconds, 7U);
  EXPECT_LT(contents.header.seconds, 10U);
}

// How the save after はい comes to nothing, and how the user asked to quit.
enum class SaveFailure { PatientDialogCancelled, RowRefused };
enum class QuitRoute { F12, CloseBox };
struct FailedSaveCase {
  const char* name;
  SaveFailure failure;
  QuitRoute route;
};
TESTKIT_PRINT_CASES_BY_NAME(FailedSaveCase)

class QuitWithFailedSave : public QuitRoad, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(QuitWithFailedSave, YesKeepsTheWindowWithTheRecord) {
  ReviewUnsavedRecording();
  const bool cancel = GetParam().failure == SaveFailure::PatientDialogCancelled;
  AnswerModal<CSaveDocDlg> patient([cancel](CSaveDocDlg& dialog) {
    if (cancel) {
      dialog.reject();
      return;
    }
    dialog.NameEdit()->setText(QStringLiteral("拒否 行"));
    dialog.OnOK();
  });
  std::optional<RefusedRowInserts> refused;
  if (!cancel) {
    refused.emplace();
    ASSERT_TRUE(refused->Active());
  }
  AnswerQuestion question(QStringLiteral("はい"));
  if (GetParam().route == QuitRoute::F12)
    PressKey(window, Qt::Key_F12);
  else
    window.close();
  ASSERT_TRUE(question.Asked());
  EXPECT_TRUE(patient.Answered());

  EXPECT_TRUE(window.isVisible()) << "the quit waits for a record that was not stored";
  EXPECT_EQ(window.recordSaved, 0);
  EXPECT_EQ(window.recordPresent, 1);
  EXPECT_EQ(window.panelHidden, 0) << "still reviewed";
  EXPECT_TRUE(fs::exists(tavrin::paths::TemporaryRecordFile()));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(messages.size(), cancel ? 0 : 1) << messages.join('\n').toStdString();

  // Once the save can happen, はい stores the record and ends.
  refused.reset();
  AnswerModal<CSaveDocDlg> patientAgain([](CSaveDocDlg& dialog) {
    dialog.NameEdit()->setText(QStringLiteral("拒否 行"));
    dialog.OnOK();
  });
  AnswerQuestion again(QStringLiteral("はい"));
  PressKey(window, Qt::Key_F12);
  ASSERT_TRUE(again.Asked());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Rows(), 1);
}

const FailedSaveCase kFailedSaveCases[] = {
    {"F12PatientDialogCancelled", SaveFailure::PatientDialogCancelled, QuitRoute::F12},
    {"F12RowRefused", SaveFailure::RowRefused, QuitRoute::F12},
    {"CloseBoxPatientDialogCancelled", SaveFailure::PatientDialogCancelled, QuitRoute::CloseBox},
    {"CloseBoxRowRefused", SaveFailure::RowRefused, QuitRoute::CloseBox},
};
INSTANTIATE_TEST_SUITE_P(SaveComesToNothing, QuitWithFailedSave, ::testing::ValuesIn(kFailedSaveCases),
                         testkit::CaseNames());

TEST_F(QuitRoad, EscStillDiscardsWithoutAQuestion) {
  ReviewUnsavedRecording();
  AnswerQuestion question(QStringLiteral("キャンセル"));
  PressKey(window, Qt::Key_Escape);
  PressKey(window, Qt::Key_F12);
  EXPECT_FALSE(question.Asked());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
