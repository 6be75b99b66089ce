// The record manager on the road: three recordings from the simulator saved,
// F11 finds them, opens the second into review and compares the first with
// the third; a new examination for a listed patient records afresh and never
// touches the listed record. After a record was opened, F1 asks for the next
// patient on an empty form.
#include "tests/system/RoadSupport.h"

#include "app/records/CompareDlg.h"
#include "app/records/DocManageDlg.h"
#include "app/settings/PatientSettings.h"
#include "app/settings/Settings.h"
#include "tests/common/DaysOfAStep.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/system/ModalAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

// What the patient dialog offered when it opened.
struct OfferedPatient {
  QStringList texts;  // every line edit and free item, empty when nothing is offered
  bool birthDateChecked = true;
  QDate birthDate;
  QString gender;
  int genderIndex = -1;
  QString caption1, caption2;
};

OfferedPatient Offered(CSaveDocDlg& dialog) {
  OfferedPatient offered;
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) offered.texts << edit->text();
  offered.texts << dialog.Item1Box()->currentText() << dialog.Item2Box()->currentText();
  offered.birthDateChecked = dialog.BirthDateCheck()->isChecked();
  offered.birthDate = dialog.BirthDateEdit()->date();
  offered.gender = dialog.GenderBox()->currentText();
  offered.genderIndex = dialog.GenderBox()->currentIndex();
  offered.caption1 = dialog.m_caption1;
  offered.caption2 = dialog.m_caption2;
  return offered;
}

// F1 after a stored record was opened: with "Fill Patient Information first"
// the next patient is asked for on an empty form; without it the new record
// starts with no patient. Either way the opened record's patient stays its own.
class NextExaminationAfterOpening : public RecordManagerRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(NextExaminationAfterOpening, NeverCarriesTheOpenedRecordsPatient) {
  const bool askedAtF1 = GetParam();
  SetOptionSettings(QStringLiteral("病棟"), QStringLiteral("主治医"));
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  window.showMessage = [this](const QString& text) { messages << text; };
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);

  // The first patient, recorded and saved; the review stays (no Esc).
  std::vector<OfferedPatient> offered;
  ModalAnswers answer([&](CSaveDocDlg& dialog) {
    offered.push_back(Offered(dialog));
    if (offered.size() == 1) {
      dialog.IdEdit()->setText(QStringLiteral("200"));
      dialog.NameEdit()->setText(QStringLiteral("開いた 患者"));
      dialog.AgeEdit()->setText(QStringLiteral("47"));
      dialog.OnAgeEdited();
      dialog.GenderBox()->setCurrentIndex(1);
      dialog.Item1Box()->setCurrentText(QStringLiteral("東3"));
    } else {
      dialog.IdEdit()->setText(QStringLiteral("201"));
      dialog.NameEdit()->setText(QStringLiteral("次の 患者"));
    }
  });
  ASSERT_TRUE(RecordUntilReview(window));
  ASSERT_EQ(window.recordSaved, 1);
  const int32_t openedRow = window.record.m_fileId;
  // Another patient's gender was chosen last meanwhile.
  SetDefaultGenderSettings(QStringLiteral("男性"), 0);

  window.runRecordManager = [&](CDocManageDlg& manager) {
    manager.OnSearch();
    const int row = RowNamed(manager, QStringLiteral("開いた 患者"));
    if (row < 0) return int(QDialog::Rejected);
    manager.List()->setCurrentItem(manager.List()->topLevelItem(row));
    manager.OnOpenFile();
    return manager.result();
  };
  PressKey(window, Qt::Key_F11);
  ASSERT_EQ(window.record.m_fileId, openedRow);
  ASSERT_EQ(window.record.m_patientName, QStringLiteral("開いた 患者"));

  if (askedAtF1) {
    // F1: the next patient is asked for on an empty form.
    const testkit::DaysOfAStep recording;
    ASSERT_TRUE(RecordUntilReview(window));
    ASSERT_EQ(answer.Shown(), 2) << "the opened record's patient is not the next examination's";
    const OfferedPatient& next = offered[1];
    for (const QString& text : next.texts) EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_FALSE(next.birthDateChecked);
    EXPECT_TRUE(recording.Includes(next.birthDate)) << next.birthDate.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(next.gender, QStringLiteral("男性"));
    EXPECT_EQ(next.genderIndex, 0);
    EXPECT_EQ(next.caption1, QStringLiteral("病棟"));
    EXPECT_EQ(next.caption2, QStringLiteral("主治医"));
  } else {
    SetFillPatientInformationFirstSetting(0);
    ASSERT_TRUE(RecordUntilReview(window));
    EXPECT_EQ(answer.Shown(), 1);
  }

  // The new record is filed under the new patient (none when not asked); the
  // opened one keeps its own.
  EXPECT_EQ(window.recordSaved, 1);
  EXPECT_NE(window.record.m_fileId, openedRow);
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), 2);
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file WHERE ecg_file_id = ?", {window.record.m_fileId}).toString(),
            askedAtF1 ? QStringLiteral("次の 患者") : QString());
  EXPECT_EQ(QueryValue("SELECT patient_id FROM ecg_file WHERE ecg_file_id = ?", {window.record.m_fileId}).toString(),
            askedAtF1 ? QStringLiteral("201") : QString());
  EXPECT_TRUE(QueryValue("SELECT patient_age FROM ecg_file WHERE ecg_file_id = ?", {window.record.m_fileId})
                  .toString()
                  .isEmpty());
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file WHERE ecg_file_id = ?", {openedRow}).toString(),
            QStringLiteral("開いた 患者"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(PatientAtF1, NextExaminationAfterOpening, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AskedOnAnEmptyForm" : "NotAskedStartsWithNoPatient");
                         });

}  // namespace
