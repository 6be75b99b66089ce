// The main window's measuring tools, its sounds and the About box.
#include "app/window/AboutDlg.h"
#include "app/window/TavrinDlg.h"

#include "app/review/LeadNames.h"
#include "app/review/ScreenStyle.h"
#include "app/settings/DeviceSettings.h"
#include "platform/sound/SoundPlayer.h"

#include <QMouseEvent>

namespace {

// The main window as the measuring tools see it: the wave area and lead names
// of the current layout over the window image of the last full redraw.
class WindowMeasureHost final : public MeasureHost {
 public:
  explicit WindowMeasureHost(CTavrinDlg& window) : window_(window) {}
  QRect WaveArea() const override { return window_.m_waveRect; }
  QRect DrawingRect() const override { return QRect(window_.m_clientRect.topLeft(), window_.windowImage.size()); }
  QImage& ScreenImage() override { return window_.MutableScreen(); }
  const QImage& WindowImage() const override { return window_.windowImage; }
  int32_t Gain() const override { return window_.gainSpeed.GetGain(); }
  int32_t Speed() const override { return window_.gainSpeed.GetSpeed(); }
  bool Recording() const override { return !window_.sample.IsIdle(); }
  QColor BackgroundColor() const override { return ToQColor(window_.m_backColor); }
  std::vector<QRect> LabelBoxes() const override { return LeadNameRects(window_.m_leadBoxes, window_.gridStep); }
  void ScreenChanged(const QRect& area) override { window_.update(area); }

 private:
  CTavrinDlg& window_;
};

}  // namespace

void CTavrinDlg::MakeTools() {
  toolHost_ = std::make_unique<WindowMeasureHost>(*this);
  tools_ = std::make_unique<measure::MeasureTools>(*toolHost_);
  // The magnifier follows the mouse without a button held.
  setMouseTracking(true);
}

void CTavrinDlg::mouseMoveEvent(QMouseEvent* event) {
  if (initialised_ && !windowImage.isNull()) tools_->Move(event->position().toPoint());
  QDialog::mouseMoveEvent(event);
}

void CTavrinDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (initialised_ && event->button() == Qt::LeftButton) tools_->Release();
  QDialog::mouseReleaseEvent(event);
}

void CTavrinDlg::OnToolPress(QPoint point) {
  if (initialised_ && m_waveRect.contains(point)) tools_->Press(point);
}

tavrin::sound::SoundPlayer& CTavrinDlg::Sounds() {
  tavrin::sound::SoundPlayer* player = soundPlayer.load();
  return player ? *player : tavrin::sound::SystemSoundPlayer();
}

void CTavrinDlg::PlayTimerSounds() {
  int32_t warn = 1;
  GetLeadsOffWarnSetting(warn);
  if (warn != 0 && sample.ElectrodeOffSoundRequested()) {
    Sounds().Play(tavrin::sound::Sound::ElectrodeOff);
    sample.ClearElectrodeOffSoundRequest();
  }
  if (newServerFiles != 0) Sounds().Beep(1500, 10);
}

void CTavrinDlg::OnAbout() {
  CAboutDlg dialog(this);
  dialog.exec();
}
