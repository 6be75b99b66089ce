// Ending the program with an analysed recording that was not saved: F12 and
// the close box ask "保存しますか?" first. はい stores it as F7 does and ends,
// いいえ ends without it, キャンセル returns to the review; the close box
// during a recording stops it first and asks the same. A saved or unanalysed
// record ends without a question.
#include "tests/system/ModalAnswers.h"
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "platform/paths/Paths.h"
#include "tests/save/RecordTableSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Answers the question with the button of that text, once, and keeps its text.
class AnswerQuestion {
 public:
  explicit AnswerQuestion(const QString& button)
      : answer_([this, button](QMessageBox& box) {
          text_ = box.text();
          for (QAbstractButton* candidate : box.buttons())
            if (candidate->text() == button) candidate->click();
        }) {}
  bool Asked() const { return answer_.Answered(); }
  const QString& Text() const { return text_; }

 private:
  QString text_;
  AnswerModal<QMessageBox> answer_;
};

class QuitRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    // A folder of its own for each run of each test.
    records = TempProfile::Current().Root() / (std::string("quit-") +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                               "-" + std::to_string(++serial));
    fs::create_directories(records);
    SetDataPathSetting(QString::fromStdString(records.string()));
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
    window.showMessage = [this](const QString& text) { messages << text; };
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
  }
  void TearDown() override {
    app.SetMainWindow(nullptr);
    SetRecordModeSetting(0);
  }

  // An analysed recording under review, not saved.
  void ReviewUnsavedRecording() {
    ASSERT_TRUE(RecordUntilReview(window));
    ASSERT_EQ(window.record.m_analysed, 1);
    ASSERT_EQ(window.recordSaved, 0);
  }
  int Rows() const { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }

  static inline int serial = 0;
  fs::path records;
  Simulator simulator{{"--type", "82", "--rate", "70", "--speed", "4"}};
  CTavrinDlg window;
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

TEST_F(QuitRoad, UnanalysedRecordEndsWithoutAQuestion) {
  SetAutoRecordLengthSetting(6);
  ASSERT_TRUE(RecordUntilReview(window));
  ASSERT_EQ(window.record.m_analysed, 0);
  AnswerQuestion question(QStringLiteral("キャンセル"));
  PressKey(window, Qt::Key_F12);
  EXPECT_FALSE(question.Asked());
  EXPECT_FALSE(window.isVisible());
}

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
