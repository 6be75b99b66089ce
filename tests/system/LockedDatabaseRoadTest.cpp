// Saving while another program holds the record database locked (another
// workstation in a long write): the row waits for the lock on a worker, the
// window keeps painting with its saving notice, and when the lock outlasts the
// wait the message names it; the record stays unsaved in its stored file and
// the next F7 adds its row there.
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "app/window/MsgDlg.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/save/RecordTableSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Counts the window's paints while its saving notice shows.
class PaintsWhileSaving : public QObject {
 public:
  explicit PaintsWhileSaving(const CTavrinDlg& window) : window_(window) {}
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && window_.noticeWindow != nullptr && window_.noticeWindow->isVisible() &&
        window_.noticeWindow->Text() == kSavingNotice)
      ++paints;
    return QObject::eventFilter(watched, event);
  }

 private:
  const CTavrinDlg& window_;
};

class LockedDatabaseRoad : public WindowRoadTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    OpenWindow({"--type", "82", "--speed", "4"});
  }
};

TEST_F(LockedDatabaseRoad, TheWindowPaintsWhileTheSaveWaitsAndTheMessageNamesTheLock) {
  ASSERT_TRUE(RecordUntilReview(window));
  window.patientEntered = 1;
  PaintsWhileSaving counter(window);
  window.installEventFilter(&counter);
  QTimer repaint;
  // The close box pressed while the row waits: the save finishes first.
  bool closePressed = false;
  QObject::connect(&repaint, &QTimer::timeout, &window, [&] {
    window.update();
    if (!closePressed && counter.paints > 0) {
      closePressed = true;
      window.close();
    }
  });
  repaint.start(50);
  AnswerQuestion question(QStringLiteral("キャンセル"));
  {
    HeldDatabaseLock lock;
    ASSERT_TRUE(lock.Held());
    PressKey(window, Qt::Key_F7);
  }
  repaint.stop();
  window.removeEventFilter(&counter);

  EXPECT_GT(counter.paints, 0) << "the window painted with its notice while the row waited for the lock";
  EXPECT_TRUE(closePressed);
  EXPECT_FALSE(question.Asked()) << "no quit question over a save under way";
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.noticeWindow->isVisible()) << "the notice goes with the wait";
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("他のプログラムが使用中"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("もう一度保存（F7）"))) << messages[0].toStdString();
  EXPECT_EQ(window.recordSaved, 0);
  EXPECT_EQ(Rows(), 0);
  // No name can be known free while the rows are out of reach: nothing is stored yet.
  EXPECT_TRUE(FilesUnder(records).empty());

  // The other program is done: F7 stores the record and its row.
  PressKey(window, Qt::Key_F7);
  EXPECT_EQ(window.recordSaved, 1);
  EXPECT_EQ(Rows(), 1);
  const std::vector<fs::path> stored = FilesUnder(records);
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT ecg_file_path FROM ecg_file")).toString().toStdString(),
            stored[0].string());
}

}  // namespace
