// The road with the settings a new installation has: F1 asks for the patient
// first, the recording stops by itself, and the save after the stop stores the
// record file and its ecg_file row; the automatic print and export stay off.
#include "tests/system/RoadSupport.h"
#include "tests/system/ModalAnswers.h"

#include "app/save/SaveDocDlg.h"
#include "app/print/ReportRenderer.h"
#include "app/print/ReportText.h"
#include "app/save/SafeFileName.h"
#include "app/save/SaveRecord.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsStore.h"
#include "platform/paths/Paths.h"
#include "tests/common/DaysOfAStep.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/system/ModalAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

fs::path FolderSetting(void (*read)(QString&)) {
  QString folder;
  read(folder);
  return fs::path(folder.toStdString());
}

class DefaultSettingsRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    // The settings this road is about, as a new profile has them (another
    // test of the same run may have written them).
    QSettings profile(tavrin::settings::ProfileFileName(), QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Settings"));
    for (const char* name : {"Fill Patient Information first", "Auto Save", "Auto Print", "Auto Export", "Data Path",
                             "Pdf Path", "Jpeg Path", "Instrument No", "Print Format", "Record Mode",
                             "Auto Record Length"})
      profile.remove(QString::fromLatin1(name));
    profile.sync();
    // The default records folder as a new installation has it: empty.
    std::error_code error;
    fs::remove_all(TempProfile::Current().Home() / "TavrinData", error);
    // Only the amplifier's port is not a default: the simulator's.
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
  }

  // A name in Japanese and an ID that would leave the folder if it named a
  // file. The dialog's ID box takes digits from the keyboard; a patient file
  // or a stored row can bring any text into it.
  void FillPatient(CSaveDocDlg& dialog) const {
    dialog.IdEdit()->setText(patientId);
    dialog.NameEdit()->setText(name);
    dialog.AgeEdit()->setText(QStringLiteral("47"));
    dialog.OnAgeEdited();
    dialog.GenderBox()->setCurrentIndex(1);
  }
  void OpenWindow(CTavrinDlg& window) {
    window.showMessage = [this](const QString& text) { messages << text; };
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
  }

  const QString name = QStringLiteral("山田 花子");
  const QString patientId = QStringLiteral("../12:34*?\"<>|/5");
};

TEST_F(DefaultSettingsRoad, PatientFirstThenRecordingReviewAndAutomaticSaveWithoutPrintOrExport) {
  int32_t fillFirst = -1, autoSave = -1, autoPrint = -1, autoExport = -1;
  GetFillPatientInformationFirstSetting(fillFirst);
  GetAutoSaveSetting(autoSave);
  GetAutoPrintSetting(autoPrint);
  GetAutoExportSetting(autoExport);
  ASSERT_EQ(fillFirst, 1);
  ASSERT_EQ(autoSave, 0) << "saved at the stop";
  ASSERT_EQ(autoPrint, 1) << "not printed at the stop";
  ASSERT_EQ(autoExport, 2) << "neither PDF nor JPEG at the stop";
  const fs::path dataFolder = FolderSetting(GetDataPathSetting);
  const fs::path pdfFolder = FolderSetting(GetPdfPathSetting);
  const fs::path jpegFolder = FolderSetting(GetJpegPathSetting);

  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  OpenWindow(window);
  ModalAnswers answer([this](CSaveDocDlg& dialog) { FillPatient(dialog); });
  ASSERT_TRUE(RecordUntilReview(window)) << "F1 asks first, then records until the automatic stop";
  EXPECT_EQ(answer.Shown(), 1) << "asked once: not again by the save after the stop";
  EXPECT_EQ(answer.Accepted(), 1);
  EXPECT_EQ(window.patientEntered, 1);

  // The record carries the answers, the analysis and the review.
  EXPECT_EQ(window.record.m_patientName, name);
  EXPECT_EQ(window.record.m_patientId, patientId);
  EXPECT_EQ(window.record.m_age, QStringLiteral("47"));
  EXPECT_EQ(window.record.m_gender, QStringLiteral("女性"));
  EXPECT_EQ(window.reviewSeconds, 10);
  EXPECT_EQ(window.record.m_analysed, 1);
  EXPECT_EQ(window.scrollBar->maximum(), std::max(0, 10 - window.SecondsOnScreen()));
  EXPECT_EQ(window.panelHidden, 0);
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(TracePixels(window.Screen(), BoxRect(box)), (box.right - box.left) / 2) << "lead " << box.lead;

  // The automatic save: one file under its stored name, byte-equal to the
  // temporary record, and one row that holds the record.
  EXPECT_EQ(window.recordSaved, 1);
  const fs::path stored =
      dataFolder / StoredRecordName(QStringLiteral("001"), window.record.m_examTime).toStdString();
  EXPECT_EQ(FilesUnder(dataFolder), std::vector<fs::path>{stored}) << "no print or export file either";
  EXPECT_EQ(FileBytes(stored), FileBytes(tavrin::paths::TemporaryRecordFile()));
  EXPECT_GT(fs::file_size(stored), 1234U);

  ASSERT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 1);
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT ecg_file_id FROM ecg_file")).toInt(), window.record.m_fileId);
  ExpectRowHoldsRecord(window.record.m_fileId, window.record, stored);

  // The default print and export settings do nothing at the stop: no file in
  // their folders, no message, and the window took the next key at once.
  EXPECT_TRUE(FilesUnder(pdfFolder).empty());
  EXPECT_TRUE(FilesUnder(jpegFolder).empty());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(answer.BoxTexts().isEmpty());

  // F7 once more only says the record is saved.
  PressKey(window, Qt::Key_F7);
  EXPECT_EQ(FilesUnder(dataFolder).size(), 1U);
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 1);

  PressKey(window, Qt::Key_F12);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(answer.Shown(), 1);
}

TEST_F(DefaultSettingsRoad, PatientAnswersAtStartBeginAFreshRecord) {
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  OpenWindow(window);
  // What an earlier examination may have left in the record.
  window.record.m_fileId = 42;
  window.record.m_analysed = 1;
  window.record.m_hr = 99;
  ModalAnswers answer([this](CSaveDocDlg& dialog) { FillPatient(dialog); });
  PressKey(window, Qt::Key_F1);
  ASSERT_EQ(answer.Accepted(), 1);
  EXPECT_EQ(window.record.m_fileId, -1);
  EXPECT_EQ(window.record.m_analysed, 0);
  EXPECT_EQ(window.record.m_hr, 0);
  EXPECT_EQ(window.record.m_patientName, name);
  EXPECT_EQ(window.record.m_patientId, patientId);
}

TEST_F(DefaultSettingsRoad, PatientDialogAtStartOffersTheGenderChosenLastAndToday) {
  SetDefaultGenderSettings(QStringLiteral("女性"), 1);
  CTavrinDlg window;
  OpenWindow(window);
  QString gender;
  int genderIndex = -1;
  QDate birthDate;
  AnswerModal<CSaveDocDlg> cancel([&](CSaveDocDlg& dialog) {
    gender = dialog.GenderBox()->currentText();
    genderIndex = dialog.GenderBox()->currentIndex();
    birthDate = dialog.BirthDateEdit()->date();
    dialog.reject();
  });
  const testkit::DaysOfAStep asking;
  PressKey(window, Qt::Key_F1);
  ASSERT_TRUE(cancel.Answered());
  EXPECT_EQ(gender, QStringLiteral("女性"));
  EXPECT_EQ(genderIndex, 1);
  EXPECT_TRUE(asking.Includes(birthDate)) << birthDate.toString(Qt::ISODate).toStdString();
  EXPECT_TRUE(window.sample.IsIdle()) << "cancelled: nothing starts";
  SetDefaultGenderSettings(QString(), 0);
}

TEST_F(DefaultSettingsRoad, AutomaticPrintWithoutPrinterSaysSoAndTheAutomaticPdfStaysInItsFolder) {
  if (HasDefaultPrinter()) GTEST_SKIP() << "a default printer is installed here";
  SetAutoPrintSetting(0);
  SetAutoExportSetting(0);
  const fs::path pdfFolder = FolderSetting(GetPdfPathSetting);

  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  OpenWindow(window);
  ModalAnswers answer([this](CSaveDocDlg& dialog) { FillPatient(dialog); });
  ASSERT_TRUE(RecordUntilReview(window));
  EXPECT_EQ(window.recordSaved, 1) << "saved before the print and export";

  // The print says there is no printer, once, and the road goes on.
  EXPECT_EQ(answer.BoxTexts(), QStringList{report_text::kNoPrinter});
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

  // The silent PDF is named by the patient ID made safe, inside "Pdf Path".
  const std::vector<fs::path> pdfs = FilesUnder(pdfFolder);
  ASSERT_EQ(pdfs.size(), 1U);
  EXPECT_TRUE(fs::equivalent(pdfs[0].parent_path(), pdfFolder));
  EXPECT_EQ(pdfs[0].extension(), ".pdf");
  const QString pdfName = QString::fromStdString(pdfs[0].filename().string());
  EXPECT_TRUE(pdfName.startsWith(SafeFileNameComponent(patientId) + QLatin1Char('_'))) << pdfName.toStdString();
  EXPECT_GT(fs::file_size(pdfs[0]), 1000U);
}

}  // namespace
