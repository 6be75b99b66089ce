// The library's free functions and the settings the analysis stages read back.
#include <gtest/gtest.h>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgData.h"

namespace {

// Restores the process-wide settings so that other tests in this program see the defaults.
class DataModelSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    savedParams_ = brennix::analysisParams();
    savedMode_ = brennix::analysisMode();
  }
  void TearDown() override {
    SetAnalysisParamEx(&savedParams_);
    SetECGAnalysisMode(savedMode_);
  }

 private:
  AnalyParamEx savedParams_{};
  int savedMode_ = 0;
};

TEST(DataModelLibrary, VersionIs327) { EXPECT_EQ(GetLibVersion(), 327); }

TEST_F(DataModelSettings, BradycardiaThresholdOutside50To60Becomes60) {
  struct Case {
    int32_t given, stored;
  };
  for (const Case c : {Case{45, 60}, Case{49, 60}, Case{50, 50}, Case{55, 55}, Case{60, 60},
                       Case{61, 60}, Case{-50, 60}}) {
    const AnalyParamEx param{0, c.given, 300};
    SetAnalysisParamEx(&param);
    EXPECT_EQ(brennix::analysisParams().bradyThreshold, c.stored) << c.given;
    EXPECT_EQ(brennix::analysisParams().qtcFormula, 0u) << c.given;
    EXPECT_EQ(brennix::analysisParams().shortQtcThreshold, 300) << c.given;
  }
}

TEST_F(DataModelSettings, OtherParametersAreStoredUnchecked) {
  const AnalyParamEx param{7, 50, -5};
  SetAnalysisParamEx(&param);
  EXPECT_EQ(brennix::analysisParams().qtcFormula, 7u);
  EXPECT_EQ(brennix::analysisParams().shortQtcThreshold, -5);
}

TEST_F(DataModelSettings, NullParametersChangeNothing) {
  const AnalyParamEx param{0, 55, 330};
  SetAnalysisParamEx(&param);
  SetAnalysisParamEx(nullptr);
  EXPECT_EQ(brennix::analysisParams().qtcFormula, 0u);
  EXPECT_EQ(brennix::analysisParams().bradyThreshold, 55);
  EXPECT_EQ(brennix::analysisParams().shortQtcThreshold, 330);
}

TEST_F(DataModelSettings, ModeIsStoredUnchangedAndSelectsTheRuleSet) {
  struct Case {
    int mode;
    bool full, live;
  };
  for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false},
                       Case{3, true, false}, Case{4, false, true}, Case{-9, false, false}}) {
    SetECGAnalysisMode(c.mode);
    EXPECT_EQ(brennix::analysisMode(), c.mode);
    EXPECT_EQ(brennix::isFullAnalysisMode(), c.full) << c.mode;
    EXPECT_EQ(brennix::isLiveDetectionMode(), c.live) << c.mode;
  }
}

}  // namespace
