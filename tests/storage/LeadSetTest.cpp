#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::string> Names(const LeadSetInfo& set) {
  std::vector<std::string> names;
  for (int channel = 0; channel < kLeadCount; ++channel) names.push_back(LeadName(set, channel));
  return names;
}

}  // namespace

TEST(LeadSet, EverySetNamesItsChestChannels) {
  const std::vector<std::vector<std::string>> chest = {
      {"V1", "V2", "V3", "V4", "V5", "V6"},       {"V1", "V2", "V3", "V7", "V8", "V9"},
      {"V1", "V2", "V3R", "V4R", "V5R", "V6R"},   {"V3R", "V4R", "V5R", "V7", "V8", "V9"},
      {"V'1", "V'2", "V'3", "V'4", "V'5", "V'6"}, {"V.1", "V.2", "V.3", "V.4", "V.5", "V.6"},
  };
  for (unsigned set = 0; set < kLeadSetCount; ++set) {
    LeadSetInfo info{};
    SetLeadSet(info, set, true);
    EXPECT_EQ(info.setIndex, set);
    std::vector<std::string> expected = {"I", "II", "III", "aVR", "aVL", "aVF"};
    expected.insert(expected.end(), chest[set].begin(), chest[set].end());
    EXPECT_EQ(Names(info), expected) << set;
    EXPECT_FALSE(LeadSetLabel(set).empty());
  }
  EXPECT_EQ(LeadSetLabel(0), "標準12誘導");
  EXPECT_EQ(LeadSetLabel(5), "1肋間下");
  EXPECT_TRUE(LeadSetLabel(6).empty());
}

TEST(LeadSet, UnknownSetOnlyResetsTheFlagsWhenAsked) {
  LeadSetInfo info{};
  SetLeadSet(info, 2, true);
  std::memset(info.shown, 0, sizeof(info.shown));
  const LeadSetInfo before = info;
  SetLeadSet(info, 6, false);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof(info)), 0);
  SetLeadSet(info, 6, true);
  EXPECT_EQ(info.setIndex, 2u);
  EXPECT_EQ(Names(info), Names(before));
  for (uint8_t flag : info.shown) EXPECT_EQ(flag, 1);
  SetLeadSet(info, static_cast<unsigned>(-1), false);
  EXPECT_EQ(info.setIndex, 2u);
}

TEST(LeadSet, FlagsAreKeptWithoutReset) {
  LeadSetInfo info{};
  SetLeadSet(info, 0, true);
  info.shown[4] = 0;
  SetLeadSet(info, 1, false);
  EXPECT_EQ(info.shown[4], 0);
  EXPECT_EQ(info.shown[5], 1);
}

TEST(LeadSet, NamesAreWrittenWithTheirZeroAndLeaveTheRestAlone) {
  LeadSetInfo info{};
  SetLeadSet(info, 2, true);
  SetLeadSet(info, 0, true);
  EXPECT_EQ(LeadName(info, 6), "V1");
  EXPECT_EQ(LeadName(info, 7), "V2");
  EXPECT_EQ(LeadName(info, 8), "V3");
  // "V3R" became "V3\0" and its old last byte stays behind the terminator.
  EXPECT_EQ(info.names[8][3], '\0');
  EXPECT_EQ(info.names[8][2], '\0');
  EXPECT_EQ(std::memcmp(info.names[8], "V3\0", 3), 0);
}

TEST(LeadSet, NameWithoutTerminatorIsReadWithinItsTenBytes) {
  LeadSetInfo info{};
  std::memset(info.names, 'X', sizeof(info.names));
  EXPECT_EQ(LeadName(info, 11), std::string(10, 'X'));
  EXPECT_TRUE(LeadName(info, 12).empty());
  EXPECT_TRUE(LeadName(info, -1).empty());
}

TEST(LeadSet, CurrentLeadSetStartsZeroedAndFollowsSetLeadSet) {
  LeadSetInfo zero{};
  EXPECT_EQ(std::memcmp(&CurrentLeadSet, &zero, sizeof(zero)), 0);
  SetLeadSet(3, true);
  EXPECT_EQ(CurrentLeadSet.setIndex, 3u);
  EXPECT_EQ(LeadName(CurrentLeadSet, 6), "V3R");
  CurrentLeadSet = zero;
}

TEST(LeadSet, RecordWithSetFourRestoresItsNamesWhenOpened) {
  const std::filesystem::path path = TempProfile::Current().Root() / "set4.tavrin";
  RecordFileContents contents;
  contents.header.version = kRecordVersion30;
  contents.header.sampleRate = 500;
  SetLeadSet(contents.header.leadSet, 4, true);
  contents.header.seconds = 1;
  ASSERT_EQ(WriteRecordFile(path, contents, std::vector<int16_t>(500 * 12, 0)), RecordFileError::None);
  SetLeadSet(0, true);
  RecordFileContents read;
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  CurrentLeadSet = read.header.leadSet;  // what opening a record does
  EXPECT_EQ(CurrentLeadSet.setIndex, 4u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LeadName(CurrentLeadSet, 6 + i), "V'" + std::to_string(i + 1));
  CurrentLeadSet = LeadSetInfo{};
}
