// The main window's commands, the recording road from F1 to F2, the Esc
// reset, exit, the timers and the device-search and notice messages.
#include "app/window/TavrinDlg.h"

#include "app/print/ReportCommands.h"
#include "app/records/DocManageDlg.h"
#include "app/review/StringTable.h"
#include "app/save/SaveDocDlg.h"
#include "app/save/SaveRecord.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/PatientSettings.h"
#include "app/settings/TransferSettings.h"
#include "app/settingsdlg/LeadsSetDlg.h"
#include "app/settingsdlg/SystemSetDlg.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/transfer/AfterSaveUpload.h"
#include "app/transfer/ServerFileQuery.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/WindowPaintingWait.h"
#include "app/window/CommandIds.h"
#include "app/window/MsgDlg.h"
#include "app/window/RecordAnalysis.h"
#include "app/window/TavrinApp.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <cstring>

namespace {

// What the report commands need of the window, taken afresh for each command.
ReportCommands Reports(CTavrinDlg& window, const std::filesystem::path& recordFile) {
  ReportContext context;
  context.record = &window.record;
  context.gainSpeed = &window.gainSpeed;
  std::string filterText;
  window.sample.GetFilterText(filterText);
  context.filterCaption = QString::fromStdString(filterText);
  context.currentFormat = IsCurrentFormatRecord(recordFile);
  context.idle = window.sample.IsIdle();
  // The pages end where the record ends, not where the scroll range does.
  context.scroll = ReviewScroll{window.scrollBar->minimum(), window.reviewSeconds, window.scrollBar->value()};
  context.recordFile = recordFile;
  context.leadSet = &CurrentLeadSet;
  context.parent = &window;
  context.renderPage = [&window](QPainter& target, const ReportPageInfo& info, int format, bool toImage) {
    window.RenderReportPage(target, info, format, toImage);
  };
  return ReportCommands(context, DefaultReportServices(&window));
}

// The patient dialog; false on cancel. At the start of an examination it
// begins on an empty form (the captions, the gender chosen last, today's
// date) whatever record was on screen, and the answers begin a fresh record;
// the save's question shows the record under review's patient fields and only
// completes them.
bool AskPatient(QWidget* parent, CECGInfo& record, bool freshRecord) {
  CSaveDocDlg dialog(parent);
  if (freshRecord) {
    GetOptionSettings(dialog.m_caption1, dialog.m_caption2);
    GetDefaultGenderSettings(dialog.m_gender, dialog.m_genderIndex);
  } else {
    dialog.m_patientId = record.m_patientId;
    dialog.m_name = record.m_patientName;
    dialog.m_age = record.m_age;
    dialog.m_gender = record.m_gender;
    dialog.m_genderIndex = record.m_genderIndex;
    dialog.m_clinicNo = record.m_clinicNo;
    dialog.m_hospitalNo = record.m_hospitalNo;
    dialog.m_item1 = record.m_item1;
    dialog.m_item2 = record.m_item2;
    dialog.m_caption1 = record.m_item1Caption;
    dialog.m_caption2 = record.m_item2Caption;
    dialog.m_birthday = record.m_birthday.date();
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  if (freshRecord) record.Reset();
  record.m_patientId = dialog.m_patientId;
  record.m_patientName = dialog.m_name;
  record.m_age = dialog.m_age;
  record.m_gender = dialog.m_gender;
  record.m_genderIndex = dialog.m_genderIndex;
  record.m_clinicNo = dialog.m_clinicNo;
  record.m_hospitalNo = dialog.m_hospitalNo;
  record.m_item1 = dialog.m_item1;
  record.m_item2 = dialog.m_item2;
  record.m_birthday = dialog.m_birthday.isValid() ? QDateTime(dialog.m_birthday, QTime(0, 0)) : QDateTime();
  return true;
}

}  // namespace

void CTavrinDlg::OnCommand(int id) {
  switch (id) {
    case kCmdStart: OnStartRecording(); break;
    case kCmdStop: OnStopRecording(); break;
    case kCmdPrint: OnPrint(); break;
    case kCmdSave: OnSaveRecord(); break;
    case kCmdReanalyse: OnReanalyse(); break;
    case kCmdSettings: OnSettings(); break;
    case kCmdLeads: OnLeadsDialog(); break;
    case kCmdRecordManager: OnRecordManager(); break;
    case kCmdExit: OnExit(); break;
    case kCmdHandheldPrint: OnPdaPrintFiles(); break;
    case kSysCmdAbout: OnAbout(); break;
    default:
      if (OnDisplayCommand(id)) break;
      if (PrintMenuFormat(id) >= 0) Reports(*this, TempRecordFile()).PrintFormat(PrintMenuFormat(id));
      else if (sample.IsIdle() && PdfMenuFormat(id) >= 0) Reports(*this, TempRecordFile()).ExportPdf(PdfMenuFormat(id), false);
      else if (sample.IsIdle() && JpegMenuFormat(id) >= 0) Reports(*this, TempRecordFile()).ExportJpeg(JpegMenuFormat(id), false);
      break;
  }
}

bool CTavrinDlg::RunPatientDialog() { return AskPatient(this, record, true); }

void CTavrinDlg::OnStartRecording() {
  if (!initialised_) return;
  const bool idle = sample.IsIdle();
  if (idle) {
    int32_t fillFirst = 1;
    GetFillPatientInformationFirstSetting(fillFirst);
    if (patientEntered == 0) {
      if (fillFirst != 0) {
        if (!RunPatientDialog()) return;
        patientEntered = 1;
      } else {
        // No patient was entered for this examination: whatever patient the
        // record on screen had (an opened stored record's) stays with it.
        record.Reset();
      }
    }
    int32_t autoSave = 0;
    GetAutoSaveSetting(autoSave);
    if (autoSave == 0) patientEntered = 1;
    int32_t gain = 10, speed = 250;
    GetDisplayGainSetting(gain);
    GetDisplaySpeedSetting(speed);
    gainSpeed.SetGain(gain);
    gainSpeed.SetSpeed(speed);
  }

  BeginAcquisition(idle);
}

// The start of an acquisition from an empty screen: the record's time is now,
// and the record is a new one (no row) until it is saved.
void CTavrinDlg::BeginAcquisition(bool idle) {
  int opened = 0;
  if (!idle) {
    // A recording that has ended itself meanwhile (its length reached, its
    // link lost) is completed as recorded rather than emptied: its stop is
    // already posted and no thread would fill the restarted one.
    opened = sample.OpenDevice(1);
    if (opened == 0 && sample.RecordingEnded()) {
      OnStopRecording();
      return;
    }
  }
  record.BeginNewRecording();
  record.m_examTime = QDateTime::currentDateTime();
  std::error_code error;
  // A restart has made its file anew already.
  if (idle) std::filesystem::remove(TempRecordFile(), error);
  reviewSeconds = 0;
  scrollBar->setRange(0, 0);
  sample.SetOwner(owner_.get());
  panelHidden = 1;
  heartRateChanged_ = true;
  sample.SetDisplayStep(static_cast<int16_t>(60000 / (gridStep * gainSpeed.GetSpeed())));

  const int restart = idle ? 0 : 1;
  if (idle) opened = sample.OpenDevice(0);
  if (opened != 0) {
    sample.StartAcquisition(restart);
  } else if (sample.RecordWriteError() != 0) {
    ShowRecordWriteFailed();
  } else if (sample.LinkKind() == 0) {
    sample.StartPortSearch(owner_.get());
  } else {
    ShowConnectFailed();
  }
  recordSaved = 0;
  recordPresent = 1;
  recordStoredWithoutRow.clear();
  LastDrawnRecordSeconds = -1;
  Redraw();
}

void CTavrinDlg::ShowConnectFailed() { ShowMessage(LoadString(sample.LinkKind() == 1 ? 103 : 102)); }

void CTavrinDlg::ShowRecordWriteFailed() {
  const int error = sample.RecordWriteError();
  ShowMessage(QStringLiteral("心電図を書き込めなかったため、記録を中止しました。この記録は保存されていません。\n%1\n%2")
                  .arg(QString::fromLocal8Bit(std::strerror(error)), QString::fromStdString(TempRecordFile().string())));
}

void CTavrinDlg::ShowLinkLost() {
  ShowMessage(QStringLiteral("アンプからの応答がありません。記録を停止しました。"));
}

void CTavrinDlg::ShowMessage(const QString& text) {
  if (showMessage)
    showMessage(text);
  else
    QMessageBox::warning(this, QStringLiteral("Tavrin"), text);
}

void CTavrinDlg::OnStopRecording() {
  if (!initialised_ || sample.IsIdle()) return;
  scrollBar->setRange(0, 0);
  sample.StopAndSave();
  noticeWindow->HideMessage();
  sample.ClearElectrodeOffSoundRequest();
  if (sample.RecordWriteError() != 0) {
    // The file holds no record: nothing to review, save, print or export.
    recordPresent = 0;
    Redraw();
    ShowRecordWriteFailed();
    return;
  }
  if (sample.SecondsRecorded() == 0) {
    // Stopped during the filters' warm-up: the file holds no sample, so there
    // is nothing to review, save, print or export.
    DiscardRecord();
    if (sample.LinkLost()) ShowLinkLost();
    ShowMessage(kNothingRecordedMessage);
    return;
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  AnalyseTempRecord();
  QApplication::restoreOverrideCursor();

  panelHidden = 0;
  LoadTempRecord();
  // The amplifier fell silent: the user learns why the recording ended
  // early before anything else happens with the record.
  if (sample.LinkLost()) ShowLinkLost();

  int32_t autoSave = 0, autoPrint = 1, autoExport = 2;
  GetAutoSaveSetting(autoSave);
  GetAutoPrintSetting(autoPrint);
  GetAutoExportSetting(autoExport);
  if (autoSave == 0) OnSaveRecord();
  // "Auto Print" and "Auto Export" are read by the report commands themselves;
  // an automatic print in "Print Format" 10 opens the handheld print-file manager as F6 does.
  if (!Reports(*this, TempRecordFile()).ReportAfterStop()) OnPdaPrintFiles();
}

bool CTavrinDlg::AnalyseTempRecord(int seconds, int rate) {
  AnalysisInput input;
  input.file = TempRecordFile();
  input.secondsRecorded = seconds >= 0 ? seconds : sample.SecondsRecorded();
  input.sampleRate = rate > 0 ? rate : sample.SamplesPerSecond();
  input.leadSet = CurrentLeadSet;
  int32_t heartRate = 0;
  if (!AnalyseRecordFile(input, record, heartRate)) return false;
  CurrentHeartRate.store(heartRate);
  return true;
}

void CTavrinDlg::OnSaveRecord() {
  RecordSaver saver;
  saver.askPatient = [this](CECGInfo& target) { return AskPatient(this, target, false); };
  saver.runDatabaseWork = [this](const std::function<void()>& work) {
    savingRow_ = true;
    if (noticeWindow) noticeWindow->ShowText(kSavingNotice);
    RunWhileWindowPaints(work);
    if (noticeWindow) noticeWindow->HideMessage();
    savingRow_ = false;
  };
  SaveState state{recordPresent != 0, recordSaved != 0, patientEntered != 0, sample.IsIdle(), sample.SecondsRecorded(),
                  recordStoredWithoutRow};
  const SaveOutcome outcome = saver.Save(record, state, TempRecordFile());
  recordSaved = state.recordSaved ? 1 : 0;
  recordStoredWithoutRow = state.storedWithoutRow;
  patientEntered = state.patientEntered ? 1 : 0;
  switch (outcome.status) {
    case SaveStatus::AlreadySaved: ShowSaveNotice(this, outcome.message); break;
    case SaveStatus::Failed: ShowMessage(outcome.message); break;
    case SaveStatus::Saved:
      Redraw();
      if (outcome.uploadTargets != 0) {
        AfterSaveOptions options;
        options.showMessage = [this](const QString& text) { ShowMessage(text); };
        UploadRecordAfterSave(this, outcome.storedPath, outcome.rowId, outcome.uploadTargets, options);
      }
      ShowSaveNotice(this, outcome.message);
      break;
    default: break;
  }
}
void CTavrinDlg::OnPrint() {
  if (!sample.IsIdle()) return;
  // false: "Print Format" 10 stands for the handheld print-file manager.
  if (!Reports(*this, TempRecordFile()).Print()) OnPdaPrintFiles();
}
void CTavrinDlg::OnSettings() {
  CSystemSetDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  // What the window keeps in memory of the settings is read again.
  GetEcgColorSettings(m_colorScheme, m_backColor, m_waveColor, m_wideGridColor, m_thinGridColor, m_textColor);
  int32_t gain = 10, speed = 250;
  GetDisplayGainSetting(gain);
  GetDisplaySpeedSetting(speed);
  gainSpeed.SetGain(gain);
  gainSpeed.SetSpeed(speed);
  GetHospitalSetting(record.m_hospital);
  // The pacemaker level is taken by the acquisition from the settings when a recording (re)starts.
  int32_t highPass = 14, lowPass = 12, notch = 2;
  GetHpFilterNumSetting(highPass);
  GetLpFilterNumSetting(lowPass);
  GetNotchFilterNumSetting(notch);
  // A reviewed record keeps its own filters on screen and on paper; the next
  // start reads the new ones from the settings.
  if (!sample.IsIdle())
    ApplyFiltersWhileRecording(lowPass, highPass, notch);
  else if (recordPresent == 0)
    sample.SetFilters(lowPass, highPass, notch);
  Redraw();
}

void CTavrinDlg::OnLeadsDialog() {
  CLeadsSetDlg dialog(this);
  if (dialog.exec() == QDialog::Accepted) Redraw();
}
void CTavrinDlg::OnRecordManager() {
  if (!initialised_ || !sample.IsIdle()) return;
  // The manager fetches what waits: an answer still on its way is stale.
  newServerFiles = 0;
  serverFileQuery.DropAnswer();
  CDocManageDlg manager(&record, this);
  manager.batchWorker = [] { return GetProgressModual(); };
  const int result = runRecordManager ? runRecordManager(manager) : manager.exec();
  if (result != QDialog::Accepted) return;
  if (manager.newExamination != 0) {
    // The manager has given the record the listed patient's data.
    patientEntered = 1;
    BeginAcquisition(true);
  } else if (manager.recordOpened != 0) {
    recordSaved = 1;
    recordPresent = 1;
    // The opened record's patient is not the next examination's: F1 asks anew.
    patientEntered = 0;
    CurrentHeartRate.store(record.m_hr);
    LoadTempRecord();
  }
}

void CTavrinDlg::OnLeadMenu(int id) {
  if (id < kCmdLeadSetFirst || id > kCmdLeadSetLast) return;
  SetLeadSet(static_cast<unsigned>(id - kCmdLeadSetFirst), true);
  Redraw();
}

void CTavrinDlg::EscReset() {
  if (!initialised_ || !sample.IsIdle()) return;
  record.Reset();
  sample.Init();
  int32_t gain = 10, speed = 250;
  GetDisplayGainSetting(gain);
  GetDisplaySpeedSetting(speed);
  gainSpeed.SetGain(gain);
  gainSpeed.SetSpeed(speed);
  patientEntered = 0;
  DiscardRecord();
}

void CTavrinDlg::DiscardRecord() {
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);
  scrollBar->setRange(0, 0);
  panelHidden = 1;
  LastDrawnRecordSeconds = 0;
  reviewSeconds = 0;
  CurrentHeartRate.store(-1);
  recordPresent = 0;
  recordStoredWithoutRow.clear();
  Redraw();
}

void CTavrinDlg::OnExit() {
  if (!initialised_ || !sample.IsIdle()) return;
  if (!ConfirmQuit()) return;
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);
  timer1_.stop();
  timer2_.stop();
  delete noticeWindow;
  noticeWindow = nullptr;
  done(QDialog::Accepted);
}

bool CTavrinDlg::ConfirmQuit() {
  // Every record F7 would save is worth the question, analysed or not; Esc
  // is the way to discard one without being asked.
  if (recordPresent == 0 || recordSaved != 0) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrin"), QStringLiteral("保存しますか?"), QMessageBox::NoButton,
                  this);
  QAbstractButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
  QAbstractButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
  QAbstractButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
  box.setDefaultButton(qobject_cast<QPushButton*>(yes));
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == no) return true;
  if (box.clickedButton() != yes) return false;
  OnSaveRecord();
  return recordSaved != 0;
}

void CTavrinDlg::OnTimer(int timer) {
  if (timer == 1) {
    PlayTimerSounds();
  } else if (timer == 2) {
    int32_t query = 0;
    GetIfQueryNetFileSetting(query);
    if (query != 0) {
      QueryServerFiles();
    } else {
      newServerFiles = 0;
      serverFileQuery.DropAnswer();
    }
  }
}

void CTavrinDlg::QueryServerFiles() {
  // A transfer has the network to itself; the next tick asks again.
  if (IsTransferUnderWay()) {
    newServerFiles = 0;
    return;
  }
  // A question still under way (a server slow to answer) is not asked again.
  serverFileQuery.Ask([this](bool waiting) { newServerFiles = waiting ? 1 : 0; });
}

void CTavrinDlg::OnDeviceSearchStatus(intptr_t status, intptr_t port) {
  switch (status) {
    case 0:
      if (noticeWindow) {
        static const char* const kDots[] = {".", "..", "..."};
        QString text = LoadString(61571);
        if (searchDots < 3) {
          text += QString::fromLatin1(kDots[searchDots]);
          ++searchDots;
        } else {
          searchDots = 0;
        }
        noticeWindow->ShowText(text);
      }
      break;
    case 1:
      if (noticeWindow) noticeWindow->HideMessage();
      sample.AcceptFoundPort(static_cast<int>(port));
      Redraw();
      searchDots = 0;
      break;
    case 3:
      sample.CloseSearchThread();
      ShowConnectFailed();
      if (noticeWindow) noticeWindow->HideMessage();
      break;
    default:
      break;
  }
}

void CTavrinDlg::OnNoticeUpdate(intptr_t kind, intptr_t mask) {
  if (!noticeWindow) return;
  if (kind == static_cast<intptr_t>(acquisition::kNoticeConnecting))
    noticeWindow->ShowConnecting(true);
  else if (kind == static_cast<intptr_t>(acquisition::kNoticeElectrodes))
    noticeWindow->ShowLeadOff(static_cast<int32_t>(mask));
}

void CTavrinDlg::ApplyFiltersWhileRecording(int32_t lowPass, int32_t highPass, int32_t notch) {
  if (sample.IsIdle()) return;
  // The new filters settle before anything is stored again (the connecting
  // notice shows meanwhile); the restart then records from zero.
  if (!sample.SetFiltersWithWarmUp(lowPass, highPass, notch)) {
    // The recording has ended itself meanwhile: it is completed with the
    // filters it was recorded with; the next start reads the new ones.
    OnStopRecording();
    return;
  }
  Redraw();
  OnStartRecording();
}
