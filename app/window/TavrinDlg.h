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
#include "app/controls/GainSpeed.h"
#include "app/review/SampleWindow.h"
#include "app/settings/ColorRef.h"
#include "app/storage/ECGInfo.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class CMsgDlg;
class QScrollBar;
class QToolBar;
namespace acquisition {
class AcquisitionEnvironment;
class AcquisitionOwner;
}  // namespace acquisition

// One drawn lead: the box in client coordinates and the live trace's state.
struct LeadBox {
  int32_t left, top, right, bottom;
  int32_t traceX, traceY;  // the trace's last point
  int32_t lead;            // 0-11, an index into CurrentLeadSet
  int32_t inMatrix;        // 1 matrix or column box, 0 rhythm strip
  int32_t rising;          // 1 while the trace last moved up
  int32_t newSegment;      // 1: the next point starts a new line
  int32_t lastValue;       // low 16 bits: the last sample value drawn
};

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
  void OnPrint();          // printing is not built yet
  void OnReanalyse();      // the re-analysis dialog is not built yet
  void OnSettings();       // the settings dialog is not built yet
  void OnLeadsDialog();    // the lead-set dialog is not built yet
  void OnRecordManager();  // the record manager is not built yet
  void OnExit();
  void OnLeadMenu(int id);
  void EscReset();
  void ShowConnectFailed();
  void ShowRecordWriteFailed();
  // A message box over the window, or showMessage when it is set.
  void ShowMessage(const QString& text);
  void OnDeviceSearchStatus(intptr_t status, intptr_t port);
  void OnNoticeUpdate(intptr_t kind, intptr_t mask);
  void OnTimer(int timer);
  void OnHScroll(int code, int position);
  // Stops a running recording first, then lets the window close.
  void done(int result) override;

  // ---- The recording's analysis and review ----
  bool AnalyseTempRecord();
  void LoadTempRecord();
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
  void ChangeFilters(int32_t lowPass, int32_t highPass, int32_t notch);

  // Where the window's messages go instead of a message box (tests).
  std::function<void(const QString&)> showMessage;

  // The image that stands for the client area of the window.
  const QImage& Screen() const { return screen_; }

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
  int32_t m_toolMode = 0, m_toolActive = 0;
  QRect m_selRect;
  int32_t newServerFiles = 0;
  QImage windowImage;  // the last full redraw of the drawing rectangle
  QImage lensImage;
  int32_t recordSaved = 1;
  int32_t recordPresent = 0;
  int32_t patientEntered = 0;
  // A save that stored the record's file but not its row: the next save completes it.
  std::filesystem::path recordStoredWithoutRow;
  int32_t searchDots = 0;
  // The reviewed record's length and rate, as the review load read them.
  int32_t reviewSeconds = 0;
  int32_t reviewRate = 500;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool CreateToolBar();
  void LayoutControls();
  void CopyToScreen(const QImage& image, const QPoint& at);
  void DrawRun(QPainter& target, int x, int top, int n, const std::vector<QRgb>& column0,
               const std::vector<QRgb>& column1);
  void SweepStep(QPainter& screen, QPainter& matrix, QPainter& rhythm, bool buffered);
  void EraseColumn(QPainter& target, const QImage& source, int x);
  void DrawReviewTraces(QPainter& image);
  std::filesystem::path TempRecordFile() const;

  // The seconds the record-time box shows: live while recording, else the review's.
  int SecondsShown() const;
  bool TakeHeartRateChanged();

  QImage screen_;
  bool heartRateChanged_ = true;
  QTimer timer1_;
  QTimer timer2_;
  std::unique_ptr<acquisition::AcquisitionOwner> owner_;
  bool initialised_ = false;
  QSize laidOutSize_;
};
