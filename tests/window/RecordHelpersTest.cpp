// The main window's helpers for printing and export: the page leads, the
// export file name, and a filter change while no recording runs.
#include "app/window/TavrinDlg.h"

#include "app/settings/Settings.h"
#include "app/storage/recordfile/LeadSet.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Calls the helpers of a CTavrinDlg directly and checks what they leave in its record, in the file
// name they build and in its sampling object. The cases share the global CurrentLeadSet, which
// some of them change, so SetUp selects a full lead set again before each one. It also gives the
// record a fixed patient number and examination time, from which the expected file names follow.
class RecordHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLeadSet(0, true);
    window.record.m_patientId = QStringLiteral("P0042");
    // Month, day, hour and minute have one digit each, so the expected names also prove the
    // padding with zeros.
    window.record.m_examTime = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30));
  }
  CTavrinDlg window;
};

TEST_F(RecordHelpers, PageLeadsKeepShownWindowsAndTakeTheLeadSetsNames) {
  SetLeadSet(2, true);  // right chest leads: other names
  // Has to follow SetLeadSet, which marks all leads as shown again.
  CurrentLeadSet.shown[7] = 0;
  for (auto& samples : window.record.m_windows) samples = {1, 2, 3};
  EXPECT_TRUE(window.PreparePageLeads());
  EXPECT_TRUE(window.record.m_windows[7].empty());
  EXPECT_EQ(window.record.m_windows[6].size(), 3U);
  for (int lead = 0; lead < kLeadCount; ++lead)
    EXPECT_EQ(window.record.m_leadNames[lead].toStdString(), LeadName(CurrentLeadSet, lead));
}

TEST_F(RecordHelpers, NoShownLeadEmptiesEveryWindow) {
  for (uint8_t& shown : CurrentLeadSet.shown) shown = 0;
  // Filled first, so that an empty window afterwards is the helper's doing.
  for (auto& samples : window.record.m_windows) samples = {1};
  EXPECT_FALSE(window.PreparePageLeads());
  for (const auto& samples : window.record.m_windows) EXPECT_TRUE(samples.empty());
}

TEST_F(RecordHelpers, ExportFileNameForDorvexFilingOrPlain) {
  SetInstrumentNoSetting(QStringLiteral("007"));
  SetEnableDorvexSetting(1);
  QString name;
  window.BuildExportFileName(name, false);
  // The instrument number is kept as text, with its leading zeros, and the date appears in two
  // forms.
  EXPECT_EQ(name, QStringLiteral("P0042~007-20240305090730~2024_03_05~心電図(QUORAN)~Dorvex"));
  window.BuildExportFileName(name, true);
  // The last six digits are not fixed by the record, so only their pattern is checked. Passing
  // true gives the plain name even while the setting is on.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^P0042_20240305_090730_\\d{6}$")).match(name).hasMatch())
      << name.toStdString();
  SetEnableDorvexSetting(0);
  // With the setting off, false gives the plain name too.
  window.BuildExportFileName(name, false);
  EXPECT_TRUE(name.startsWith(QStringLiteral("P0042_20240305_090730_")));
}

TEST_F(RecordHelpers, FilterChangeWhileIdleChangesNothing) {
  ASSERT_TRUE(window.sample.Init());
  int lowPass = 0, highPass = 0, mains = 0;
  // Read before the change, since the expected result is whatever Init selected.
  window.sample.GetFilterIndices(lowPass, highPass, mains);
  window.ChangeFilters(3, 19, 0);
  int lowAfter = 0, highAfter = 0, mainsAfter = 0;
  window.sample.GetFilterIndices(lowAfter, highAfter, mainsAfter);
  EXPECT_EQ(lowAfter, lowPass);
  EXPECT_EQ(highAfter, highPass);
  EXPECT_EQ(mainsAfter, mains);
  EXPECT_TRUE(window.sample.IsIdle());
}

}  // namespace
