/*
 * Shows a report page on screen before it is printed. The dialog's DrawFormat has the renderer
 * paint into the view's page image, turns the result if the page is landscape, and calls
 * PageChanged, which drops the reduced copy so that the next paint builds a new one. The view's
 * scale comes from the zoom level and a fit scale, where 0 means not taken yet. Resizing clears
 * the fit and zooming keeps it, and the scroll ranges must be updated after either.
 */
#include "app/print/PrintView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The long side of both orientations, so one square image holds the 2100 x 2970 portrait area and
// also the same page once turned.
constexpr int kImageSide = 2970;
constexpr int kMaxZoom = 4;
}

CPaperView::CPaperView(bool portrait, QWidget* parent)
    : QAbstractScrollArea(parent), m_image(kImageSide, kImageSide, QImage::Format_RGB32), m_portrait(portrait) {
  m_image.fill(Qt::white);
}

void CPaperView::TurnLandscapePage() {
  // Pixel (x, y) of the portrait area moves to (y, 2099 - x).
  const QImage portraitArea = m_image.copy(0, 0, 2100, 2970);
  // The turn works from a copy because the source and target areas overlap in m_image. The result
  // is 2970 x 2100: corner (0, 0) goes to (0, 2099), and (2099, 0) goes to (0, 0).
  const QImage turned = portraitArea.transformed(QTransform().rotate(-90));
  QPainter painter(&m_image);
  painter.drawImage(0, 0, turned);
  painter.end();
  PageChanged();
}

void CPaperView::PageChanged() {
  m_shown = QImage();
  viewport()->update();
}

// Zooming goes in four equal steps from the fit to one image pixel per view pixel: with a fit of
// 0.2, levels 0 to 4 give 0.2, 0.4, 0.6, 0.8 and 1.0.
double CPaperView::Scale() const { return m_fitScale + (1.0 - m_fitScale) * 0.25 * m_zoom; }

void CPaperView::TakeFitScale() {
  // Before the view is shown its size is a placeholder, not the one it is
  // laid out to: a fit taken then would shrink the page to a few pixels.
  if (m_fitScale != 0 || !isVisible() || viewport()->height() <= 10 || viewport()->width() <= 10) return;
  // The whole page, both ways, with 5 px of margin around it: a landscape
  // page fitted by its height alone runs past the view's right edge.
  m_fitScale = std::min((viewport()->height() - 10) / static_cast<double>(PageSize().height()),
                        (viewport()->width() - 10) / static_cast<double>(PageSize().width()));
}

void CPaperView::InitialUpdate() {
  // TakeFitScale returns early while the value is not 0, so it must be cleared to be taken again.
  // If the view is not visible yet it stays 0, and showEvent or the first paint takes it.
  m_fitScale = 0;
  TakeFitScale();
  viewport()->update();
  UpdateScrollSizes();
}

void CPaperView::ZoomIn() {
  if (m_zoom >= kMaxZoom) return;
  ++m_zoom;
  UpdateScrollSizes();
  viewport()->update();
}

void CPaperView::ZoomOut() {
  if (m_zoom == 0) return;
  --m_zoom;
  UpdateScrollSizes();
  viewport()->update();
}

void CPaperView::UpdateScrollSizes() {
  TakeFitScale();
  int width = 100, height = 100;
  // At level 0 the whole page fits, so the nominal 100 x 100 leaves nothing to scroll in a view at
  // least that large. Above it the page counts with 5 px of margin on each side: 2970 at full
  // scale gives 2980, so a viewport 1000 wide scrolls from 0 to 1980.
  if (m_zoom > 0) {
    width = static_cast<int>(PageSize().width() * Scale() + 0.5 + 10);
    height = static_cast<int>(PageSize().height() * Scale() + 0.5 + 10);
  }
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
}

void CPaperView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new view size (the window placed or resized) fits the page anew;
  // zooming keeps the fit.
  m_fitScale = 0;
  UpdateScrollSizes();
}

void CPaperView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  UpdateScrollSizes();
}

void CPaperView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, QColor(180, 180, 180));
  TakeFitScale();
  const double scale = Scale();
  const int width = static_cast<int>(PageSize().width() * scale + 0.5);
  const int height = static_cast<int>(PageSize().height() * scale + 0.5);
  const int top = 5 - verticalScrollBar()->value();
  const int left =
      std::max(static_cast<int>((client.width() - width) * 0.5 + client.left()), 5) - horizontalScrollBar()->value();
  if (width > 0 && height > 0) {
    // The size tells whether the reduced copy still fits: scrolling reuses it, while a new zoom or
    // fit rebuilds it. New content at the same size goes unnoticed here, which is why PageChanged
    // has to empty m_shown.
    if (m_shown.size() != QSize(width, height))
      m_shown = m_image.copy(QRect(QPoint(0, 0), PageSize()))
                    .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(left, top, m_shown);
  }
  QPen frame(QColor(100, 100, 100));
  frame.setWidth(3);
  painter.setPen(frame);
  painter.drawLine(left, top, left + width, top);
  painter.drawLine(left + width, top, left + width, top + height);
  painter.drawLine(left + width, top + height, left, top + height);
  painter.drawLine(left, top + height, left, top);
}

CPrintView::CPrintView(bool currentFormat, bool portrait, int format, int printDom, PageRenderer renderPage,
                       QWidget* parent)
    : QDialog(parent),
      m_view(new CPaperView(portrait, this)),
      m_currentFormat(currentFormat),
      m_portrait(portrait),
      m_format(format),
      m_renderPage(std::move(renderPage)) {
  setWindowTitle(QStringLiteral("プレビュー"));
  m_print = new QPushButton(QStringLiteral("印刷"), this);
  m_zoomIn = new QPushButton(QStringLiteral("拡大"), this);
  m_zoomOut = new QPushButton(QStringLiteral("縮小"), this);
  m_close = new QPushButton(QStringLiteral("終了"), this);
  m_previous = new QPushButton(QStringLiteral("前のページ"), this);
  m_next = new QPushButton(QStringLiteral("次のページ"), this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {m_print, m_zoomIn, m_zoomOut, m_close, m_previous, m_next}) {
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(m_view, 1);

  connect(m_print, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_zoomIn, &QPushButton::clicked, this, [this] {
    m_view->ZoomIn();
    UpdateZoomButtons();
  });
  connect(m_zoomOut, &QPushButton::clicked, this, [this] {
    m_view->ZoomOut();
    UpdateZoomButtons();
  });
  connect(m_next, &QPushButton::clicked, this, &CPrintView::ShowTemplatePage);
  connect(m_previous, &QPushButton::clicked, this, &CPrintView::ShowFirstPage);

  // The first page is drawn inside the constructor, so whatever renderPage uses must be ready
  // before the dialog is created, not just before exec().
  DrawFormat(m_format);
  OpenOverAvailableArea(parent);
  m_view->InitialUpdate();
  UpdateZoomButtons();
  // A template page to switch to needs both the print setting and a current-format record. The
  // first page is already showing, so only the way forward is enabled.
  if (printDom != 0 && m_currentFormat) {
    m_previous->setEnabled(false);
    m_next->setEnabled(true);
  } else {
    m_previous->hide();
    m_next->hide();
  }
}

void CPrintView::OpenOverAvailableArea(QWidget* parent) {
  // The screen the program's window is on; the available area leaves out
  // the desktop's panels. Maximised, the window manager fits the window with
  // its frame and title bar into that area; without a window manager there is
  // no frame and the geometry itself fits.
  const QScreen* screen = parent != nullptr ? parent->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

QPushButton* CPrintView::Button(int id) const {
  switch (id) {
    case 1097: return m_print;
    case 1098: return m_zoomIn;
    case 1099: return m_zoomOut;
    case 1100: return m_close;
    case 1101: return m_previous;
    case 1102: return m_next;
    default: return nullptr;
  }
}

void CPrintView::DrawFormat(int format) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_renderPage) m_renderPage(m_view->PageImage(), format);
  // This turns whatever the image holds, so the renderer must have redrawn the whole portrait area
  // first. A page left over from the last call is already turned and would be turned a second
  // time.
  if (!m_portrait) m_view->TurnLandscapePage();
  m_view->PageChanged();
  QGuiApplication::restoreOverrideCursor();
}

void CPrintView::ShowTemplatePage() {
  m_next->setEnabled(false);
  m_previous->setEnabled(true);
  // The template page has one format per orientation, so the view's page size stays valid when the
  // user switches.
  DrawFormat(m_portrait ? 11 : 12);
}

void CPrintView::ShowFirstPage() {
  m_previous->setEnabled(false);
  m_next->setEnabled(true);
  DrawFormat(m_format);
}

void CPrintView::UpdateZoomButtons() {
  m_zoomIn->setEnabled(m_view->ZoomLevel() < kMaxZoom);
  m_zoomOut->setEnabled(m_view->ZoomLevel() > 0);
}
