#include "app/ecgcontrols/ECGTabCtrl.h"

#include "app/review/StringTable.h"
#include "app/storage/recordfile/LeadSet.h"

#include <QPainter>
#include <QTabBar>

namespace {

constexpr int kTabRowHeight = 25;
constexpr int kMarkCount = 5;
// Which global mark each line shows, in m_markX order.
constexpr WaveMark kMarkOrder[kMarkCount] = {kPOnset, kPOffset, kQrsOnset, kQrsOffset, kTEnd};

}  // namespace

QColor CECGTabCtrl::LeadColour(int lead) {
  static const QColor kColours[kLeadCount] = {
      {0, 128, 0},   {128, 64, 64},  {0, 128, 255},   {128, 0, 0}, {0, 0, 128},   {0, 255, 0},
      {255, 0, 128}, {128, 64, 0},   {128, 128, 128}, {0, 128, 128}, {255, 0, 0}, {128, 128, 0}};
  return lead >= 0 && lead < kLeadCount ? kColours[lead] : QColor(Qt::black);
}

CECGTabCtrl::CECGTabCtrl(CECGInfo* record, const bool* pPresent, QWidget* parent)
    : QWidget(parent), m_record(record), m_pPresent(pPresent), tabs_(new QTabBar(this)) {
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { DrawTemplates(); });
  LoadWaveMarks();
}

void CECGTabCtrl::LoadWaveMarks() {
  for (int i = 0; i < kMarkCount; ++i)
    m_markX[i] = m_record ? m_record->m_marks.position[kMarkOrder[i]] * m_pixelsPerMm / 5 : 0;
  m_dragging = 0;
}

void CECGTabCtrl::InitTabs() {
  const QSignalBlocker quiet(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  tabLeads_.clear();
  for (int lead = 0; lead < kLeadCount; ++lead) {
    if (!CurrentLeadSet.shown[lead]) continue;
    tabs_->addTab(QString::fromStdString(LeadName(CurrentLeadSet, lead)).left(10));
    tabLeads_.push_back(lead);
  }
  tabs_->addTab(LoadString(61465));
  tabLeads_.push_back(-1);
  tabs_->setCurrentIndex(tabs_->count() - 1);
  LayOut();
  DrawTemplates();
}

void CECGTabCtrl::LayOut() {
  const int tabWidth = width() / (tabs_->count() + 1);
  tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; padding: 2px 0px; }").arg(std::max(1, tabWidth - 2)));
  tabs_->setGeometry(0, 0, width(), kTabRowHeight);
  // The client rectangle below the tabs, trimmed to whole 5 mm cells and
  // grown by a pixel so the last grid line lies inside.
  int left = 0, top = kTabRowHeight, right = width(), bottom = height();
  const int cell = 5 * m_pixelsPerMm;
  const int rx = (right - left) % cell, ry = (bottom - top) % cell;
  left += rx - rx / 2;
  top += ry - ry / 2;
  right -= rx / 2;
  bottom -= ry / 2;
  right += 1;
  bottom += 1;
  m_drawRect = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void CECGTabCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

std::vector<int> CECGTabCtrl::SelectedLeads() const {
  const int tab = tabs_->currentIndex();
  if (tab < 0 || tab >= static_cast<int>(tabLeads_.size())) return {};
  if (tabLeads_[tab] >= 0) return {tabLeads_[tab]};
  std::vector<int> leads;
  for (int lead : tabLeads_)
    if (lead >= 0) leads.push_back(lead);
  return leads;
}

void CECGTabCtrl::DrawTemplates() { update(m_drawRect); }

QImage CECGTabCtrl::RenderTemplates() const {
  QImage image(m_drawRect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(m_backColor);
  if (m_drawRect.isEmpty()) return image;
  // Drawn in the area's own coordinates: left and top are 0.
  const int w = m_drawRect.width(), h = m_drawRect.height();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);

  auto grid = [&](int step, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    for (int x = 0; x < w; x += step) painter.drawLine(x, 0, x, h - 1);
    for (int y = 0; y < h; y += step) painter.drawLine(0, y, w - 1, y);
  };
  grid(m_pixelsPerMm, m_thinGridColor);
  grid(5 * m_pixelsPerMm, m_wideGridColor);

  painter.setClipRect(QRect(0, 0, w, h));
  const int baseline = h / 2;
  for (int lead : SelectedLeads()) {
    if (!m_record || lead >= static_cast<int>(m_record->m_templates.size())) continue;
    const std::vector<int16_t>& beat = m_record->m_templates[lead];
    const QPen trace(LeadColour(lead), 2);
    const QPen marker(QColor(255, 0, 0), 2);
    painter.setPen(trace);
    QPoint previous;
    bool started = false;
    for (int x = 0; x < w; ++x) {
      const size_t index = static_cast<size_t>(x) * 10 * 500 / (m_pixelsPerMm * 1000);
      if (index >= beat.size()) break;
      const int v = beat[index];
      if (v == 32767) {
        // The pacemaker marker: a bar through the last point, 7 mm each way.
        painter.setPen(marker);
        painter.drawLine(previous.x(), previous.y() + 7 * m_pixelsPerMm, previous.x(),
                         previous.y() - 7 * m_pixelsPerMm);
        painter.setPen(trace);
        continue;
      }
      const QPoint point(x, baseline - v * 20 * m_pixelsPerMm / 1000);
      if (started) painter.drawLine(previous, point);
      previous = point;
      started = true;
    }
  }

  if (m_record && m_record->m_analysed) {
    painter.setPen(QPen(Qt::black, 2));
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    const bool pPresent = m_pPresent && *m_pPresent;
    for (int i = pPresent ? 0 : 2; i < kMarkCount; ++i)
      painter.drawLine(m_markX[i], baseline - 100, m_markX[i], baseline + 100);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  painter.setClipping(false);
  painter.setPen(QColor(0, 0, 255));
  const QString scale = QStringLiteral("100mm/s 20mm/mV");
  const int textWidth = painter.fontMetrics().horizontalAdvance(scale);
  painter.drawText(QRect(w - m_pixelsPerMm - textWidth, m_pixelsPerMm, textWidth, painter.fontMetrics().height()),
                   Qt::AlignRight | Qt::AlignTop, scale);
  return image;
}

void CECGTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(m_drawRect.topLeft(), RenderTemplates());
}
