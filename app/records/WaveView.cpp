// The view's geometry, its redraw, scrolling and the screen copies.
#include "app/records/WaveView.h"

#include "app/review/ReviewLoad.h"
#include "app/review/ScreenStyle.h"
#include "app/settings/DisplaySettings.h"

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

CWaveView::CWaveView(int id, QWidget* parent) : QWidget(parent), viewId(id) {
  GetEcgColorSettings(colourScheme, backgroundColour, waveColour, wideGridColour, thinGridColour, textColour);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CWaveView::~CWaveView() = default;

void CWaveView::InitLayout() {
  clientRect = QRect(QPoint(0, 0), size());
  const int W = clientRect.width(), H = clientRect.height();
  // 9 points on a 96-dpi screen.
  valueFont = ScreenFont(QStringLiteral("微软雅黑"), 12);
  lineHeight = QFontMetrics(valueFont).height();
  const int h = lineHeight;
  const int B = 5 * gridStep;
  const int left = std::max(W - 1, 0) % B / 2;
  const int right = left + B * (std::max(W - 1, 0) / B) + 1;
  const int A = std::max(H - 2 * kEdge - 4 * h - 40, 0);
  const int top = 4 * h + 15 + (A % B) / 2;
  const int bottom = top + B * (A / B) + 1;
  gridRect = QRect(left, top, right - left, bottom - top);
  windowImage = QImage(clientRect.size(), QImage::Format_RGB32);
  lensImage = QImage(clientRect.size(), QImage::Format_RGB32);
  screen_ = QImage(clientRect.size(), QImage::Format_RGB32);
  screen_.fill(ToQColor(backgroundColour));

  if (!scrollBar) {
    scrollBar = new QScrollBar(Qt::Horizontal, this);
    connect(scrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
      // The bar has already moved its slider; the view decides the position.
      const int requested = scrollBar->sliderPosition();
      OnHScroll(action, requested);
    });
  }
  scrollBar->setGeometry(0, H - kScrollBarHeight, W, kScrollBarHeight);
  scrollBar->show();
  Redraw();
}

void CWaveView::OnHScroll(int action, int position) {
  const int page = (gridRect.width() * 10) / (gridStep * gainSpeed.GetSpeed());
  ScrollCode code = ScrollCode::Other;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageRight; break;
    case QAbstractSlider::SliderMove: code = ScrollCode::ThumbTrack; break;
    case QAbstractSlider::SliderToMinimum: code = ScrollCode::Left; break;
    case QAbstractSlider::SliderToMaximum: code = ScrollCode::Right; break;
    default: break;
  }
  const int target =
      ScrollTarget(code, position, scrollBar->value(), scrollBar->minimum(), scrollBar->maximum(), page);
  const QSignalBlocker blocker(scrollBar);
  scrollBar->setSliderPosition(target);
  scrollBar->setValue(target);
  Redraw();
}

void CWaveView::Redraw() {
  if (windowImage.isNull()) return;
  boxes = BuildLeadBoxes(displayMode, gridRect);
  UpdateScrollRange();
  QPainter painter(&windowImage);
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawGrid(painter);
  DrawInfoPanel(painter);
  if (!boxes.empty() && scrollBar && recordSeconds > 0) {
    const int seconds = (gridRect.width() * 10) / (gridStep * gainSpeed.GetSpeed()) + 1;
    SampleWindow leads;
    ReadWindow(leads, scrollBar->value() * 1000, seconds * 1000);
    DrawTraces(painter, leads);
  }
  DrawLeadLabels(painter);
  painter.end();
  BlitToScreen();
}

void CWaveView::UpdateScrollRange() {
  if (!scrollBar) return;
  // The range ends where the record's last screen is full (the comparison
  // prints nothing); what a screen shows follows the layout and the speed, so
  // every redraw measures it.
  const int maximum = ReviewScrollMaximum(
      recordSeconds, SecondsInWidestBox(boxes, gridRect.width(), gridStep, gainSpeed.GetSpeed()), 0);
  if (scrollBar->maximum() == maximum && scrollBar->minimum() == 0) return;
  const QSignalBlocker blocker(scrollBar);
  scrollBar->setRange(0, maximum);
}

void CWaveView::BlitToScreen() {
  if (screen_.isNull()) return;
  QPainter painter(&screen_);
  const QRect copied(0, 0, clientRect.width(), std::max(CopiedRows(), 0));
  painter.drawImage(copied.topLeft(), windowImage, copied);
  painter.end();
  update();
}

void CWaveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (screen_.isNull()) {
    painter.fillRect(rect(), ToQColor(backgroundColour));
    return;
  }
  painter.drawImage(QPoint(0, 0), screen_);
}

void CWaveView::mousePressEvent(QMouseEvent* event) {
  if (!mouse) return;
  if (event->button() == Qt::LeftButton) mouse->ViewPressed(*this, event->position().toPoint());
  if (event->button() == Qt::RightButton && gridRect.contains(event->position().toPoint()))
    mouse->ViewRightClicked(*this, event->position().toPoint());
}

void CWaveView::mouseReleaseEvent(QMouseEvent* event) {
  if (mouse && event->button() == Qt::LeftButton) mouse->ViewReleased(*this, event->position().toPoint());
}

void CWaveView::mouseMoveEvent(QMouseEvent* event) {
  if (mouse) mouse->ViewMoved(*this, event->position().toPoint());
}
