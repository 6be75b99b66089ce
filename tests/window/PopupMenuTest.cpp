// The right-click pop-up: export commands of every report format, and the
// measuring tool in use checked.
#include "app/window/PopupMenus.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::set<int> CommandsOf(const QMenu& menu) {
  std::set<int> ids;
  for (QAction* action : menu.actions())
    if (!action->isSeparator() && !action->menu()) ids.insert(action->data().toInt());
  return ids;
}

TEST(ImportMenu, ExportSubmenusCarryTheTwentyExportCommands) {
  std::unique_ptr<QMenu> menu(BuildImportMenu(nullptr, 0));
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 2);
  ASSERT_NE(actions[0]->menu(), nullptr);
  ASSERT_NE(actions[1]->menu(), nullptr);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("PDF形式で出力"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("JPEG形式で出力"));
  std::set<int> pdf, jpeg;
  for (int id = 32820; id <= 32829; ++id) pdf.insert(id);
  for (int id = 32830; id <= 32839; ++id) jpeg.insert(id);
  EXPECT_EQ(CommandsOf(*actions[0]->menu()), pdf);
  EXPECT_EQ(CommandsOf(*actions[1]->menu()), jpeg);
  EXPECT_EQ(actions[0]->menu()->actions()[5]->text(), QStringLiteral("ヨコ 12chｘ1"));
  EXPECT_EQ(actions[1]->menu()->actions()[5]->data().toInt(), 32830) << "landscape 12x1 as JPEG";
  EXPECT_EQ(CommandsOf(*menu), (std::set<int>{32845, 32844, 32869}));
}

TEST(ImportMenu, TheToolInUseIsChecked) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 32845}, {2, 32844}, {3, 32869}};
  for (const auto& [mode, checkedId] : cases) {
    std::unique_ptr<QMenu> menu(BuildImportMenu(nullptr, mode));
    for (int toolId : {32845, 32844, 32869}) {
      QAction* tool = nullptr;
      for (QAction* action : menu->actions())
        if (!action->menu() && action->data().toInt() == toolId) tool = action;
      ASSERT_NE(tool, nullptr) << "tool item " << toolId;
      ASSERT_TRUE(tool->isCheckable()) << "tool item " << toolId;
      EXPECT_EQ(tool->isChecked(), toolId == checkedId) << "mode " << mode << ", tool item " << toolId;
    }
  }
}

}  // namespace
