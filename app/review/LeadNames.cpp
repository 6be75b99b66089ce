#include "app/review/LeadNames.h"

#include "app/review/ScreenStyle.h"
#include "app/storage/recordfile/LeadSet.h"

#include <QFontMetrics>

namespace {

constexpr int kNameFlags = Qt::AlignLeft | Qt::AlignTop;

QString NameOf(const LeadBox& box) { return QString::fromStdString(LeadName(CurrentLeadSet, box.lead)); }

// The place a name is written in; names are at most nine characters, well
// inside it.
QRect NamePlace(const LeadBox& box, int gridStep) { return QRect(box.left, box.top + gridStep, 200, 30); }

}  // namespace

QFont LeadNameFont() { return ScreenFont(QStringLiteral("Times New Roman"), 16); }

QRect LeadNameRect(const LeadBox& box, int gridStep) {
  const QString name = NameOf(box);
  if (name.isEmpty()) return QRect();
  return QFontMetrics(LeadNameFont()).boundingRect(NamePlace(box, gridStep), kNameFlags, name);
}

std::vector<QRect> LeadNameRects(const std::vector<LeadBox>& boxes, int gridStep) {
  std::vector<QRect> rects;
  for (const LeadBox& box : boxes) {
    const QRect rect = LeadNameRect(box, gridStep);
    if (!rect.isEmpty()) rects.push_back(rect);
  }
  return rects;
}

void DrawLeadNames(QPainter& painter, const std::vector<LeadBox>& boxes, int gridStep) {
  painter.setFont(LeadNameFont());
  for (const LeadBox& box : boxes) painter.drawText(NamePlace(box, gridStep), kNameFlags, NameOf(box));
}
