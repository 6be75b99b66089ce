// The main window's display and filter commands and the toolbar's drop-down
// menus. None of them writes a setting.
#include "app/window/TavrinDlg.h"

#include "app/settings/PrintSettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/window/CommandIds.h"
#include "app/window/ToolbarMenus.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {
// Buttons that get an arrow menu from AddDropDown; an id missing here keeps a plain button.
constexpr int kDropDownButtons[] = {kCmdSpeed, kCmdGain, kCmdFilter, kCmdPrint, kCmdLeads};
}

// False hands the id back to OnCommand, which then tries it as a print, PDF or JPEG menu format.
bool CTavrinDlg::OnDisplayCommand(int id) {
  switch (id) {
    case kCmdGain: OnNextGain(); return true;
    case kCmdSpeed: OnNextSpeed(); return true;
    case kCmdFilter: OnFilterButton(); return true;
    case 32801: OnSetGain(5); return true;
    case 32802: OnSetGain(10); return true;
    case 32804: OnSetGain(20); return true;
    case 32797: OnSetSpeed(125); return true;
    case 32799: OnSetSpeed(250); return true;
    case 32800: OnSetSpeed(500); return true;
    default: break;
  }
  if (id >= kCmdLeadSetFirst && id <= kCmdLeadSetLast) {
    OnLeadMenu(id);
    return true;
  }
  // The zeros are throwaway: this call only finds out whether the id is a filter item.
  // OnFilterItem applies it again on top of the filters in force.
  int lowPass = 0, highPass = 0, notch = 0;
  if (ApplyFilterItem(id, lowPass, highPass, notch)) {
    OnFilterItem(id);
    return true;
  }
  return tools_->OnCommand(id);
}

// Gain scales height only, so unlike a speed change it leaves the sample object's display step
// alone.
void CTavrinDlg::OnNextGain() {
  gainSpeed.NextGain();
  Redraw();
}

void CTavrinDlg::OnSetGain(int gain) {
  gainSpeed.SetGain(gain);
  Redraw();
}

void CTavrinDlg::OnNextSpeed() {
  gainSpeed.NextSpeed();
  // The step follows the speed just set: with gridStep 5, speed 250 gives 60000 / 1250 = 48, and
  // 500 gives 24.
  sample.SetDisplayStep(static_cast<int16_t>(60000 / (gridStep * gainSpeed.GetSpeed())));
  Redraw();
}

void CTavrinDlg::OnSetSpeed(int speed) {
  gainSpeed.SetSpeed(speed);
  // Computed from the speed gainSpeed now holds, not from the argument, so SetSpeed has to come
  // first.
  sample.SetDisplayStep(static_cast<int16_t>(60000 / (gridStep * gainSpeed.GetSpeed())));
  Redraw();
}

// While idle this changes nothing, because ApplyFiltersWhileRecording returns at once. During a
// recording a new filter restarts it from zero.
void CTavrinDlg::OnFilterItem(int id) {
  int lowPass = 0, highPass = 0, notch = 0;
  // Loaded first so that filters the item does not touch are passed on with their present values.
  sample.GetFilterIndices(lowPass, highPass, notch);
  if (ApplyFilterItem(id, lowPass, highPass, notch)) ApplyFiltersWhileRecording(lowPass, highPass, notch);
}

void CTavrinDlg::OnFilterButton() { OnToolbarDropDown(kCmdFilter); }

bool CTavrinDlg::FillDropDown(QMenu* menu, int buttonId) {
  DropDownState state;
  state.recording = !sample.IsIdle();
  state.speed = gainSpeed.GetSpeed();
  state.gain = gainSpeed.GetGain();
  sample.GetFilterIndices(state.lowPass, state.highPass, state.notch);
  int32_t format = 9;
  GetPrintFormatSetting(format);
  state.printFormat = format;
  state.leadSet = static_cast<int>(CurrentLeadSet.setIndex);
  if (!FillDropDownMenu(menu, buttonId, state)) return false;
  // The search is recursive, so submenu entries are connected too; separators and the entries that
  // merely open a submenu are skipped. Each remaining action must carry its command id in data().
  for (QAction* action : menu->findChildren<QAction*>())
    if (!action->menu() && !action->isSeparator()) {
      const int id = action->data().toInt();
      connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
  return true;
}

QMenu* CTavrinDlg::DropDownMenu(int buttonId) {
  auto* menu = new QMenu(this);
  if (FillDropDown(menu, buttonId)) return menu;
  delete menu;
  return nullptr;
}

void CTavrinDlg::OnToolbarDropDown(int buttonId) {
  // exec() blocks until the menu closes, so the chosen command has run before the menu is deleted
  // here.
  std::unique_ptr<QMenu> menu(DropDownMenu(buttonId));
  if (!menu || !toolBar) return;
  // Fallback position, used when the toolbar has no widget for this button.
  QPoint at = mapToGlobal(toolBar->geometry().bottomLeft());
  for (QAction* action : toolBar->actions())
    if (action->data().toInt() == buttonId)
      if (QWidget* button = toolBar->widgetForAction(action)) at = button->mapToGlobal(QPoint(0, button->height()));
  menu->exec(at);
}

void CTavrinDlg::AddDropDown(QAction* action, int id) {
  for (int dropDown : kDropDownButtons) {
    if (dropDown != id) continue;
    // The action must already be on the toolbar, otherwise there is no button to find.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
    if (!button) return;
    // The arrow opens the menu filled afresh, with the marks of this moment.
    auto* arrowMenu = new QMenu(button);
    button->setMenu(arrowMenu);
    // Pressing the button itself still runs its command, such as the next gain; only the arrow
    // opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(arrowMenu, &QMenu::aboutToShow, this, [this, arrowMenu, id] {
      arrowMenu->clear();
      // clear() removes the actions but leaves submenu objects as children, which would pile up
      // with every opening.
      for (QMenu* inner : arrowMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) inner->deleteLater();
      // Nothing to offer in this state: the menu closes before it is seen.
      if (!FillDropDown(arrowMenu, id)) QMetaObject::invokeMethod(arrowMenu, &QMenu::close, Qt::QueuedConnection);
    });
  }
}
