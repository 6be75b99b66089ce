// Construction, sizing, copying and accessors of the record object.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/analysis/DataModelCompare.h"

namespace {

using datamodel_test::fillEveryMember;
using datamodel_test::sameMembers;

TEST(DataModelRecordObject, NewObjectIsEmptyWithTwoMillisecondsPerPoint) {
  const CEcgData d;
  EXPECT_TRUE(d.leadData.empty());
  EXPECT_TRUE(d.beatInfo.empty());
  EXPECT_TRUE(d.leads.empty());
  EXPECT_TRUE(d.diagResult.empty());
  EXPECT_TRUE(d.minnesotaCode.empty());
  EXPECT_EQ(d.totalLeads, 0u);
  EXPECT_EQ(d.recordSeconds, 0u);
  EXPECT_EQ(d.lenInPoint, 0u);
  EXPECT_EQ(d.msPerPoint, 2u);
  EXPECT_FALSE(d.hasPacemaker);
}

TEST(DataModelRecordObject, InitSizesA12LeadTenSecondRecord) {
  CEcgData d;
  ASSERT_TRUE(d.init(12, 500, 10, 45, true, true, false));
  EXPECT_EQ(d.lenInPoint, 5000u);
  EXPECT_EQ(d.msPerPoint, 2u);
  EXPECT_EQ(d.sampleRate, 500u);
  EXPECT_EQ(d.recordSeconds, 10u);
  EXPECT_EQ(d.totalLeads, 12u);
  EXPECT_EQ(d.detectLeadCount, 8u);
  ASSERT_EQ(d.leadData.size(), 12u);
  for (const auto& lead : d.leadData) EXPECT_EQ(lead, std::vector<int16_t>(5000, 0));
  EXPECT_EQ(d.paceData, std::vector<int16_t>(5000, 0));
  EXPECT_EQ(d.leadNameIds, std::vector<uint32_t>(12, 0));
  ASSERT_EQ(d.leads.size(), 12u);
  for (const auto& record : d.leads) EXPECT_EQ(record, tagDMLEADINFO{});
  EXPECT_EQ(d.age, 45);
  EXPECT_EQ(d.gender, 1u);
  EXPECT_TRUE(d.axisEnabled);
  EXPECT_FALSE(d.diagEnabled);
  EXPECT_EQ(d.heartRate, 0u);
  EXPECT_EQ(d.qtcInterval, 0u);
}

TEST(DataModelRecordObject, InitDerivesPointsFromEveryAcceptedRate) {
  struct Case {
    uint32_t rate, seconds, lenInPoint, msPerPoint;
  };
  for (const Case c : {Case{1000, 10, 10000, 1}, Case{250, 10, 2500, 4}, Case{1, 1, 1, 1000},
                       Case{1000, 65535, 65535000, 1}}) {
    CData d;
    ASSERT_TRUE(d.init(1, c.rate, c.seconds)) << c.rate;
    EXPECT_EQ(d.lenInPoint, c.lenInPoint) << c.rate;
    EXPECT_EQ(d.msPerPoint, c.msPerPoint) << c.rate;
  }
}

TEST(DataModelRecordObject, InitRefusesBadSizesAndChangesNothing) {
  struct Case {
    uint32_t leads, rate, seconds;
  };
  for (const Case c : {Case{12, 300, 10},    // 300 does not divide 1000
                       Case{12, 2000, 10},   // above 1000
                       Case{12, 0, 10},      //
                       Case{0, 500, 10},     //
                       Case{12, 500, 0},     //
                       Case{12, 500, 65536}}) {  // would wrap the 16-bit seconds
    CEcgData d;
    fillEveryMember(d);
    const CEcgData before(d);
    EXPECT_FALSE(d.init(c.leads, c.rate, c.seconds, 30, false, false, false))
        << c.leads << " " << c.rate << " " << c.seconds;
    EXPECT_TRUE(sameMembers(d, before)) << c.leads << " " << c.rate << " " << c.seconds;
  }
}

TEST(DataModelRecordObject, ReinitKeepsSamplesAndCodesAndZeroesTheMeasurements) {
  CEcgData d;
  fillEveryMember(d);
  const CEcgData before(d);

  ASSERT_TRUE(d.init(12, 500, 10, 70, false, false, true));

  EXPECT_EQ(d.leadData, before.leadData);
  EXPECT_EQ(d.paceData, before.paceData);
  EXPECT_EQ(d.diagResult, before.diagResult);
  EXPECT_EQ(d.minnesotaCode, before.minnesotaCode);
  EXPECT_EQ(d.leadNameIds, before.leadNameIds);
  ASSERT_EQ(d.leads.size(), 12u);
  for (size_t lead = 0; lead < d.leads.size(); ++lead) {
    tagDMLEADINFO expected;
    expected.samples = before.leads[lead].samples;
    EXPECT_EQ(d.leads[lead], expected) << "lead " << lead;
  }
  tagDOMINANTBEATINFO expectedBlock;
  expectedBlock.leads = d.leads;
  expectedBlock.age = 70;
  expectedBlock.diagEnabled = true;
  EXPECT_EQ(d.getDMBI(), expectedBlock);
  EXPECT_FALSE(d.hasPacemaker);
}

TEST(DataModelRecordObject, ReinitToALongerRecordPadsEveryLeadWithZeros) {
  CData d;
  ASSERT_TRUE(d.init(2, 500, 1));
  d(1, 499) = -7;
  ASSERT_TRUE(d.init(3, 500, 2));
  ASSERT_EQ(d.leadData.size(), 3u);
  EXPECT_EQ(d.leadData[1].size(), 1000u);
  EXPECT_EQ(d(1, 499), -7);
  EXPECT_EQ(d(1, 500), 0);
  EXPECT_EQ(d.leadData[2], std::vector<int16_t>(1000, 0));
  EXPECT_EQ(d.paceData.size(), 1000u);
}

TEST(DataModelRecordObject, CopyOfAFilledObjectEqualsItAndIsIndependent) {
  auto original = std::make_unique<CEcgData>();
  fillEveryMember(*original);
  CEcgData copy(*original);
  ASSERT_TRUE(sameMembers(copy, *original));

  copy.leadData[0][0] = 1234;
  copy.beatInfo[0].leadFeatures[0].push_back(99);
  copy.templates[0].leadFeatures[0][0] = -1;
  copy.leads[3].samples.push_back(5);
  copy.leads[3].qrs.label[0] = 'Q';
  copy.pCandidates[0][0].peak = 0;
  copy.detectCandidates[0].push_back(1);
  EXPECT_NE(original->leadData[0][0], 1234);
  EXPECT_EQ(original->beatInfo[0].leadFeatures[0].size(), 2u);
  EXPECT_EQ(original->templates[0].leadFeatures[0][0], 0);
  EXPECT_EQ(original->leads[3].samples.size(), 3u);
  EXPECT_EQ(original->leads[3].qrs.label[0], 'q');
  EXPECT_EQ(original->pCandidates[0][0].peak, 100);
  EXPECT_EQ(original->detectCandidates[0].size(), 2u);

  // The copy outlives its source.
  const CEcgData reference(*original);
  original.reset();
  copy = reference;
  EXPECT_TRUE(sameMembers(copy, reference));
}

TEST(DataModelRecordObject, AssignmentReplacesEveryMemberAndReturnsTheObject) {
  CEcgData source;
  fillEveryMember(source);
  CEcgData target;
  ASSERT_TRUE(target.init(3, 1000, 1, 1, false, false, false));
  target.diagResult = {1};
  CEcgData& result = (target = source);
  EXPECT_EQ(&result, &target);
  EXPECT_TRUE(sameMembers(target, source));
}

// Asserts nothing at run time by itself: the sanitizer tree runs it with the leak checker on
// (ASAN_OPTIONS=detect_leaks=1 in the test command), which fails the test when destroying through
// the base leaves the derived object's buffers behind.
TEST(DataModelRecordObject, DestroyingThroughTheBaseReleasesTheWholeObjectUnderTheLeakChecker) {
  static_assert(std::has_virtual_destructor_v<CData>, "records are destroyed through the base");
  std::unique_ptr<CData> base = std::make_unique<CEcgData>();
  fillEveryMember(static_cast<CEcgData&>(*base));
  base.reset();
  SUCCEED();
}

TEST(DataModelAccessors, ConvertBetweenPointsAndMilliseconds) {
  CData d;
  ASSERT_TRUE(d.init(12, 500, 10));
  EXPECT_EQ(d.timeToPoints(15), 7);
  EXPECT_EQ(d.timeToPoints(-15), -7);
  EXPECT_EQ(d.pointsToTime(7), 14);
  ASSERT_TRUE(d.init(12, 250, 10));
  EXPECT_EQ(d.timeToPoints(10), 2);
  EXPECT_EQ(d.pointsToTime(3), 12);
}

TEST(DataModelAccessors, LeadNameIdsAreKeptOnlyForExistingLeads) {
  CData d;
  ASSERT_TRUE(d.init(12, 500, 10));
  d.setLeadNameID(11, 5);
  EXPECT_EQ(d.getLeadNameID(11), 5u);
  d.setLeadNameID(12, 3);
  EXPECT_EQ(d.leadNameIds.size(), 12u);
  EXPECT_EQ(d.getLeadNameID(12), 0u);
  for (uint32_t lead = 0; lead < 11; ++lead) EXPECT_EQ(d.getLeadNameID(lead), 0u);
}

TEST(DataModelAccessors, ReachTheSamplesAndCounts) {
  CData d;
  ASSERT_TRUE(d.init(12, 500, 10));
  d(6, 4999) = -321;
  EXPECT_EQ(d.getLeadData(6)[4999], -321);
  const CData& view = d;
  EXPECT_EQ(view(6, 4999), -321);
  EXPECT_EQ(&d.getTotalLeads(), &d.totalLeads);
  EXPECT_EQ(d.getLenInPoint(), 5000u);
  d.getAvrRRInterval() = 410;
  EXPECT_EQ(d.avrRRInterval, 410u);
  EXPECT_EQ(&d.getBeatInfo(), &d.beatInfo);
}

TEST(DataModelAccessors, BeatCopiesStayInsideTheBeatList) {
  CData d;
  ASSERT_TRUE(d.setBeatInfoSize(3));
  EXPECT_EQ(d.getBeatNum(), 3);
  tagBEATINFO beat;
  beat.qrsOnset = 400;
  beat.leadNoise = {1, 2};
  ASSERT_TRUE(d.setBI(beat, 2));
  tagBEATINFO out;
  ASSERT_TRUE(d.getBI(out, 2));
  EXPECT_EQ(out, beat);

  tagBEATINFO untouched;
  untouched.fidMark = 9;
  EXPECT_FALSE(d.getBI(untouched, 3));
  EXPECT_FALSE(d.getBI(untouched, -1));
  EXPECT_EQ(untouched.fidMark, 9u);
  EXPECT_FALSE(d.setBI(beat, 3));
  EXPECT_FALSE(d.setBeatInfoSize(-1));
  EXPECT_EQ(d.getBeatNum(), 3);
  ASSERT_TRUE(d.setBeatInfoSize(1));
  EXPECT_EQ(d.getBeatNum(), 1);
}

TEST(DataModelAccessors, DominantBlockAndCodeListsAreTheObjectsOwn) {
  CEcgData d;
  ASSERT_TRUE(d.init(12, 500, 10, 50, true, true, true));
  d.getDMBI().heartRate = 72;
  EXPECT_EQ(d.heartRate, 72u);
  const CEcgData& view = d;
  EXPECT_EQ(&view.getDMBI().leads, &d.leads);
  d.getDiagResult().push_back(9110);
  d.getMinnesotaCode().push_back(10);
  EXPECT_EQ(d.diagResult, std::vector<int32_t>{9110});
  EXPECT_EQ(d.minnesotaCode, std::vector<int32_t>{10});
}

TEST(DataModelRecordObject, AgeIsStoredAsSigned16Bit) {
  CEcgData d;
  ASSERT_TRUE(d.init(12, 500, 10, 65535, false, false, false));
  EXPECT_EQ(d.age, -1);
}

}  // namespace
