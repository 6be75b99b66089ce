#pragma once
// The toolbar's drop-down menus (speed, gain, filter, leads, print) with the
// check marks of the values in force. Each action carries its command id as
// data; the chosen one goes back to the window as a command.

#include <QMenu>

#include <vector>

// What the check marks follow.
struct DropDownState {
  bool recording = false;
  int speed = 250;  // tenths of mm/s
  int gain = 10;    // mm/mV
  int highPass = 14, lowPass = 12, notch = 2;
  int printFormat = 9;  // "Print Format"
  int leadSet = 0;      // CurrentLeadSet's set index
};

// The menu of toolbar button buttonId; null when the button shows none now:
// the filter menu only during a recording, the print menu only without one.
QMenu* BuildDropDownMenu(QWidget* parent, int buttonId, const DropDownState& state);
// The same items added to an empty menu; false (nothing added) when the
// button shows no menu now.
bool FillDropDownMenu(QMenu* menu, int buttonId, const DropDownState& state);

// The command ids checked in a menu and its sub-menus (in menu order).
std::vector<int> CheckedCommands(const QMenu& menu);

// The filter codes a filter item sets, starting from the codes in force;
// false for an id that is no filter item.
bool ApplyFilterItem(int id, int& lowPass, int& highPass, int& notch);
