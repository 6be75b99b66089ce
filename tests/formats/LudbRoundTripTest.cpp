// A real 12-lead record written to XML and ZRV comes back with its samples.
#include <gtest/gtest.h>

#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/LudbRecord.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

class LudbRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<int> numbers = ludb::listRecords();
        if (numbers.empty()) GTEST_SKIP() << ludb::kMissingMessage;
        auto loaded = ludb::loadRecord(numbers.front());
        if (!loaded) GTEST_SKIP() << ludb::kMissingMessage;
        record = std::move(*loaded);
        samples = record.interleaved();
        data = FullRecord();
        data.waveform.sample_rate = static_cast<int16_t>(record.sampleRate);
        data.waveform.rhythm_length = record.samples();
        data.waveform.acquisition_time = static_cast<uint32_t>(record.samples() / record.sampleRate);
        data.waveform.beat_length = 0;
    }

    ludb::Record record;
    std::vector<int16_t> samples;
    GenerateData data;
    TempDir dir;
};

TEST_F(LudbRoundTrip, XmlKeepsEverySample) {
    const std::string path = dir.file("ludb.xml");
    DataStoreInfo info{0, static_cast<int32_t>(samples.size()), 0};
    ASSERT_TRUE(CreateStandardXML(path.c_str(), GenerateType::PC, data, &info, samples.data(), nullptr, nullptr, true));
    GenerateData read = EmptyRecord();
    std::vector<int16_t> back(samples.size(), 0);
    DataStoreInfo readInfo = info;
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &readInfo, back.data(), nullptr, nullptr));
    EXPECT_EQ(record.samples(), read.waveform.rhythm_length);
    EXPECT_EQ(record.sampleRate, read.waveform.sample_rate);
    EXPECT_EQ(samples, back);
}

TEST_F(LudbRoundTrip, ZrvKeepsTheRecordedLeadsAndDerivesTheOthers) {
    const std::string path = dir.file("ludb.zrv");
    DataStoreInfo info{0, static_cast<int32_t>(samples.size()), 0};
    ASSERT_TRUE(CreateStandardZRV(path.c_str(), false, GenerateType::PC, data, &info, samples.data()));
    GenerateData read = EmptyRecord();
    std::vector<int16_t> back(samples.size(), 0);
    DataStoreInfo readInfo = info;
    ASSERT_TRUE(ParseStandardZRV(path.c_str(), read, &readInfo, back.data()));
    ASSERT_EQ(record.samples(), read.waveform.rhythm_length);
    ExpectZrvLeads(samples, back, record.samples());
}

}  // namespace
