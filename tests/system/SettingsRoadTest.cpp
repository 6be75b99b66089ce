// F9 and F10 on the running window: the settings dialog's OK changes the
// layout and the gain on screen; the lead-set dialog's OK changes the lead
// labels on screen and in the header of the next record file.
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "app/settingsdlg/LeadsSetDlg.h"
#include "app/settingsdlg/SystemSetDlg.h"
#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

namespace {

// The label area at the top left of a lead box: pixels of the label colour
// (the only colour with red in the default scheme).
QImage LabelArea(const QImage& screen, const LeadBox& box, int gridStep) {
  return screen.copy(box.left, box.top + gridStep, 40, 22);
}
int LabelPixels(const QImage& label) {
  int count = 0;
  for (int y = 0; y < label.height(); ++y)
    for (int x = 0; x < label.width(); ++x) count += qRed(label.pixel(x, y)) > 60;
  return count;
}

const LeadBox* BoxOfLead(const std::vector<LeadBox>& boxes, int lead) {
  for (const LeadBox& box : boxes)
    if (box.lead == lead && box.inMatrix == 1) return &box;
  return nullptr;
}

class SettingsRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetAutoSaveSetting(1);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    SetRecordModeSetting(0);
    SetAutoRecordLengthSetting(10);
    SetDisplayModeSetting(1);
    SetDisplayGainSetting(10);
    SetEcgColorSettings(0, Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70), Rgb(128, 255, 255));
    StartApplication();
  }
};

TEST_F(SettingsRoad, F9LayoutAndGainChangedRedrawTheWindow) {
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  ASSERT_EQ(window.displayMode, 1);
  std::set<int> columnsBefore;
  for (const LeadBox& box : window.m_leadBoxes) columnsBefore.insert(box.left);
  ASSERT_EQ(columnsBefore.size(), 2U) << "6x2 to start with";
  const QImage before = window.Screen().copy();

  AnswerModal<CSystemSetDlg> answer([](CSystemSetDlg& dialog) {
    dialog.ShowPage(4);
    dialog.display.layoutGroup->Button(3)->click();  // 3x4 + 1 rhythm lead
    dialog.display.gainGroup->Button(2)->click();    // 20 mm/mV
    dialog.okButton->click();
  });
  PressKey(window, Qt::Key_F9);
  ASSERT_TRUE(answer.Answered());

  int32_t stored = 0;
  GetDisplayModeSetting(stored);
  EXPECT_EQ(stored, 3);
  EXPECT_EQ(window.displayMode, 3);
  EXPECT_EQ(window.gainSpeed.GetGain(), 20);
  ASSERT_EQ(window.m_leadBoxes.size(), 13U);
  EXPECT_EQ(std::count_if(window.m_leadBoxes.begin(), window.m_leadBoxes.end(),
                          [](const LeadBox& box) { return box.inMatrix == 0; }),
            1);
  std::set<int> columnsAfter;
  for (const LeadBox& box : window.m_leadBoxes)
    if (box.inMatrix) columnsAfter.insert(box.left);
  EXPECT_EQ(columnsAfter.size(), 4U);
  // Every box of the new layout carries its label on screen.
  for (const LeadBox& box : window.m_leadBoxes)
    EXPECT_GT(LabelPixels(LabelArea(window.Screen(), box, window.gridStep)), 10) << "lead " << box.lead;
  EXPECT_NE(window.Screen(), before);
}

TEST_F(SettingsRoad, F9CancelChangesNothing) {
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  const size_t boxes = window.m_leadBoxes.size();
  AnswerModal<CSystemSetDlg> answer([](CSystemSetDlg& dialog) {
    dialog.display.layoutGroup->Button(0)->click();
    dialog.display.gainGroup->Button(0)->click();
    dialog.cancelButton->click();
  });
  PressKey(window, Qt::Key_F9);
  ASSERT_TRUE(answer.Answered());
  int32_t stored = 0;
  GetDisplayModeSetting(stored);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(window.displayMode, 1);
  EXPECT_EQ(window.m_leadBoxes.size(), boxes);
  EXPECT_EQ(window.gainSpeed.GetGain(), 10);
}

TEST_F(SettingsRoad, F9DuringARecordingRestartsItWithTheNewFilters) {
  // Only the user ends it: however long the dialog takes to open on a busy
  // machine, the recording still runs at its OK.
  SetRecordModeSetting(1);
  SetLpFilterNumSetting(12);
  Simulator simulator({"--type", "82", "--rate", "70", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  bool recordingAtOk = false;
  int secondsAtOk = 0;
  AnswerModal<CSystemSetDlg> answer([&window, &recordingAtOk, &secondsAtOk](CSystemSetDlg& dialog) {
    ProcessEventsUntil([&window] { return window.sample.SecondsRecorded() >= 6; });
    recordingAtOk = !window.sample.IsIdle();
    secondsAtOk = window.sample.SecondsRecorded();
    dialog.filter.lowPassGroup->Button(0)->click();  // 20 Hz
    dialog.okButton->click();
  });
  QDateTime started;
  ASSERT_TRUE(RecordUntilReview(window, [&] {
    started = window.record.m_examTime;
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.SecondsRecorded() >= 2; }));
    PressKey(window, Qt::Key_F9);
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(recordingAtOk);
    EXPECT_GE(secondsAtOk, 6);
    EXPECT_FALSE(window.sample.IsIdle()) << "the recording goes on, restarted";
    // The restart is a new start: the record's time is the restart's, at
    // least the 2 s of signal after the first start (the simulator plays no
    // faster than 4 times real time).
    EXPECT_GT(window.record.m_examTime, started);
    int lowPass = 0, highPass = 0, mains = 0;
    window.sample.GetFilterIndices(lowPass, highPass, mains);
    EXPECT_EQ(lowPass, 3);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.SecondsRecorded() >= 10; }));
    PressKey(window, Qt::Key_F2);
  }));
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents), RecordFileError::None);
  ASSERT_TRUE(contents.hasFilterCodes);
  EXPECT_EQ(contents.filterCodes[1], 3U) << "the record carries the new low-pass code";
  EXPECT_GE(contents.header.seconds, 10U) << "a whole recording after the restart";
  EXPECT_EQ(contents.header.seconds, static_cast<uint32_t>(window.reviewSeconds));
}

TEST_F(SettingsRoad, F10BackLeadsRelabelTheScreenAndTheNextRecordFile) {
  Simulator simulator({"--type", "82", "--rate", "70", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  ASSERT_EQ(CurrentLeadSet.setIndex, 0U);
  const LeadBox* limb = BoxOfLead(window.m_leadBoxes, 0);
  const LeadBox* chest = BoxOfLead(window.m_leadBoxes, 9);
  ASSERT_TRUE(limb && chest);
  const QImage limbBefore = LabelArea(window.Screen(), *limb, window.gridStep);
  const QImage chestBefore = LabelArea(window.Screen(), *chest, window.gridStep);

  AnswerModal<CLeadsSetDlg> answer([](CLeadsSetDlg& dialog) {
    dialog.OnSetChanged(1);  // "背部誘導"
    dialog.saveButton->click();
  });
  PressKey(window, Qt::Key_F10);
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(CurrentLeadSet.setIndex, 1U);
  EXPECT_EQ(LeadName(CurrentLeadSet, 9), "V7");
  limb = BoxOfLead(window.m_leadBoxes, 0);
  chest = BoxOfLead(window.m_leadBoxes, 9);
  ASSERT_TRUE(limb && chest);
  EXPECT_EQ(LabelArea(window.Screen(), *limb, window.gridStep), limbBefore) << "I stays I";
  EXPECT_NE(LabelArea(window.Screen(), *chest, window.gridStep), chestBefore) << "V4 became V7";
  EXPECT_GT(LabelPixels(LabelArea(window.Screen(), *chest, window.gridStep)), 10);

  ASSERT_TRUE(RecordUntilReview(window));
  std::ifstream file(tavrin::paths::TemporaryRecordFile(), std::ios::binary);
  std::vector<char> header(144);
  ASSERT_TRUE(file.read(header.data(), static_cast<std::streamsize>(header.size())));
  LeadSetInfo stored{};
  std::memcpy(&stored, header.data() + 8, sizeof stored);
  EXPECT_EQ(stored.setIndex, 1U);
  const char* expected[6] = {"V1", "V2", "V3", "V7", "V8", "V9"};
  for (int channel = 0; channel < 6; ++channel)
    EXPECT_EQ(LeadName(stored, 6 + channel), expected[channel]) << channel;
  EXPECT_EQ(LeadName(stored, 3), "aVR");
}

}  // namespace
