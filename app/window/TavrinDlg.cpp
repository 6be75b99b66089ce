// The main window's construction, set-up, event routing and keys.
#include "app/window/TavrinDlg.h"

#include "app/fonts/DrawingFonts.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/settings/DisplaySettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/acquisition/qt/ProgramAcquisitionEnvironment.h"
#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/window/CommandIds.h"
#include "app/window/MsgDlg.h"
#include "app/window/PopupMenus.h"
#include "app/window/WindowMessages.h"
#include "platform/paths/Paths.h"
#include "platform/sound/SoundPlayer.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

CTavrinDlg::CTavrinDlg(QWidget* parent, std::unique_ptr<acquisition::AcquisitionEnvironment> environment,
                       tavrin::usb::UsbBridge* usbBridge)
    : QDialog(parent),
      acquisitionEnvironment(environment ? std::move(environment)
                                         : std::make_unique<acquisition::ProgramAcquisitionEnvironment>(
                                               // On the acquisition thread: the player is safe there.
                                               [this] { Sounds().Play(tavrin::sound::Sound::Beat); })),
      sample(*acquisitionEnvironment, usbBridge ? *usbBridge : tavrin::usb::SystemUsbBridge()),
      owner_(std::make_unique<acquisition::QtAcquisitionOwner>(this)) {
  m_colorScheme = 0;
  m_textColor = Rgb(128, 255, 255);
  m_waveColor = Rgb(0, 255, 0);
  m_backColor = Rgb(0, 60, 60);
  m_wideGridColor = Rgb(0, 100, 100);
  m_thinGridColor = Rgb(0, 70, 70);
  GetEcgColorSettings(m_colorScheme, m_backColor, m_waveColor, m_wideGridColor, m_thinGridColor, m_textColor);
  setWindowIcon(QIcon(QStringLiteral(":/images/tavrin.png")));
  setFocusPolicy(Qt::StrongFocus);
  timer1_.setInterval(1000);
  timer2_.setInterval(30000);
  connect(&timer1_, &QTimer::timeout, this, [this] { OnTimer(1); });
  connect(&timer2_, &QTimer::timeout, this, [this] { OnTimer(2); });
  MakeTools();
}

CTavrinDlg::~CTavrinDlg() {
  // The threads post to this window: end them before anything goes.
  sample.Close();
}

std::filesystem::path CTavrinDlg::TempRecordFile() const {
  return tavrin::paths::WorkingFolder() / LoadString(111).toStdString();
}

bool CTavrinDlg::OnInitDialog() {
  setWindowTitle(QStringLiteral("Tavrin"));
  if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
  showMaximized();
  screen_ = QImage(size(), QImage::Format_RGB32);
  screen_.fill(kColor3dFace);

  m_infoFont = ScreenFont(LoadString(61463), 16);
  // Each digit of the rate sits in a fixed 20-px cell: the face is narrowed
  // until neighbouring digits keep a visible gap.
  m_hrFont = tavrin::fonts::FitDigitsToStep(ScreenFont(QStringLiteral("Impact"), 48, true), 20, 3);
  m_unitFont = ScreenFont(QStringLiteral("Impact"), 24, true);
  m_smallFont = ScreenFont(QStringLiteral("Verdana"), 10);

  scrollBar = new QScrollBar(Qt::Horizontal, this);
  scrollBar->setObjectName(QStringLiteral("scrollBar1000"));
  scrollBar->setFocusPolicy(Qt::NoFocus);
  scrollBar->setRange(0, 0);
  connect(scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    // The bar moves first; the handler sets the position it decides on.
    const int requested = scrollBar->sliderPosition();
    OnHScroll(action, requested);
  });
  if (!CreateToolBar()) return false;

  int32_t gain = 10, speed = 250;
  GetDisplayGainSetting(gain);
  GetDisplaySpeedSetting(speed);
  gainSpeed.SetGain(gain);
  gainSpeed.SetSpeed(speed);

  LayoutControls();
  // Children made after the window was shown show only when asked.
  toolBar->show();
  scrollBar->show();
  SetLeadSet(0, true);
  LayoutWaveArea();

  m_digits = QImage(QStringLiteral(":/images/digits.png")).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < m_digits.height(); ++y)
    for (int x = 0; x < m_digits.width(); ++x)
      if ((m_digits.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) m_digits.setPixel(x, y, qRgba(0, 0, 0, 0));

  record.Reset();
  if (!sample.Init()) return false;
  std::error_code error;
  std::filesystem::remove(TempRecordFile(), error);

  // The sound player is made here, on the UI thread, before the acquisition
  // thread can ask it for a beat.
  Sounds();
  timer1_.start();
  timer2_.start();
  recordSaved = 1;
  recordPresent = 0;
  patientEntered = 0;

  PrepareSweepBuffers();
  windowImage = QImage(m_clientRect.size(), QImage::Format_RGB32);
  lensImage = QImage(m_clientRect.size(), QImage::Format_RGB32);
  windowImage.fill(kColor3dFace);

  noticeWindow = new CMsgDlg(this);
  noticeWindow->CentreOverOwner();
  laidOutSize_ = size();
  initialised_ = true;
  Redraw();
  return true;
}

bool CTavrinDlg::CreateToolBar() {
  const bool narrow = screen_.width() < 1025;
  const int imageWidth = narrow ? 66 : 74;
  const QImage strip(narrow ? QStringLiteral(":/images/toolbar66.png") : QStringLiteral(":/images/toolbar74.png"));
  if (strip.isNull()) return false;
  toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("toolBar59392"));
  toolBar->setIconSize(QSize(imageWidth, 48));
  toolBar->setMovable(false);
  for (int i = 0; i < 12; ++i) {
    QImage image = strip.copy(i * imageWidth, 0, imageWidth, 48).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    const int id = kToolbarCommands[i];
    QAction* action = toolBar->addAction(QIcon(QPixmap::fromImage(image)), QString());
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    AddDropDown(action, id);
  }
  for (QToolButton* button : toolBar->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::NoFocus);
  toolBar->adjustSize();
  return true;
}

void CTavrinDlg::LayoutControls() {
  const int barHeight = scrollBar->sizeHint().height();
  scrollBar->setGeometry(0, height() - barHeight, width(), barHeight);
  const int toolHeight = toolBar->sizeHint().height();
  toolBar->setGeometry(0, 0, width(), toolHeight);
  m_clientRect = QRect(0, toolHeight + 2, width(), height() - barHeight - (toolHeight + 2));
  m_resultsRect = QRect(m_clientRect.left() + m_clientRect.width() - panelWidth, m_clientRect.top(), panelWidth,
                        m_clientRect.height());
}

void CTavrinDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (size().isEmpty()) return;
  if (screen_.size() != size()) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(kColor3dFace);
    QPainter painter(&resized);
    painter.drawImage(0, 0, screen_);
    screen_ = resized;
  }
  // A window manager may give the maximised window less than the screen
  // (its frame): the drawing follows the client area it really has.
  if (!initialised_ || size() == laidOutSize_) return;
  laidOutSize_ = size();
  LayoutControls();
  LayoutWaveArea();
  if (gridBuffer.size() != m_waveRect.size()) {
    buffersReady = false;
    PrepareSweepBuffers();
  }
  lensImage = QImage(m_clientRect.size(), QImage::Format_RGB32);
  Redraw();
}

void CTavrinDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isMinimized()) {
    const QIcon icon = windowIcon();
    const QSize iconSize(32, 32);
    icon.paint(&painter, QRect(rect().center() - QPoint(16, 16), iconSize));
    return;
  }
  painter.drawImage(0, 0, screen_);
}

void CTavrinDlg::CopyToScreen(const QImage& image, const QPoint& at) {
  QPainter painter(&screen_);
  painter.drawImage(at, image);
  update(QRect(at, image.size()));
}

bool CTavrinDlg::event(QEvent* event) {
  if (const auto* message = acquisition::AcquisitionEvent::From(event)) {
    const auto wParam = static_cast<intptr_t>(message->wParam());
    switch (static_cast<int>(message->message())) {
      case WmUserNewSamples: OnNewSamples(); break;
      case WmUserDeviceSearch: OnDeviceSearchStatus(wParam, message->lParam()); break;
      case WmUserNoticeUpdate: OnNoticeUpdate(wParam, message->lParam()); break;
      case WmCommand: OnCommand(static_cast<int>(wParam)); break;
      default: break;
    }
    return true;
  }
  return QDialog::event(event);
}

void CTavrinDlg::keyPressEvent(QKeyEvent* event) {
  static constexpr std::pair<int, int> kFunctionKeys[] = {
      {Qt::Key_F1, kCmdStart},   {Qt::Key_F2, kCmdStop},        {Qt::Key_F3, kCmdSpeed},
      {Qt::Key_F4, kCmdGain},    {Qt::Key_F5, kCmdFilter},      {Qt::Key_F6, kCmdPrint},
      {Qt::Key_F7, kCmdSave},    {Qt::Key_F8, kCmdReanalyse},   {Qt::Key_F9, kCmdSettings},
      {Qt::Key_F10, kCmdLeads},  {Qt::Key_F11, kCmdRecordManager}, {Qt::Key_F12, kCmdExit}};
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    if (sample.IsIdle()) EscReset();
    event->accept();
    return;
  }
  for (const auto& [functionKey, command] : kFunctionKeys) {
    if (key == functionKey) {
      OnCommand(command);
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void CTavrinDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  const int border = panelHidden ? m_clientRect.left() + m_clientRect.width()
                                 : m_resultsRect.left();
  if (initialised_ && std::abs(x - border) <= 5) {
    panelHidden = panelHidden ? 0 : 1;
    Redraw();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

void CTavrinDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnToolPress(event->position().toPoint());
  if (event->button() != Qt::RightButton || !initialised_ || !sample.IsIdle()) {
    QDialog::mousePressEvent(event);
    return;
  }
  // The screen shows the last full redraw again, without tool marks.
  CopyToScreen(windowImage, m_clientRect.topLeft());
  QMenu* menu = BuildImportMenu(this, tools_->ToolMode());
  // The About box's place: window managers here give a program no system menu.
  menu->addSeparator();
  menu->addAction(LoadString(101))->setData(static_cast<int>(kSysCmdAbout));
  if (QAction* chosen = menu->exec(event->globalPosition().toPoint())) OnCommand(chosen->data().toInt());
  delete menu;
}

void CTavrinDlg::closeEvent(QCloseEvent* event) {
  // The save under way finishes first; its outcome decides what a quit asks.
  if (savingRow_) {
    event->ignore();
    return;
  }
  // What was recorded is analysed and reviewed before the question, so it can be kept.
  if (initialised_ && !sample.IsIdle()) OnStopRecording();
  if (initialised_ && !ConfirmQuit()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CTavrinDlg::done(int result) {
  // Closing during a recording ends it first, so the acquisition thread
  // stops and the temporary record stays whole.
  if (!sample.IsIdle()) {
    sample.StopAndSave();
    if (noticeWindow) noticeWindow->HideMessage();
  }
  timer1_.stop();
  timer2_.stop();
  QDialog::done(result);
}
