// The display and filter commands and the toolbar's drop-down menus: which
// item is checked for each value in force, what the speed, gain, filter and
// lead-set commands change, and that none of them writes a setting.
#include "app/window/ToolbarMenus.h"

#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/window/CommandIds.h"
#include "tests/window/SimulatorRecording.h"
#include "tests/window/RecordFileFixtures.h"
#include "platform/paths/Paths.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<int> Checked(int button, const DropDownState& state) {
  std::unique_ptr<QMenu> menu(BuildDropDownMenu(nullptr, button, state));
  if (!menu) return {-1};  // no menu at all
  return CheckedCommands(*menu);
}

DropDownState Recording(bool recording) {
  DropDownState state;
  state.recording = recording;
  return state;
}

TEST(DropDownMenus, CheckTheItemOfTheValueInForce) {
  struct Case {
    int button;
    DropDownState state;
    std::vector<int> checked;
  };
  auto with = [](auto change) {
    DropDownState state = Recording(true);
    change(state);
    return state;
  };
  auto idle = [](auto change) {
    DropDownState state = Recording(false);
    change(state);
    return state;
  };
  const Case cases[] = {
      {kCmdSpeed, with([](auto& s) { s.speed = 125; }), {32797}},
      {kCmdSpeed, idle([](auto& s) { s.speed = 250; }), {32799}},
      {kCmdSpeed, idle([](auto& s) { s.speed = 500; }), {32800}},
      {kCmdSpeed, idle([](auto& s) { s.speed = 300; }), {32797}},
      {kCmdGain, idle([](auto& s) { s.gain = 5; }), {32801}},
      {kCmdGain, idle([](auto& s) { s.gain = 10; }), {32802}},
      {kCmdGain, idle([](auto& s) { s.gain = 20; }), {32804}},
      {kCmdGain, idle([](auto& s) { s.gain = 15; }), {32801}},
      {kCmdFilter, with([](auto& s) { s.highPass = 14, s.lowPass = 12, s.notch = 2; }), {32809, 32814, 32815}},
      {kCmdFilter, with([](auto& s) { s.highPass = 16, s.lowPass = 5, s.notch = 0; }), {32810, 32888, 32816}},
      {kCmdFilter, with([](auto& s) { s.highPass = 18, s.lowPass = 3, s.notch = 1; }), {32811, 32842, 32817}},
      {kCmdFilter, with([](auto& s) { s.highPass = 19, s.lowPass = 12, s.notch = 2; }), {32813, 32814, 32815, 32884}},
      {kCmdFilter, with([](auto& s) { s.highPass = 19, s.lowPass = 7, s.notch = 2; }), {32813, 32886, 32815}},
      {kCmdFilter, with([](auto& s) { s.highPass = 15, s.lowPass = 9, s.notch = 5; }), {}},
      {kCmdFilter, idle([](auto&) {}), {-1}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 0; }), {32789}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 1; }), {32808}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 4; }), {32805}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 9; }), {32794}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 10; }), {}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 11; }), {}},
      {kCmdPrint, idle([](auto& s) { s.printFormat = 12; }), {}},
      {kCmdPrint, with([](auto&) {}), {-1}},
      {kCmdLeads, idle([](auto& s) { s.leadSet = 0; }), {32783}},
      {kCmdLeads, idle([](auto& s) { s.leadSet = 5; }), {32788}},
      {kCmdSave, idle([](auto&) {}), {-1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Checked(c.button, c.state), c.checked)
        << c.button << " speed " << c.state.speed << " gain " << c.state.gain << " filters " << c.state.highPass << "/"
        << c.state.lowPass << "/" << c.state.notch << " format " << c.state.printFormat;
}

TEST(DropDownMenus, FilterMenuHasItsThreeGroupsAndOff) {
  std::unique_ptr<QMenu> menu(BuildDropDownMenu(nullptr, kCmdFilter, Recording(true)));
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("基線動揺フィルタ"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("筋電フィルタ"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("電源フィルタ"));
  EXPECT_EQ(actions[3]->data().toInt(), 32884);
  EXPECT_EQ(actions[3]->text(), QStringLiteral("全フィルタオフ")) << "the item that turns every filter off says so";
  EXPECT_EQ(actions[0]->menu()->actions()[1]->text(), QStringLiteral("0.32Hz(中) "));
}

TEST(FilterItems, EachReplacesItsOwnCode) {
  struct Case {
    int id, lowPass, highPass, notch;
  };
  const Case cases[] = {{32809, 12, 14, 2}, {32810, 12, 16, 2}, {32811, 12, 18, 2}, {32813, 12, 19, 2},
                        {32842, 3, 14, 2},  {32888, 5, 14, 2},  {32886, 7, 14, 2},  {32814, 12, 14, 2},
                        {32816, 12, 14, 0}, {32817, 12, 14, 1}, {32815, 12, 14, 2}, {32884, 12, 19, 2}};
  for (const Case& c : cases) {
    int lowPass = 12, highPass = 14, notch = 2;
    ASSERT_TRUE(ApplyFilterItem(c.id, lowPass, highPass, notch)) << c.id;
    EXPECT_EQ(std::tie(lowPass, highPass, notch), std::tie(c.lowPass, c.highPass, c.notch)) << c.id;
  }
  int lowPass = 1, highPass = 2, notch = 3;
  EXPECT_FALSE(ApplyFilterItem(32797, lowPass, highPass, notch));
  EXPECT_EQ(lowPass + highPass + notch, 6);
}

class DisplayCommands : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetAutoSaveSetting(1);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    SetRecordModeSetting(1);
    SetHpFilterNumSetting(14);
    SetLpFilterNumSetting(12);
    SetNotchFilterNumSetting(2);
    SetDisplayGainSetting(10);
    SetDisplaySpeedSetting(250);
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
    window.showMessage = [this](const QString& text) { messages << text; };
  }
  void TearDown() override {
    if (!window.sample.IsIdle()) window.sample.StopAndSave();
    app.SetMainWindow(nullptr);
    SetLeadSet(0, true);
  }
  void ReviewSyntheticRecord() {
    const std::vector<int16_t> frames = SyntheticFrames(12);
    RecordFileContents contents;
    contents.header.version = kRecordVersion70;
    contents.header.sampleRate = 500;
    contents.header.seconds = 12;
    contents.header.leadSet = AllLeadsShown();
    ASSERT_EQ(WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, frames), RecordFileError::None);
    window.LoadTempRecord();
    ASSERT_NE(window.scrollBar->maximum(), 0);
  }
  CTavrinDlg window;
};

TEST_F(DisplayCommands, SpeedAndGainChangeTheSweepStepAndTheRedrawButNoSetting) {
  ReviewSyntheticRecord();
  struct Case {
    int command, speed, gain, step;
  };
  const Case cases[] = {{kCmdSpeed, 500, 10, 24}, {kCmdSpeed, 125, 10, 96}, {32799, 250, 10, 48},
                        {kCmdGain, 250, 20, 48},  {kCmdGain, 250, 5, 48},   {32804, 250, 20, 48},
                        {32797, 125, 20, 96},     {32801, 125, 5, 96}};
  for (const Case& c : cases) {
    const QImage before = window.windowImage.copy();
    window.OnCommand(c.command);
    EXPECT_EQ(window.gainSpeed.GetSpeed(), c.speed) << c.command;
    EXPECT_EQ(window.gainSpeed.GetGain(), c.gain) << c.command;
    if (c.command == kCmdSpeed || c.command == 32799 || c.command == 32797) {
      EXPECT_EQ(window.sample.DisplayStep(), c.step) << c.command;
    }
    EXPECT_NE(window.windowImage, before) << "redrawn at the new scale: " << c.command;
  }
  int32_t gain = 0, speed = 0;
  GetDisplayGainSetting(gain);
  GetDisplaySpeedSetting(speed);
  EXPECT_EQ(gain, 10);
  EXPECT_EQ(speed, 250);
}

// Opens the arrow of a toolbar button and returns the checked items of the
// menu that showed ({-1} when none showed); the menu is closed again.
std::vector<int> OpenArrow(CTavrinDlg& window, int id) {
  QToolButton* button = nullptr;
  for (QAction* action : window.toolBar->actions())
    if (action->data().toInt() == id) button = qobject_cast<QToolButton*>(window.toolBar->widgetForAction(action));
  if (!button || !button->menu()) return {-2};
  std::vector<int> checked{-1};
  // A timer of this call only: it never fires into a later one.
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      if (menu->isVisible() && !menu->actions().isEmpty()) checked = CheckedCommands(*menu);
      menu->close();
    }
  });
  closer.start(50);
  button->showMenu();
  return checked;
}

TEST_F(DisplayCommands, ToolbarArrowsShowTheMenusWithTheValuesInForce) {
  window.OnCommand(32800);
  EXPECT_EQ(OpenArrow(window, kCmdSpeed), std::vector<int>{32800});
  EXPECT_EQ(OpenArrow(window, kCmdGain), std::vector<int>{32802});
  EXPECT_EQ(OpenArrow(window, kCmdLeads), std::vector<int>{32783});
  EXPECT_EQ(OpenArrow(window, kCmdFilter), std::vector<int>{-1}) << "no filter menu while no recording runs";
  EXPECT_EQ(OpenArrow(window, kCmdSpeed), std::vector<int>{32800}) << "the menu is filled afresh each time";
}

TEST_F(DisplayCommands, LeadSetItemsRelabelTheDisplay) {
  ReviewSyntheticRecord();
  auto names = [] {
    std::vector<std::string> all;
    for (int lead = 0; lead < kLeadCount; ++lead) all.push_back(LeadName(CurrentLeadSet, lead));
    return all;
  };
  const std::vector<std::string> standard = names();
  const QImage before = window.windowImage.copy();
  window.OnCommand(32784);
  EXPECT_EQ(CurrentLeadSet.setIndex, 1u);
  EXPECT_NE(names(), standard);
  EXPECT_NE(window.windowImage, before) << "the boxes carry the new names";
  window.OnCommand(32783);
  EXPECT_EQ(names(), standard);
  EXPECT_EQ(window.windowImage, before);
}

TEST_F(DisplayCommands, FilterItemDuringReviewDoesNothing) {
  ReviewSyntheticRecord();
  int lowPass = 0, highPass = 0, notch = 0;
  window.sample.GetFilterIndices(lowPass, highPass, notch);
  window.OnCommand(32810);
  int lowAfter = -1, highAfter = -1, notchAfter = -1;
  window.sample.GetFilterIndices(lowAfter, highAfter, notchAfter);
  EXPECT_EQ(std::tie(lowAfter, highAfter, notchAfter), std::tie(lowPass, highPass, notch));
  EXPECT_TRUE(window.sample.IsIdle());
  EXPECT_EQ(window.DropDownMenu(kCmdFilter), nullptr) << "the filter drop-down shows nothing during review";
}

TEST_F(DisplayCommands, FilterItemDuringARecordingRestartsItWithTheNewCodeAndWritesNoSetting) {
  Simulator simulator({"--type", "82", "--rate", "70", "--speed", "4"});
  ASSERT_TRUE(StartFromSimulator(window));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.SecondsRecorded() >= 4; }));
  std::unique_ptr<QMenu> print(window.DropDownMenu(kCmdPrint));
  EXPECT_EQ(print, nullptr) << "the print drop-down shows nothing while recording";

  window.OnCommand(32810);
  EXPECT_LT(window.sample.SecondsRecorded(), 4) << "the recording starts again";
  EXPECT_FALSE(window.sample.IsIdle());
  int lowPass = 0, highPass = 0, notch = 0;
  window.sample.GetFilterIndices(lowPass, highPass, notch);
  EXPECT_EQ(std::tie(lowPass, highPass, notch), std::make_tuple(12, 16, 2));
  std::unique_ptr<QMenu> filters(window.DropDownMenu(kCmdFilter));
  ASSERT_TRUE(filters);
  EXPECT_EQ(CheckedCommands(*filters), (std::vector<int>{32810, 32814, 32815}));
  int32_t stored = 0;
  GetHpFilterNumSetting(stored);
  EXPECT_EQ(stored, 14);

  // A second past the new filters' warm-up, so the stop has a record to review.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.SecondsRecorded() >= 1; }));
  PressKey(window, Qt::Key_F2);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && window.panelHidden == 0; }));
}

}  // namespace
