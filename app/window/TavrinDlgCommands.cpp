// The main window's commands, the recording road from F1 to F2, the Esc
// reset, exit, the timers and the device-search and notice messages.
#include "app/window/TavrinDlg.h"

#include "app/review/StringTable.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/TransferSettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/window/CommandIds.h"
#include "app/window/MsgDlg.h"
#include "app/window/RecordAnalysis.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QScrollBar>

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
    default:
      if (id >= kCmdLeadSetFirst && id <= kCmdLeadSetLast) OnLeadMenu(id);
      // Speed, gain, filter, print-format, export and tool commands arrive
      // with their own dialogs and menus.
      break;
  }
}

bool CTavrinDlg::RunPatientDialog() {
  // The patient dialog comes with the saving work; until then the start goes
  // on with the patient data the record holds.
  return true;
}

void CTavrinDlg::OnStartRecording() {
  if (!initialised_) return;
  const bool idle = sample.IsIdle();
  if (idle) {
    int32_t fillFirst = 1;
    GetFillPatientInformationFirstSetting(fillFirst);
    if (fillFirst != 0 && patientEntered == 0) {
      if (!RunPatientDialog()) return;
      patientEntered = 1;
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

  record.m_examTime = QDateTime::currentDateTime();
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);
  scrollBar->setRange(0, 0);
  sample.SetOwner(owner_.get());
  panelHidden = 1;
  heartRateChanged_ = true;
  sample.SetDisplayStep(static_cast<int16_t>(60000 / (gridStep * gainSpeed.GetSpeed())));

  const int restart = idle ? 0 : 1;
  if (sample.OpenDevice(restart) != 0) {
    sample.StartAcquisition(restart);
  } else if (sample.LinkKind() == 0) {
    sample.StartPortSearch(owner_.get());
  } else {
    ShowConnectFailed();
  }
  recordSaved = 0;
  recordPresent = 1;
  LastDrawnRecordSeconds = -1;
  Redraw();
}

void CTavrinDlg::ShowConnectFailed() {
  QMessageBox::warning(this, QStringLiteral("Tavrin"), LoadString(sample.LinkKind() == 1 ? 103 : 102));
}

void CTavrinDlg::OnStopRecording() {
  if (!initialised_ || sample.IsIdle()) return;
  scrollBar->setRange(0, 0);
  sample.StopAndSave();
  noticeWindow->HideMessage();

  QApplication::setOverrideCursor(Qt::WaitCursor);
  AnalyseTempRecord();
  QApplication::restoreOverrideCursor();

  panelHidden = 0;
  LoadTempRecord();

  int32_t autoSave = 0, autoPrint = 1, autoExport = 2;
  GetAutoSaveSetting(autoSave);
  GetAutoPrintSetting(autoPrint);
  GetAutoExportSetting(autoExport);
  if (autoSave == 0) OnSaveRecord();
  if (autoPrint == 0) OnPrint();
  // The automatic PDF or JPEG export arrives with the export work.
}

bool CTavrinDlg::AnalyseTempRecord() {
  AnalysisInput input;
  input.file = TempRecordFile();
  input.secondsRecorded = sample.SecondsRecorded();
  input.sampleRate = sample.SamplesPerSecond();
  input.leadSet = CurrentLeadSet;
  int32_t heartRate = 0;
  if (!AnalyseRecordFile(input, record, heartRate)) return false;
  CurrentHeartRate.store(heartRate);
  return true;
}

void CTavrinDlg::OnSaveRecord() {
  // Saving (record file copy and database row) arrives with the saving work.
}
void CTavrinDlg::OnPrint() {}
void CTavrinDlg::OnReanalyse() {}
void CTavrinDlg::OnSettings() {}
void CTavrinDlg::OnLeadsDialog() {}
void CTavrinDlg::OnRecordManager() {
  if (!sample.IsIdle()) return;
  newServerFiles = 0;
}

void CTavrinDlg::OnLeadMenu(int id) {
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
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);
  scrollBar->setRange(0, 0);
  panelHidden = 1;
  LastDrawnRecordSeconds = 0;
  reviewSeconds = 0;
  CurrentHeartRate.store(-1);
  recordPresent = 0;
  patientEntered = 0;
  Redraw();
}

void CTavrinDlg::OnExit() {
  if (!initialised_ || !sample.IsIdle()) return;
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);
  timer1_.stop();
  timer2_.stop();
  delete noticeWindow;
  noticeWindow = nullptr;
  done(QDialog::Accepted);
}

void CTavrinDlg::OnTimer(int timer) {
  if (timer == 1) {
    int32_t warn = 1;
    GetLeadsOffWarnSetting(warn);
    // The electrode-off sound needs the sound platform, which is not built yet.
    if (newServerFiles != 0) QApplication::beep();
  } else if (timer == 2) {
    newServerFiles = 0;
    int32_t query = 0;
    GetIfQueryNetFileSetting(query);
    // The server-file query arrives with the transfer work.
  }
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

void CTavrinDlg::ChangeFilters(int32_t lowPass, int32_t highPass, int32_t notch) {
  if (sample.IsIdle()) return;
  sample.SetFilters(lowPass, highPass, notch);
  Redraw();
  OnStartRecording();
}
