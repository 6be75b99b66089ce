// A filter change while no recording runs.
#include "app/window/TavrinDlg.h"

#include "app/storage/recordfile/LeadSet.h"

#include <gtest/gtest.h>

namespace {

class WindowFilters : public ::testing::Test {
 protected:
  void SetUp() override { SetLeadSet(0, true); }
  CTavrinDlg window;
};

TEST_F(WindowFilters, FilterChangeWhileIdleChangesNothing) {
  ASSERT_TRUE(window.sample.Init());
  int lowPass = 0, highPass = 0, mains = 0;
  window.sample.GetFilterIndices(lowPass, highPass, mains);
  window.ApplyFiltersWhileRecording(3, 19, 0);
  int lowAfter = 0, highAfter = 0, mainsAfter = 0;
  window.sample.GetFilterIndices(lowAfter, highAfter, mainsAfter);
  EXPECT_EQ(lowAfter, lowPass);
  EXPECT_EQ(highAfter, highPass);
  EXPECT_EQ(mainsAfter, mains);
  EXPECT_TRUE(window.sample.IsIdle());
}

}  // namespace
