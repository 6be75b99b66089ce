// The record manager on the road: three recordings from the simulator saved,
// F11 finds them, opens the second into review and compares the first with
// the third; a new examination for a listed patient records afresh and never
// touches the listed record.
#include "tests/system/RoadSupport.h"

#include "app/records/CompareDlg.h"
#include "app/records/DocManageDlg.h"
#include "app/settings/Settings.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/system/ModalAnswers.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RecordManagerRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    // Each recording asks for its patient, is saved at its stop into the
    // default records folder and lasts the default ten seconds.
    SetFillPatientInformationFirstSetting(1);
    SetAutoSaveSetting(0);    // saved at the stop
    SetAutoPrintSetting(1);   // not printed
    SetAutoExportSetting(2);  // nor exported
    SetRecordModeSetting(0);
    SetAutoRecordLengthSetting(10);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
  }

  // The list row whose name column reads name; -1 when none does.
  static int RowNamed(CDocManageDlg& manager, const QString& name) {
    for (int i = 0; i < manager.List()->topLevelItemCount(); ++i)
      if (manager.List()->topLevelItem(i)->text(2) == name) return i;
    return -1;
  }

  const QStringList names = {QStringLiteral("一番 目"), QStringLiteral("二番 目"), QStringLiteral("三番 目")};
};

TEST_F(RecordManagerRoad, ThreeSavedRecordingsFoundOpenedAndCompared) {
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  window.showMessage = [this](const QString& text) { messages << text; };
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);

  // Three examinations, each asked for its patient at F1 and saved at the stop.
  int patient = 0;
  ModalAnswers answer([&](CSaveDocDlg& dialog) {
    dialog.NameEdit()->setText(names[patient]);
    dialog.IdEdit()->setText(QString::number(100 + patient));
  });
  std::vector<int32_t> rowIds;
  std::vector<QDateTime> times;
  for (patient = 0; patient < 3; ++patient) {
    ASSERT_TRUE(RecordUntilReview(window)) << patient;
    ASSERT_EQ(window.recordSaved, 1) << patient;
    rowIds.push_back(window.record.m_fileId);
    times.push_back(window.record.m_examTime);
    PressKey(window, Qt::Key_Escape);  // the next one starts from an empty screen
  }
  ASSERT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), 3);

  // F11: search by name, open the second into review.
  bool listed = false;
  window.runRecordManager = [&](CDocManageDlg& manager) {
    manager.NameEdit()->setText(QStringLiteral("番"));
    manager.OnSearch();
    listed = manager.List()->topLevelItemCount() == 3;
    const int row = RowNamed(manager, names[1]);
    if (row < 0) return int(QDialog::Rejected);
    manager.List()->setCurrentItem(manager.List()->topLevelItem(row));
    manager.OnOpenFile();
    return manager.result();
  };
  PressKey(window, Qt::Key_F11);
  EXPECT_TRUE(listed);
  EXPECT_EQ(window.record.m_patientName, names[1]);
  EXPECT_EQ(window.record.m_fileId, rowIds[1]);
  EXPECT_EQ(window.record.m_examTime.toSecsSinceEpoch(), times[1].toSecsSinceEpoch());
  EXPECT_EQ(window.recordSaved, 1);
  EXPECT_EQ(window.recordPresent, 1);
  EXPECT_EQ(window.panelHidden, 0) << "reviewed";
  EXPECT_EQ(window.reviewSeconds, 10);
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), (box.right - box.left) / 2) << "lead " << box.lead;

  // F11: compare the first and the third, checked in the other order.
  int comparedLeft = -1, comparedRight = -1;
  window.runRecordManager = [&](CDocManageDlg& manager) {
    manager.OnSearch();
    manager.List()->topLevelItem(RowNamed(manager, names[2]))->setCheckState(0, Qt::Checked);
    manager.List()->topLevelItem(RowNamed(manager, names[0]))->setCheckState(0, Qt::Checked);
    manager.compare = [&](const QString& older, const QString& newer) {
      CCompareDlg compare(nullptr, QSize(1280, 1024));
      compare.leftView.LoadRecord(older);
      compare.rightView.LoadRecord(newer);
      ASSERT_TRUE(compare.OnCreate());
      comparedLeft = compare.leftView.record.m_fileId;
      comparedRight = compare.rightView.record.m_fileId;
      EXPECT_EQ(compare.leftView.record.m_patientName, names[0]);
      EXPECT_EQ(compare.rightView.record.m_patientName, names[2]);
      for (CWaveView* view : {&compare.leftView, &compare.rightView}) {
        EXPECT_EQ(view->recordSeconds, 10);
        for (const LeadBox& box : view->boxes)
          EXPECT_GT(TracePixels(view->Screen(), BoxRect(box)), (box.right - box.left) / 2) << "lead " << box.lead;
      }
    };
    manager.OnCompare();
    return int(QDialog::Rejected);
  };
  PressKey(window, Qt::Key_F11);
  EXPECT_EQ(comparedLeft, rowIds[0]);
  EXPECT_EQ(comparedRight, rowIds[2]);
  EXPECT_EQ(window.record.m_patientName, names[1]) << "a comparison leaves the reviewed record";

  // F11: a new examination for the first patient records at once, as a new record.
  PressKey(window, Qt::Key_Escape);
  window.runRecordManager = [&](CDocManageDlg& manager) {
    manager.OnSearch();
    manager.List()->setCurrentItem(manager.List()->topLevelItem(RowNamed(manager, names[0])));
    manager.OnEcgExamination();
    return manager.result();
  };
  PressKey(window, Qt::Key_F11);
  EXPECT_FALSE(window.sample.IsIdle()) << "the recording started";
  int managerRuns = 0;
  window.runRecordManager = [&](CDocManageDlg&) {
    ++managerRuns;
    return int(QDialog::Rejected);
  };
  PressKey(window, Qt::Key_F11);
  EXPECT_EQ(managerRuns, 0) << "no record manager while recording";
  EXPECT_EQ(window.record.m_fileId, -1);
  EXPECT_EQ(window.record.m_patientName, names[0]);
  ASSERT_TRUE(ProcessEventsUntil([&window] { return window.sample.IsIdle() && window.panelHidden == 0; }));
  EXPECT_EQ(window.recordSaved, 1);
  EXPECT_EQ(answer.Shown(), 3) << "the listed patient was not asked for again";
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), 4);
  EXPECT_NE(window.record.m_fileId, rowIds[0]);
  EXPECT_EQ(QueryValue("SELECT check_date FROM ecg_file WHERE ecg_file_id = ?", {rowIds[0]}).toDateTime().toSecsSinceEpoch(),
            times[0].toSecsSinceEpoch())
      << "the listed record's row is untouched";
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
