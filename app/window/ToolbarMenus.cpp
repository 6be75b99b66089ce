#include "app/window/ToolbarMenus.h"

#include "app/window/CommandIds.h"
#include "app/window/PopupMenus.h"

#include <QAction>

namespace {

struct Item {
  int command;
  const char* label;
  int value;  // the value the item stands for
};

constexpr Item kSpeeds[] = {{32797, "12.5mm/s", 125}, {32799, "25mm/s", 250}, {32800, "50mm/s", 500}};
constexpr Item kGains[] = {{32801, "5mm/mV", 5}, {32802, "10mm/mV", 10}, {32804, "20mm/mV", 20}};
constexpr Item kBaseline[] = {
    {32809, "0.16Hz(弱)", 14}, {32810, "0.32Hz(中) ", 16}, {32811, "0.67Hz(強) ", 18}, {32813, "オフ", 19}};
constexpr Item kMuscle[] = {
    {32842, "20Hz(強) ", 3}, {32888, "30Hz(中) ", 5}, {32886, "40Hz(弱)", 7}, {32814, "オフ", 12}};
constexpr Item kMains[] = {{32816, "50Hz", 0}, {32817, "60Hz", 1}, {32815, "オフ", 2}};
constexpr int kFiltersOff = 32884;
constexpr Item kLeadSets[] = {{32783, "標準12誘導", 0},       {32784, "背部誘導", 1},
                              {32785, "右側胸部誘導", 2},     {32786, "右側胸部・背部誘導", 3},
                              {32787, "1肋間上", 4},          {32788, "1肋間下", 5}};
constexpr int kPrintItems[10] = {32789, 32808, 32803, 32806, 32805, 32790, 32791, 32792, 32793, 32794};

QAction* AddItem(QMenu* menu, int command, const QString& label, bool checked) {
  QAction* action = menu->addAction(label);
  action->setData(command);
  action->setCheckable(true);
  action->setChecked(checked);
  return action;
}

// Items of a table; the item of the value is checked, or fallback's item
// when no item has the value (fallback -1: nothing).
template <size_t N>
void AddItems(QMenu* menu, const Item (&items)[N], int value, int fallback = -1) {
  bool found = false;
  for (const Item& item : items) found = found || item.value == value;
  for (const Item& item : items)
    AddItem(menu, item.command, QString::fromUtf8(item.label), item.value == (found ? value : fallback));
}

template <size_t N>
bool SetFrom(const Item (&items)[N], int id, int& code) {
  for (const Item& item : items)
    if (item.command == id) {
      code = item.value;
      return true;
    }
  return false;
}

}  // namespace

QMenu* BuildDropDownMenu(QWidget* parent, int buttonId, const DropDownState& state) {
  auto* menu = new QMenu(parent);
  if (FillDropDownMenu(menu, buttonId, state)) return menu;
  delete menu;
  return nullptr;
}

bool FillDropDownMenu(QMenu* menu, int buttonId, const DropDownState& state) {
  if ((buttonId == kCmdFilter && !state.recording) || (buttonId == kCmdPrint && state.recording)) return false;
  switch (buttonId) {
    case kCmdSpeed: AddItems(menu, kSpeeds, state.speed, 125); break;
    case kCmdGain: AddItems(menu, kGains, state.gain, 5); break;
    case kCmdFilter: {
      AddItems(menu->addMenu(QStringLiteral("基線動揺フィルタ")), kBaseline, state.highPass);
      AddItems(menu->addMenu(QStringLiteral("筋電フィルタ")), kMuscle, state.lowPass);
      AddItems(menu->addMenu(QStringLiteral("電源フィルタ")), kMains, state.notch);
      AddItem(menu, kFiltersOff, QStringLiteral("全フィルタオフ"),
              state.highPass == 19 && state.lowPass == 12 && state.notch == 2);
      break;
    }
    case kCmdPrint:
      for (int format = 0; format < 10; ++format)
        AddItem(menu, kPrintItems[format], ReportFormatLabel(format), format == state.printFormat);
      break;
    case kCmdLeads: AddItems(menu, kLeadSets, state.leadSet); break;
    default: return false;
  }
  return true;
}

std::vector<int> CheckedCommands(const QMenu& menu) {
  std::vector<int> ids;
  for (QAction* action : menu.actions()) {
    if (action->menu()) {
      const std::vector<int> inner = CheckedCommands(*action->menu());
      ids.insert(ids.end(), inner.begin(), inner.end());
    } else if (action->isChecked()) {
      ids.push_back(action->data().toInt());
    }
  }
  return ids;
}

bool ApplyFilterItem(int id, int& lowPass, int& highPass, int& notch) {
  if (id == kFiltersOff) {
    lowPass = 12;
    highPass = 19;
    notch = 2;
    return true;
  }
  return SetFrom(kBaseline, id, highPass) || SetFrom(kMuscle, id, lowPass) || SetFrom(kMains, id, notch);
}
