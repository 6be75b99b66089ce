// The starting record of the hand-made cases: a normal adult sinus rhythm.
#include <gtest/gtest.h>

#include "InterpretationRecordBuilder.h"

using namespace interpretation_test;

namespace {

class NormalRecord : public ::testing::Test {
protected:
    void SetUp() override { useWorkstationSettings(); }
    void TearDown() override { restoreLibraryDefaults(); }
};

TEST_F(NormalRecord, GivesNormalSinusRhythmAndNoMinnesotaFinding)
{
    RecordBuilder builder;
    EXPECT_EQ(codesText(statementsOf(builder)), "[9110, 1100]");
    EXPECT_EQ(codesText(minnesotaOf(builder)), "[10]");
}

}  // namespace
