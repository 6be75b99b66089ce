#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tests/common/LudbRecord.h"

namespace ludb {
namespace {

class LudbRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!available()) GTEST_SKIP() << kMissingMessage;
  }
};

TEST_F(LudbRecordTest, ListsAllSixtyRecords) {
  const auto numbers = listRecords();
  ASSERT_EQ(numbers.size(), 60u);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 60);
}

TEST_F(LudbRecordTest, ReadsRecordOneSamplesPatientAndMarks) {
  const auto record = loadRecord(1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->number, 1);
  EXPECT_EQ(record->sampleRate, 500);
  EXPECT_EQ(record->samples(), 5000);
  for (const auto& lead : record->leads) EXPECT_EQ(lead.size(), 5000u);
  // First instant, I..V6, as stored little-endian.
  const std::array<int16_t, 12> first = {-73, 19, 122, 38, -100, 123, 110, 38, 27, 61, 49, -18};
  for (int lead = 0; lead < kLeadCount; ++lead) EXPECT_EQ(record->leads[lead][0], first[lead]);
  EXPECT_EQ(record->interleaved()[5], 123);
  EXPECT_EQ(record->age, "51");
  EXPECT_EQ(record->sex, "F");
  ASSERT_FALSE(record->diagnoses.empty());
  EXPECT_EQ(record->diagnoses.front(), "Rhythm: Sinus bradycardia.");

  const WaveMark& qrs = record->marks[0].qrs.at(0);
  EXPECT_EQ(qrs.onset, 641);
  EXPECT_EQ(qrs.peak, 664);
  EXPECT_EQ(qrs.offset, 690);
  const WaveMark& p = record->marks[0].p.at(0);
  EXPECT_EQ(p.onset, 1252);
  EXPECT_EQ(p.peak, 1282);
  EXPECT_EQ(p.offset, 1301);
}

TEST_F(LudbRecordTest, MergesLeadMarksIntoGlobalBeats) {
  const auto record = loadRecord(1);
  ASSERT_TRUE(record);
  const auto beats = globalBeats(*record);
  ASSERT_EQ(beats.size(), 6u);
  // Earliest onset (III) and latest offset (I) of the twelve leads; median peak.
  EXPECT_EQ(beats[0].onset, 633);
  EXPECT_EQ(beats[0].offset, 690);
  EXPECT_EQ(beats[0].peak, 662);
  EXPECT_EQ(beats[0].leadsMarked, 12);
  for (size_t i = 1; i < beats.size(); ++i) EXPECT_GT(beats[i].peak, beats[i - 1].peak + 250);

  const auto span = markedSpan(*record);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, 633);
  EXPECT_GE(span->last, beats.back().offset.value());
  const auto rate = markedRateBpm(*record);
  ASSERT_TRUE(rate);
  EXPECT_GT(*rate, 40);
  EXPECT_LT(*rate, 60);  // sinus bradycardia
}

TEST_F(LudbRecordTest, EveryRecordLoadsWithMarkedBeats) {
  for (int number : listRecords()) {
    const auto record = loadRecord(number);
    ASSERT_TRUE(record) << number;
    EXPECT_GE(globalBeats(*record).size(), 3u) << number;
    EXPECT_TRUE(markedRateBpm(*record)) << number;
  }
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/ludb-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  void write(const char* name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

TEST(LudbRecordWithoutData, MissingFolderGivesNothing) {
  const std::filesystem::path missing = "/nonexistent/ludb";
  EXPECT_TRUE(listRecords(missing).empty());
  EXPECT_FALSE(available(missing));
  EXPECT_FALSE(loadRecord(1, missing));
}

TEST(LudbRecordWithoutData, MalformedRecordsAreRefused) {
  TemporaryFolder folder;
  const std::string goodJson = R"({"sample_rate":500,"samples":2,"age":"40","sex":"M","diagnoses":[],
    "marks":{"I":{"p":[],"qrs":[[0,1,null]],"t":[]}}})";
  folder.write("001.json", goodJson);
  folder.write("001.i16", std::string(2 * 12 * 2, '\1'));
  folder.write("002.json", goodJson);
  folder.write("002.i16", std::string(2 * 12 * 2 - 1, '\1'));  // one byte short
  folder.write("003.json", "{\"samples\": 2, \"marks\": ");      // cut off
  folder.write("003.i16", std::string(2 * 12 * 2, '\1'));
  folder.write("004.json", goodJson);                            // samples missing

  EXPECT_EQ(listRecords(folder.path()), (std::vector<int>{1, 2, 3}));
  const auto good = loadRecord(1, folder.path());
  ASSERT_TRUE(good);
  EXPECT_EQ(good->leads[11][1], 0x0101);
  EXPECT_FALSE(good->marks[0].qrs.at(0).offset);
  EXPECT_FALSE(loadRecord(2, folder.path()));
  EXPECT_FALSE(loadRecord(3, folder.path()));
  EXPECT_FALSE(loadRecord(4, folder.path()));
}

}  // namespace
}  // namespace ludb
