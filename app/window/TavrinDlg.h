#pragma once
// CTavrinDlg: the workstation's main window. It owns the acquisition object,
// the record on screen, the display gain and speed, the screen geometry
// (5 pixels per millimetre of paper) and the images everything is drawn into.
//
// The window draws into a backing image that stands for the screen: every
// painter draws there, paintEvent copies it out. All of it runs on the UI
// thread; the acquisition and device-search threads reach the window only by
// posted WindowMessageEvents.

#include "app/acquisition/ECGSample.h"
#include "app/measure/MeasureTools.h"
#include "app/controls/GainSpeed.h"
#include "app/review/LeadLayouts.h"
#include "app/review/SampleWindow.h"
#include "app/settings/ColorRef.h"
#include "app/storage/ECGInfo.h"
#include "app/transfer/ServerFileQuery.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class CDocManageDlg;
class CMsgDlg;
struct ReportPageInfo;
class QMenu;
class QScrollBar;
class QToolBar;
namespace tavrin::sound {
class SoundPlayer;
}
namespace acquisition {
class AcquisitionEnvironment;
class AcquisitionOwner;
}  // namespace acquisition

// What the user is told when a recording is stopped before its first whole
// second was stored (during the filters' warm-up): there is no record.
inline const QString kNothingRecordedMessage =
    QStringLiteral("心電図が記録されていないため、保存・印刷・出力しませんでした。");

// The notice while a save writes its row: a database another program holds
// locked can keep it waiting, and the window paints meanwhile.
inline const QString kSavingNotice = QStringLiteral("保存中...");

// The record-time box's last drawn seconds, program-wide: -1 forces a repaint.
extern int32_t LastDrawnRecordSeconds;

class CTavrinDlg : public QDialog {
  Q_OBJECT
 public:
  // environment: the settings and sound the acquisition reads (the program's
  // settings store when none is given); usbBridge: the USB bridge library
  // (the system's when none is given).
  explicit CTavrinDlg(QWidget* parent = nullptr,
                      std::unique_ptr<acquisition::AcquisitionEnvironment> environment = nullptr,
                      tavrin::usb::UsbBridge* usbBridge = nullptr);
  ~CTavrinDlg() override;

  // The window's set-up before it runs: shows it maximised, makes the
  // toolbar, fonts, images, timers and the notice window. False when the
  // set-up stopped early (toolbar or acquisition object could not be made).
  bool OnInitDialog();

  // ---- Commands (also reached by their keys and toolbar buttons) ----
  void OnCommand(int id);
  void OnStartRecording();
  void OnStopRecording();
  void OnSaveRecord();     // saving comes with the record manager's work
  void OnPrint();          // F6: the report in "Print Format", or the handheld print-file manager for 10
  void OnPdaPrintFiles();  // command 32850: the handheld print-file manager
  void OnReanalyse();      // F8: the re-analysis dialog
  void OnSettings();       // F9: the settings dialog, then the settings in memory read again
  void OnLeadsDialog();    // F10: the lead-set dialog
  void OnRecordManager();  // F11: the record manager, then its record reviewed or a new examination started
  void OnExit();
  // Before the program ends (F12, the close box): true when it may end. A
  // record that was not saved, analysed or not, is offered for saving first:
  // "はい" saves it as F7 does (and ends only when it was saved), "いいえ"
  // lets it go, "キャンセル" keeps the review.
  bool ConfirmQuit();
  void OnLeadMenu(int id);
  // Display and filter commands: gain and speed live in gainSpeed, the
  // filter codes in the sample object; none of them writes a setting.
  void OnNextGain();
  void OnSetGain(int gain);
  void OnNextSpeed();
  void OnSetSpeed(int speed);
  void OnFilterItem(int id);
  void OnFilterButton();
  // The drop-down menu of a toolbar button with its check marks, or null
  // when the button shows none in this state. The caller owns the menu.
  QMenu* DropDownMenu(int buttonId);
  bool FillDropDown(QMenu* menu, int buttonId);
  void OnToolbarDropDown(int buttonId);
  void OnAbout();
  // A display, filter, lead-set or tool command: false for any other id.
  bool OnDisplayCommand(int id);
  // A left-button press at the point (client coordinates).
  void OnToolPress(QPoint point);
  // Timer 1's sounds: the electrode-off warning and the new-server-file beep.
  void PlayTimerSounds();
  void EscReset();
  void ShowConnectFailed();
  void ShowRecordWriteFailed();
  void ShowLinkLost();
  // A message box over the window, or showMessage when it is set.
  void ShowMessage(const QString& text);
  void OnDeviceSearchStatus(intptr_t status, intptr_t port);
  void OnNoticeUpdate(intptr_t kind, intptr_t mask);
  void OnTimer(int timer);
  // Timer 2: asks the FTP download server on a worker, one question at a
  // time; the answer sets newServerFiles when record files wait there.
  void QueryServerFiles();
  void OnHScroll(int code, int position);
  // Stops a running recording first, then lets the window close.
  void done(int result) override;

  // ---- The recording's analysis and review ----
  // seconds, rate: the record's length and samples per second, as its file
  // says; those of the last recording when not given.
  bool AnalyseTempRecord(int seconds = -1, int rate = -1);
  void LoadTempRecord();
  // Whole seconds the widest lead box shows at the current speed.
  int SecondsOnScreen() const;
  // Fills out with 12 lead windows of the temporary record file (or the
  // template beats for -1, -1); false when there is nothing to read.
  bool ReadSampleWindow(SampleWindow& out, int startMs, int lengthMs);
  // The patient dialog's place at F1: true when the start may go on.
  bool RunPatientDialog();

  // ---- Drawing ----
  void LayoutWaveArea();
  void PrepareSweepBuffers();
  void OnNewSamples();
  void Redraw();
  void DrawReportPanel(QPainter& image);
  void DrawPatientInfoBox(QPainter& target, int x, int y);
  void DrawRecordTimeBox(QPainter& target, int x, int y);
  void DrawHeartRateBox(QPainter& target, int x, int y);
  void DrawTraceSegment(QPainter& target, QPoint from, QPoint to);
  void DrawMarkerBar(QPainter& target, QPoint from, QPoint to);
  void ApplyFiltersWhileRecording(int32_t lowPass, int32_t highPass, int32_t notch);
  // The page renderer of printing, the preview and the exports: one page of
  // the record shown, format onto target (0.1 mm units) inside info's page.
  void RenderReportPage(QPainter& target, const ReportPageInfo& info, int format, bool toImage);

  // Runs the re-analysis dialog instead of its modal run (tests); returns its result.
  std::function<int(class CReAnlyDlg&)> runReanalysisDialog;
  // Where the window's messages go instead of a message box (tests).
  std::function<void(const QString&)> showMessage;
  // Runs the record manager instead of its modal loop (tests); returns its result.
  std::function<int(CDocManageDlg&)> runRecordManager;

  // The image that stands for the client area of the window.
  const QImage& Screen() const { return screen_; }
  QImage& MutableScreen() { return screen_; }
  // The measuring tools on the wave area.
  measure::MeasureTools& Tools() { return *tools_; }
  // Where the window's sounds go: the system's player unless a test set one.
  std::atomic<tavrin::sound::SoundPlayer*> soundPlayer{nullptr};
  tavrin::sound::SoundPlayer& Sounds();

  // ---- State (names as the rest of the program uses them) ----
  CMsgDlg* noticeWindow = nullptr;
  QScrollBar* scrollBar = nullptr;
  QToolBar* toolBar = nullptr;
  std::vector<LeadBox> m_leadBoxes;
  std::array<int32_t, 5> sweepX{};
  int32_t displayMode = 0;
  QImage matrixBuffer, rhythmBuffer, gridBuffer;
  bool buffersReady = false;
  int32_t gridStep = 5;
  int32_t panelWidth = 200;
  CGainSpeed gainSpeed;
  QRect m_clientRect;   // the drawing rectangle (client coordinates)
  QRect m_statusRect;   // the header strip
  QRect m_waveRect;     // the wave area
  QRect m_resultsRect;  // the panel rectangle
  uint8_t panelHidden = 1;
  int32_t m_colorScheme = 0;
  ColorRef m_textColor, m_waveColor, m_backColor, m_wideGridColor, m_thinGridColor;
  QImage m_digits;  // 13 glyphs of 13 x 20, white transparent
  QFont m_infoFont, m_hrFont, m_unitFont, m_smallFont;
  std::unique_ptr<acquisition::AcquisitionEnvironment> acquisitionEnvironment;
  CECGSample sample;
  CECGInfo record;
  uint16_t paperSize = 9;
  // Set while the server query finds files waiting: timer 1 then beeps.
  int32_t newServerFiles = 0;
  ServerFileQuery serverFileQuery{this};
  QImage windowImage;  // the last full redraw of the drawing rectangle
  QImage lensImage;
  int32_t recordSaved = 1;
  int32_t recordPresent = 0;
  int32_t patientEntered = 0;
  // A save that stored the record's file but not its row: the next save completes it.
  std::filesystem::path recordStoredWithoutRow;
  int32_t searchDots = 0;
  // The reviewed record's length and rate, as the review load read them
  // (0 seconds: no record under review). The scroll range ends earlier,
  // where the record's last screen begins.
  int32_t reviewSeconds = 0;
  int32_t reviewRate = 500;

 protected:
  bool event(QEvent* event) override;
  // The close box: a recording is stopped first (as F2 does), then ConfirmQuit.
  // While a save's row is being written the window stays.
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool CreateToolBar();
  void MakeTools();
  void AddDropDown(class QAction* action, int id);
  void LayoutControls();
  void CopyToScreen(const QImage& image, const QPoint& at);
  void BeginAcquisition(bool idle);
  void SweepStep(QPainter& screen, QPainter& matrix, QPainter& rhythm, bool buffered);
  void EraseColumn(QPainter& target, const QImage& source, int x);
  void DrawReviewTraces(QPainter& image);
  // The scroll range for the record under review, the layout and the speed.
  void UpdateReviewRange();
  // The screen emptied and the temporary record removed: nothing left to
  // review, save, print or export. The patient stays.
  void DiscardRecord();
  std::filesystem::path TempRecordFile() const;

  // The seconds the record-time box shows: live while recording, else the review's.
  int SecondsShown() const;
  bool TakeHeartRateChanged();

  QImage screen_;
  std::unique_ptr<MeasureHost> toolHost_;
  std::unique_ptr<measure::MeasureTools> tools_;
  bool heartRateChanged_ = true;
  // Set while a save's row is written on a worker (the window paints meanwhile).
  bool savingRow_ = false;
  QTimer timer1_;
  QTimer timer2_;
  std::unique_ptr<acquisition::AcquisitionOwner> owner_;
  bool initialised_ = false;
  QSize laidOutSize_;
};
