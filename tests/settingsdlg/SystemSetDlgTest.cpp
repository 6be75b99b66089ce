// The settings dialog driven through its widgets, headless.
#include "app/review/StringTable.h"
#include "app/settings/Settings.h"
#include "app/settingsdlg/DialogStrings.h"
#include "app/settingsdlg/SystemSetDlg.h"
#include "platform/protect/Protect.h"
#include "tests/common/ExtraSerialPorts.h"
#include "platform/version/ProductVersion.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace {

class SettingsDialog : public SettingsTest {
 protected:
  // The dialog with its message boxes and choosers answered by the test.
  std::unique_ptr<CSystemSetDlg> Open() {
    PlatformChoosers choosers;
    choosers.message = [this](QWidget*, const QString& text) { messages << text; };
    choosers.colour = [this](QWidget*, ColorRef) { return chosenColour; };
    choosers.saveFile = [this](QWidget*, const QString& folder, const QString& fileName) {
      proposedFolder = folder;
      proposedFile = fileName;
      return chosenFile;
    };
    choosers.certificateFile = [this](QWidget*) { return chosenFile; };
    auto dialog = std::make_unique<CSystemSetDlg>(nullptr, choosers);
    dialog->show();
    return dialog;
  }

  // OK pressed: true when the dialog closed with OK.
  static bool PressOk(CSystemSetDlg& dialog) {
    dialog.okButton->click();
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
  }

  QStringList messages;
  std::optional<ColorRef> chosenColour;
  QString chosenFile, proposedFolder, proposedFile;
};

TEST_F(SettingsDialog, TreeListsThirteenPagesWithTheFacilityPageOnView) {
  auto dialog = Open();
  ASSERT_EQ(dialog->pageCount, 13);
  EXPECT_EQ(dialog->root->childCount(), 13);
  EXPECT_EQ(dialog->root->text(0), LoadString(kStrSettingsCaption));
  const int labels[13] = {kStrTreeHospital, kStrTreeRecording, kStrTreeRhythm, kStrTreePrint, kStrTreeDisplay,
                          kStrTreeColour,   kStrTreeFilter,    kStrTreeAnalysis, kStrTreePace, kStrTreeAndroid,
                          kStrTreeFtp,      kStrTreeOthers,    kStrTreeCloud};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(dialog->root->child(i)->text(0), LoadString(labels[i])) << i;
  EXPECT_EQ(dialog->frame->currentWidget(), &dialog->hospital);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("システム設定"));
}

TEST_F(SettingsDialog, ChoosingThePageShowsItAndTheRootLeavesItInPlace) {
  auto dialog = Open();
  dialog->tree->setCurrentItem(dialog->entries[4].item);
  EXPECT_EQ(dialog->frame->currentWidget(), &dialog->display);
  EXPECT_EQ(dialog->entries[4].shown, 1);
  EXPECT_EQ(dialog->entries[0].shown, 0);
  dialog->tree->setCurrentItem(dialog->root);
  EXPECT_EQ(dialog->frame->currentWidget(), &dialog->display);
}

TEST_F(SettingsDialog, VersionLineNamesTheProgramAndTheAnalysisLibrary) {
  auto dialog = Open();
  // The analysis library's version as its own file carries it.
  const tavrin::version::ProductVersion library = tavrin::version::readProductVersion(BRENNIX_LIBRARY_FILE);
  ASSERT_NE(library.value(), 0u);
  const QString libraryVersion =
      QStringLiteral("%1.%2.%3.%4").arg(library.major).arg(library.minor).arg(library.build).arg(library.revision);
  EXPECT_EQ(dialog->versionLabel->text().toStdString(),
            QStringLiteral("プログラム Ver %1    解析ライブラリ Ver %2")
                .arg(QStringLiteral(TAVRIN_PROJECT_VERSION), libraryVersion)
                .toStdString());
}

TEST_F(SettingsDialog, PagesNeverChosenAreWrittenWithTheValuesTheyLoaded) {
  SetRaw("Print Format", 3);
  SetRaw("QTc Method", 1);
  SetRaw("HR Beep", 0);
  auto dialog = Open();
  ASSERT_TRUE(PressOk(*dialog)) << messages.join('\n').toStdString();
  EXPECT_EQ(RawValue("Print Format").toInt(), 3);
  EXPECT_EQ(RawValue("QTc Method").toInt(), 1);
  EXPECT_EQ(RawValue("HR Beep").toInt(), 0);
  // Values a new profile lacked are written too.
  for (const char* name : {"Instrument No", "Display Mode", "Enable Minnesota", "Print 3 Leads for 2",
                           "Auto Record Length", "FTP Valid", "AWS Valid", "Android Tranmit"})
    EXPECT_TRUE(RawContains(name)) << name;
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsDialog, EditedValuesOfEveryKindAreWrittenOnOk) {
  auto dialog = Open();
  dialog->hospital.nameEdit->setText(QStringLiteral("市立病院"));
  dialog->recording.deviceList->setCurrentIndex(1);
  dialog->recording.comEdit->setText(QStringLiteral("12"));
  dialog->recording.autoExport->Button(0)->click();
  dialog->rhythm.leadLists[0]->setCurrentIndex(11);
  dialog->print.formatList->setCurrentIndex(2);
  dialog->display.layoutGroup->Button(4)->click();
  dialog->display.gainGroup->Button(2)->click();
  dialog->display.speedGroup->Button(2)->click();
  dialog->analysis.qtcGroup->Button(1)->click();
  dialog->analysis.minnesotaCheck->setChecked(false);
  dialog->pace.levelGroup->Button(3)->click();
  dialog->android.deleteGroup->Button(0)->click();
  dialog->filter.lowPassGroup->Button(0)->click();
  dialog->others.lengthEdit->setText(QStringLiteral("30"));
  ASSERT_TRUE(PressOk(*dialog)) << messages.join('\n').toStdString();
  QString hospital;
  GetHospitalSetting(hospital);
  EXPECT_EQ(hospital, QStringLiteral("市立病院"));
  const std::pair<const char*, int> expected[] = {
      {"Device Type", 1},      {"COM Num", 12},        {"Auto Export", 0},  {"Print Lead", 11},
      {"Print Format", 2},     {"Display Mode", 4},    {"Display Gain", 20}, {"Display Speed", 500},
      {"QTc Method", 1},       {"Enable Minnesota", 0}, {"Pace Level", 3},   {"Android Del", 1},
      {"LP Filter Num", 3},    {"Auto Record Length", 30},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(RawValue(name).toInt(), value) << name;
}

TEST_F(SettingsDialog, DeviceTypeOutsideTheListShowsNothingAndDisablesTheComField) {
  SetRaw("Device Type", 2);
  auto dialog = Open();
  EXPECT_EQ(dialog->recording.deviceList->currentIndex(), -1);
  EXPECT_FALSE(dialog->recording.comEdit->isEnabled());
  dialog->recording.deviceList->setCurrentIndex(1);
  EXPECT_TRUE(dialog->recording.comEdit->isEnabled());
  dialog->recording.deviceList->setCurrentIndex(-1);
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(RawValue("Device Type").toInt(), -1);
  int32_t device = 9;
  GetDeviceTypeSetting(device);
  EXPECT_EQ(device, 0);
}

TEST_F(SettingsDialog, ComPortNumberIsShownWithTheSerialDeviceItStandsFor) {
  ExtraPorts ports("rfcomm0=/run/stand-in/rfcomm0");
  SetRaw("COM Num", 51);
  auto dialog = Open();
  EXPECT_EQ(dialog->recording.comDeviceLabel->text(), QStringLiteral("/run/stand-in/rfcomm0"));
  const std::pair<const char*, const char*> cases[] = {
      {"52", "/dev/rfcomm1"}, {"202", "/dev/ttyACM1"}, {"255", "/dev/ttyACM54"}, {"104", "/dev/ttyUSB3"},
      {"9", "/dev/ttyS8"},    {"0", ""},             {"100", ""},             {"300", ""},
      {"x", ""}};
  for (const auto& [typed, shown] : cases) {
    dialog->recording.comEdit->setText(QString::fromLatin1(typed));
    EXPECT_EQ(dialog->recording.comDeviceLabel->text(), QString::fromLatin1(shown)) << typed;
  }
}

TEST_F(SettingsDialog, ComPortOutOfRangeStopsOkAfterTheFacilityPage) {
  auto dialog = Open();
  dialog->hospital.nameEdit->setText(QStringLiteral("Written before"));
  dialog->recording.instrumentEdit->setText(QStringLiteral("not-written"));
  dialog->recording.comEdit->setText(QStringLiteral("300"));
  dialog->display.layoutGroup->Button(0)->click();
  EXPECT_FALSE(PressOk(*dialog));
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(kStrNumberRange).arg(0).arg(255));
  QString text;
  GetHospitalSetting(text);
  EXPECT_EQ(text, QStringLiteral("Written before"));
  EXPECT_NE(RawValue("Instrument No").toString(), QStringLiteral("not-written"));
  EXPECT_NE(RawValue("Display Mode").toInt(), 0) << "pages after the refusing one are not written";
  EXPECT_EQ(dialog->frame->currentWidget(), &dialog->recording) << "the refusing page is brought into view";
}

TEST_F(SettingsDialog, FtpEnabledWithPortZeroShowsMessage116AndWritesNothing) {
  auto dialog = Open();
  const QByteArray before = RawFileBytes();
  dialog->hospital.nameEdit->setText(QStringLiteral("changed"));
  dialog->ftp.enabledGroup->Button(0)->click();
  dialog->ftp.hostEdit->setText(QStringLiteral("127.0.0.1"));
  dialog->ftp.userEdit->setText(QStringLiteral("ecg"));
  dialog->ftp.portEdit->setText(QStringLiteral("0"));
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(116));
  EXPECT_EQ(RawFileBytes(), before);
  EXPECT_EQ(dialog->ftp.hostEdit->text(), QStringLiteral("127.0.0.1")) << "the values stay as typed";
}

TEST_F(SettingsDialog, FtpDisabledWithEmptyDestinationIsStoredEmpty) {
  SetLinkmanSettings(1, QStringLiteral("old.example"), 21, QStringLiteral("old"), QStringLiteral("oldpw"), 1, false,
                     QString(), QStringLiteral("FTP Upload"));
  auto dialog = Open();
  dialog->ftp.enabledGroup->Button(1)->click();
  EXPECT_FALSE(dialog->ftp.hostEdit->isEnabled());
  EXPECT_TRUE(dialog->ftp.enabledGroup->Button(0)->isEnabled());
  dialog->ftp.hostEdit->setText(QString());
  dialog->ftp.userEdit->setText(QString());
  dialog->ftp.passwordEdit->setText(QString());
  ASSERT_TRUE(PressOk(*dialog)) << messages.join('\n').toStdString();
  QString ip, user, password, certificate;
  int32_t port = 0, mode = 0;
  bool ssl = true;
  GetLinkmanSettings(1, ip, port, user, password, mode, ssl, certificate, nullptr);
  EXPECT_TRUE(ip.isEmpty());
  EXPECT_TRUE(user.isEmpty());
  EXPECT_TRUE(password.isEmpty());
  bool enabled = true, automatic = true;
  GetValidModeSettings(enabled, automatic, kUploadTargetFtp);
  EXPECT_FALSE(enabled);
}

TEST_F(SettingsDialog, BothUploadChecksFailingShowsOnlyTheCloudMessage) {
  auto dialog = Open();
  dialog->ftp.enabledGroup->Button(0)->click();
  dialog->ftp.portEdit->setText(QStringLiteral("0"));
  dialog->cloud.enabledGroup->Button(0)->click();
  dialog->cloud.edits[0]->setText(QString());
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(115));
}

TEST_F(SettingsDialog, PasswordsAreShownMaskedAndStoredOnlyProtected) {
  SetLinkmanSettings(1, QStringLiteral("h"), 21, QStringLiteral("u"), QStringLiteral("ftp-pw-1"), 1, false, QString(),
                     QStringLiteral("FTP Upload"));
  auto dialog = Open();
  EXPECT_EQ(dialog->ftp.passwordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog->cloud.edits[1]->echoMode(), QLineEdit::Password);
  EXPECT_NE(dialog->ftp.passwordEdit->displayText(), QStringLiteral("ftp-pw-1"));
  dialog->ftp.passwordEdit->setText(QStringLiteral("typed-ftp-pw"));
  dialog->cloud.enabledGroup->Button(0)->click();
  dialog->cloud.edits[0]->setText(QStringLiteral("nurse"));
  dialog->cloud.edits[1]->setText(QStringLiteral("typed-cloud-pw"));
  ASSERT_TRUE(PressOk(*dialog)) << messages.join('\n').toStdString();
  const QByteArray file = RawFileBytes();
  EXPECT_FALSE(file.contains("typed-ftp-pw"));
  EXPECT_FALSE(file.contains("typed-cloud-pw"));
  QString user, password, region, client, pool, idPool, bucket;
  GetAwsCognitoSettings(user, password, region, client, pool, idPool, bucket);
  EXPECT_EQ(password, QStringLiteral("typed-cloud-pw"));
}

TEST_F(SettingsDialog, PasswordThatCannotBeProtectedIsNotStoredAndOkStops) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(SetLinkmanSettings(1, QStringLiteral("h"), 21, QStringLiteral("u"), QStringLiteral("first"), 1, false,
                                 QString(), QStringLiteral("FTP Upload")));
  auto dialog = Open();
  dialog->ftp.passwordEdit->setText(QStringLiteral("typed-while-key-open"));
  // A key file others can read is refused: nothing can be protected with it.
  fs::permissions(tavrin::protect::KeyFilePath(), fs::perms::others_read, fs::perm_options::add);
  const bool closed = PressOk(*dialog);
  fs::permissions(tavrin::protect::KeyFilePath(), fs::perms::others_read, fs::perm_options::remove);
  EXPECT_FALSE(closed);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(kStrPasswordNotProtected));
  EXPECT_FALSE(RawFileBytes().contains("typed-while-key-open"));
  EXPECT_EQ(dialog->frame->currentWidget(), &dialog->ftp);
}

TEST_F(SettingsDialog, ImageColourOrderSwitchIsLabelledInJapanese) {
  auto dialog = Open();
  EXPECT_EQ(dialog->others.bgrCheck->text(), QStringLiteral("画像の色順補正（BGR→RGB）"));
}

TEST_F(SettingsDialog, UploadPageRefusedForItsPasswordWritesNoneOfItsValuesAndCancelKeepsTheOldOnes) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool cloud;
  };
  for (const Case c : {Case{"ftp page", false}, Case{"cloud page", true}}) {
    SCOPED_TRACE(c.what);
    messages.clear();
    ASSERT_TRUE(SetLinkmanSettings(1, QStringLiteral("old.example"), 21, QStringLiteral("old-user"),
                                   QStringLiteral("old-pw"), 1, false, QString(), QStringLiteral("FTP Upload")));
    ASSERT_TRUE(SetAwsCognitoSettings(QStringLiteral("old-cloud-user"), QStringLiteral("old-cloud-pw"), QString(),
                                      QString(), QString(), QString(), QString()));
    SetValidModeSettings(false, false, kUploadTargetFtp);
    SetValidModeSettings(false, false, kUploadTargetCloud);
    auto dialog = Open();
    if (c.cloud) {
      dialog->cloud.enabledGroup->Button(0)->click();
      dialog->cloud.uploadGroup->Button(0)->click();
      dialog->cloud.edits[0]->setText(QStringLiteral("new-cloud-user"));
      dialog->cloud.edits[1]->setText(QStringLiteral("new-cloud-pw"));
    } else {
      dialog->ftp.enabledGroup->Button(0)->click();
      dialog->ftp.uploadGroup->Button(0)->click();
      dialog->ftp.hostEdit->setText(QStringLiteral("new.example"));
      dialog->ftp.userEdit->setText(QStringLiteral("new-user"));
      dialog->ftp.portEdit->setText(QStringLiteral("2121"));
      dialog->ftp.passwordEdit->setText(QStringLiteral("new-pw"));
    }
    fs::permissions(tavrin::protect::KeyFilePath(), fs::perms::others_read, fs::perm_options::add);
    const bool closed = PressOk(*dialog);
    fs::permissions(tavrin::protect::KeyFilePath(), fs::perms::others_read, fs::perm_options::remove);
    EXPECT_FALSE(closed);
    EXPECT_EQ(messages, QStringList{LoadString(kStrPasswordNotProtected)});
    dialog->reject();

    QString ip, user, password, certificate;
    int32_t port = 0, mode = 0;
    bool ssl = true;
    GetLinkmanSettings(1, ip, port, user, password, mode, ssl, certificate, nullptr);
    EXPECT_EQ(ip, QStringLiteral("old.example"));
    EXPECT_EQ(user, QStringLiteral("old-user"));
    EXPECT_EQ(port, 21);
    EXPECT_EQ(password, QStringLiteral("old-pw"));
    QString cloudValues[7];
    GetAwsCognitoSettings(cloudValues[0], cloudValues[1], cloudValues[2], cloudValues[3], cloudValues[4],
                          cloudValues[5], cloudValues[6]);
    EXPECT_EQ(cloudValues[0], QStringLiteral("old-cloud-user"));
    EXPECT_EQ(cloudValues[1], QStringLiteral("old-cloud-pw"));
    for (int32_t target : {kUploadTargetFtp, kUploadTargetCloud}) {
      bool enabled = true, automatic = true;
      GetValidModeSettings(enabled, automatic, target);
      EXPECT_FALSE(enabled) << "target " << target;
      EXPECT_FALSE(automatic) << "target " << target;
    }
  }
}

TEST_F(SettingsDialog, CertificateChooserFillsThePathAndKeepsTypedValues) {
  auto dialog = Open();
  dialog->ftp.enabledGroup->Button(0)->click();
  dialog->ftp.hostEdit->setText(QStringLiteral("typed.host"));
  chosenFile = QStringLiteral("/etc/tavrin/ca.cer");
  dialog->ftp.certificateButton->click();
  EXPECT_EQ(dialog->ftp.certificateEdit->text(), chosenFile);
  EXPECT_EQ(dialog->ftp.hostEdit->text(), QStringLiteral("typed.host"));
  chosenFile.clear();
  dialog->ftp.certificateButton->click();
  EXPECT_EQ(dialog->ftp.certificateEdit->text(), QStringLiteral("/etc/tavrin/ca.cer")) << "cancel changes nothing";
}

TEST_F(SettingsDialog, DisablingAndEnablingTheUploadKeepsTheValues) {
  auto dialog = Open();
  dialog->cloud.enabledGroup->Button(0)->click();
  dialog->cloud.edits[2]->setText(QStringLiteral("eu-west-1"));
  dialog->cloud.enabledGroup->Button(1)->click();
  EXPECT_FALSE(dialog->cloud.edits[2]->isEnabled());
  dialog->cloud.enabledGroup->Button(0)->click();
  EXPECT_TRUE(dialog->cloud.edits[2]->isEnabled());
  EXPECT_EQ(dialog->cloud.edits[2]->text(), QStringLiteral("eu-west-1"));
}

TEST_F(SettingsDialog, CorrectionsMadeAtOpeningSurviveCancel) {
  SetRaw("Pace Level", 7);
  SetRaw("LP Filter Num", 9);
  SetRaw("HP Filter Num", 16);
  auto dialog = Open();
  EXPECT_EQ(dialog->pace.levelGroup->Chosen(), 1) << "中";
  EXPECT_EQ(dialog->filter.lowPassGroup->Chosen(), 2) << "40Hz";
  dialog->cancelButton->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(RawValue("Pace Level").toInt(), 1);
  EXPECT_EQ(RawValue("LP Filter Num").toInt(), 7);
  EXPECT_EQ(RawValue("HP Filter Num").toInt(), 16);
}

TEST_F(SettingsDialog, CancelWritesNothingButAChosenPdfFolderStays) {
  QTemporaryDir base;
  auto dialog = Open();
  QString before;
  GetPdfPathSetting(before);
  chosenFile = QDir(base.path()).filePath(QStringLiteral("Reports/dat.pdf"));
  dialog->hospital.nameEdit->setText(QStringLiteral("not stored"));
  dialog->others.pdfButton->click();
  EXPECT_EQ(proposedFolder, before);
  EXPECT_EQ(proposedFile, QStringLiteral("dat.pdf"));
  EXPECT_EQ(dialog->others.pdfFolderLabel->text(), QDir(base.path()).filePath(QStringLiteral("Reports")));
  dialog->cancelButton->click();
  QString pdf, hospital;
  GetPdfPathSetting(pdf);
  GetHospitalSetting(hospital);
  EXPECT_EQ(pdf, QDir(base.path()).filePath(QStringLiteral("Reports")));
  EXPECT_NE(hospital, QStringLiteral("not stored"));
}

TEST_F(SettingsDialog, RecordLengthArrowsActOnTheValueAndOkChecksTheRange) {
  SetRaw("Auto Record Length", 100);
  auto dialog = Open();
  dialog->others.lengthUp->click();
  EXPECT_EQ(dialog->others.lengthEdit->text(), QStringLiteral("101"));
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(kStrNumberRange).arg(5).arg(100));
  EXPECT_EQ(RawValue("Auto Record Length").toInt(), 100);
  // The arrows start from the value, not from text typed since.
  dialog->others.lengthEdit->setText(QStringLiteral("50"));
  dialog->others.lengthDown->click();
  EXPECT_EQ(dialog->others.lengthEdit->text(), QStringLiteral("100"));
  dialog->others.lengthEdit->setText(QStringLiteral("ten"));
  messages.clear();
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], LoadString(kStrWholeNumber));
}

TEST_F(SettingsDialog, DisplayLayoutStoredOutsideItsChoicesTicksNothingAndIsWrittenAgain) {
  SetRaw("Display Mode", 7);
  auto dialog = Open();
  EXPECT_EQ(dialog->display.layoutGroup->Chosen(), -1);
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(RawValue("Display Mode").toInt(), 7);
}

TEST_F(SettingsDialog, PrintColourSwitchesDecideTheSwatchesAndButtons) {
  SetRaw("Print Color Report", 1);
  SetRaw("Print Grid Dot", 1);
  auto dialog = Open();
  EXPECT_TRUE(dialog->print.wideButton->isEnabled());
  dialog->print.colourCheck->click();  // now cleared
  EXPECT_FALSE(dialog->print.wideButton->isEnabled());
  EXPECT_FALSE(dialog->print.defaultButton->isEnabled());
  EXPECT_EQ(dialog->print.wideSwatch->Colour(), Rgb(20, 20, 20));
  EXPECT_EQ(dialog->print.thinSwatch->Colour(), Rgb(0, 0, 0));
  dialog->print.colourCheck->click();  // ticked again
  chosenColour = Rgb(10, 20, 30);
  dialog->print.thinButton->click();
  EXPECT_EQ(dialog->print.thinSwatch->Colour(), Rgb(10, 20, 30));
  dialog->print.defaultButton->click();
  EXPECT_EQ(dialog->print.thinSwatch->Colour(), Rgb(252, 214, 222));
  ASSERT_TRUE(PressOk(*dialog));
  ColorRef wide = 0, thin = 0;
  GetPrintGridColorForColorReportSettings(wide, thin);
  EXPECT_EQ(thin, Rgb(252, 214, 222));
}

TEST_F(SettingsDialog, ColourEditedInTheUsersSchemeIsWrittenTwice) {
  auto dialog = Open();
  EXPECT_FALSE(dialog->colour.chooseButtons[0]->isEnabled());
  dialog->colour.ChooseScheme(3);
  ASSERT_TRUE(dialog->colour.chooseButtons[CEcgColorSetDlg::kWave]->isEnabled());
  chosenColour = Rgb(200, 10, 10);
  dialog->colour.chooseButtons[CEcgColorSetDlg::kWave]->click();
  EXPECT_EQ(dialog->colour.swatches[CEcgColorSetDlg::kWave]->Colour(), Rgb(200, 10, 10));
  ASSERT_TRUE(PressOk(*dialog));
  int32_t scheme = 0;
  ColorRef background, wave, wide, thin, text;
  GetEcgColorSettings(scheme, background, wave, wide, thin, text);
  EXPECT_EQ(scheme, 3);
  EXPECT_EQ(wave, Rgb(200, 10, 10));
  GetOptionEcgColorSettings(background, wave, wide, thin, text);
  EXPECT_EQ(wave, Rgb(200, 10, 10));
}

TEST_F(SettingsDialog, StoredSchemeOutsideTheListIsWrittenAsMinusOne) {
  SetRaw("ECG Color Configure Num", 6);
  auto dialog = Open();
  EXPECT_EQ(dialog->colour.schemeList->currentIndex(), -1);
  EXPECT_TRUE(dialog->colour.chooseButtons[0]->isEnabled());
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(RawValue("ECG Color Configure Num").toInt(), -1);
}

TEST_F(SettingsDialog, EnterInsideAPageNeitherClosesThePageNorTheDialog) {
  auto dialog = Open();
  for (SettingsPage* page : {static_cast<SettingsPage*>(&dialog->hospital), static_cast<SettingsPage*>(&dialog->pace)}) {
    dialog->frame->setCurrentWidget(page);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QWidget* target = page == &dialog->hospital ? static_cast<QWidget*>(dialog->hospital.nameEdit) : page;
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
  }
}

}  // namespace
