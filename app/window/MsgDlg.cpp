#include "app/window/MsgDlg.h"

#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/settings/DeviceSettings.h"

#include <QFontMetrics>
#include <QPainter>

const std::array<const char*, 9> ElectrodeLabels = {"F ", "R ", "L ", "C1 ", "C2 ", "C3 ", "C4 ", "C5 ", "C6 "};

namespace {
constexpr int32_t kAllElectrodes = 0x1FF;
}

CMsgDlg::CMsgDlg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint),
      m_connectingText(LoadString(61591)),
      m_leadOffText(LoadString(112)) {
  setModal(false);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  const QString longest = BuildLeadOffText(true);
  const QFontMetrics metrics(font());
  setFixedSize(metrics.horizontalAdvance(longest) + 10, metrics.height() + 20);
  move(0, 0);
  m_electrodeMask = -1;
}

QString CMsgDlg::BuildLeadOffText(bool all) const {
  if (!all && (m_electrodeMask & kAllElectrodes) == kAllElectrodes)
    return QStringLiteral("N ") + m_leadOffText;
  QString text;
  for (size_t bit = 0; bit < ElectrodeLabels.size(); ++bit)
    if (all || (m_electrodeMask & (1 << bit)) != 0) text += QString::fromLatin1(ElectrodeLabels[bit]);
  return text + m_leadOffText;
}

void CMsgDlg::ShowText(const QString& text) {
  m_text = text;
  Repaint();
  show();
}

void CMsgDlg::HideMessage() {
  m_electrodeMask = 0;
  m_text.clear();
  hide();
  Repaint();
  if (QWidget* owner = parentWidget()) owner->setFocus();
}

void CMsgDlg::ShowLeadOff(int32_t mask) {
  if (m_leadOffTip && mask != 0) {
    if (mask != m_electrodeMask) {
      m_electrodeMask = mask;
      ShowText(BuildLeadOffText(false));
    }
    return;
  }
  HideMessage();
}

void CMsgDlg::ShowConnecting(bool show) {
  if (!show) {
    HideMessage();
    return;
  }
  m_electrodeMask = -1;
  m_text = m_connectingText;
  Repaint();
  QDialog::show();
  int32_t tip = 1;
  GetLeadsOffTipSetting(tip);
  m_leadOffTip = tip != 0;
}

void CMsgDlg::CentreOverOwner() {
  if (QWidget* owner = parentWidget()) {
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    move(centre.x() - width() / 2, centre.y() - height() / 2);
  }
}

void CMsgDlg::Repaint() {
  ++repaintRequests_;
  update();
}

void CMsgDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kColor3dFace);
  const QFontMetrics metrics(font());
  const int x = (width() - metrics.horizontalAdvance(m_text)) / 2;
  const int y = (height() - metrics.height()) / 2;
  painter.setPen(Qt::black);
  painter.drawText(QRect(x, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, m_text);
}
