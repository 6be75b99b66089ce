#include "app/window/PopupMenus.h"

#include <QAction>

#include <iterator>

namespace {

struct FormatItem {
  int pdfCommand;
  int jpegCommand;
  const char* label;
};
// Report formats 0 to 9 in menu order.
constexpr FormatItem kFormats[] = {
    {32820, 32835, "タテ 12chｘ1"},        {32821, 32836, "タテ 1ch 連続"},
    {32822, 32837, "タテ 3chｘ4 + (1ch)"}, {32823, 32838, "タテ 3chｘ4 + (3ch)"},
    {32824, 32839, "タテ 6chｘ2 + (1ch)"}, {32825, 32830, "ヨコ 12chｘ1"},
    {32826, 32831, "ヨコ 1ch 連続"},        {32827, 32832, "ヨコ 3chｘ4 + (1ch)"},
    {32828, 32833, "ヨコ 3chｘ4 + (3ch)"}, {32829, 32834, "ヨコ 6chｘ2 + (1ch)"},
};

struct ToolItem {
  int command;
  int mode;
  const char* label;
};
constexpr ToolItem kTools[] = {{32845, 1, "計測機能"}, {32844, 2, "間隔測定"}, {32869, 3, "拡大"}};

void AddCommand(QMenu* menu, int command, const char* label) {
  menu->addAction(QString::fromUtf8(label))->setData(command);
}

}  // namespace

QString ReportFormatLabel(int format) {
  if (format < 0 || format >= static_cast<int>(std::size(kFormats))) return QString();
  return QString::fromUtf8(kFormats[format].label);
}

QMenu* BuildImportMenu(QWidget* parent, int toolMode) {
  auto* menu = new QMenu(parent);
  QMenu* pdf = menu->addMenu(QStringLiteral("PDF形式で出力"));
  QMenu* jpeg = menu->addMenu(QStringLiteral("JPEG形式で出力"));
  for (const FormatItem& item : kFormats) {
    AddCommand(pdf, item.pdfCommand, item.label);
    AddCommand(jpeg, item.jpegCommand, item.label);
  }
  menu->addSeparator();
  for (const ToolItem& tool : kTools) {
    QAction* action = menu->addAction(QString::fromUtf8(tool.label));
    action->setData(tool.command);
    action->setCheckable(true);
    action->setChecked(toolMode == tool.mode);
  }
  return menu;
}
