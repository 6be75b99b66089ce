// The library-wide exports: version and the pacemaker spike lists.
#include <gtest/gtest.h>

#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

TEST(FormatLibrary, VersionIsOneHundred) { EXPECT_EQ(100, GetFileFormatLibVersion()); }

TEST(FormatLibrary, EveryWriterEmptiesOnlyTheSpikeListsItFills) {
    TempDir dir;
    RecordWithSamples paced;
    paced.rhythm[12 * 3] = paced.rhythm[12 * 30] = paced.rhythm[12 * 300] = 32767;
    paced.beats[5] = 32767;
    ASSERT_TRUE(CreateStandardXML(dir.file("a.xml").c_str(), GenerateType::PC, paced.data, &paced.rhythmInfo,
                                  paced.rhythm.data(), &paced.beatInfo, paced.beats.data(), true));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(3, count);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i + 1, spikes[i].index);
        EXPECT_EQ(0, spikes[i].amplitude);
        EXPECT_EQ(0, spikes[i].width);
    }
    EXPECT_EQ(300, spikes[2].position);
    ASSERT_NE(nullptr, GetPacemakerInfo(count, true));
    EXPECT_EQ(1, count);

    // The ZRV writer fills the rhythm list alone: finding no spike it leaves
    // that list empty and the beat list as it was.
    const std::vector<int16_t> clean = SyntheticRhythm(500, 10);
    ASSERT_TRUE(CreateStandardZRV(dir.file("b.zrv").c_str(), false, GenerateType::PC, paced.data, &paced.rhythmInfo,
                                  clean.data()));
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(0, count);
    EXPECT_NE(nullptr, GetPacemakerInfo(count, true));
    EXPECT_EQ(1, count);

    // The XML writer fills both: finding no spike it leaves both empty.
    ASSERT_TRUE(CreateStandardXML(dir.file("c.xml").c_str(), GenerateType::PC, paced.data, &paced.rhythmInfo,
                                  clean.data(), &paced.beatInfo, SyntheticBeats(kBeatLength).data(), true));
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, true));
    EXPECT_EQ(0, count);
}

TEST(FormatLibrary, RecordLayoutIsThePublishedOne) {
    EXPECT_EQ(16u, sizeof(PacemakerInfo));
    EXPECT_EQ(62u, sizeof(LeadMeasurements));
    EXPECT_EQ(offsetof(PacemakerInfo, index), 10u);
    EXPECT_EQ(offsetof(AnalysisMeasurements, heart_rate), 2u);
    LeadMeasurements values{};
    values.slot(30) = 7;
    values.slot(19) = 3;
    EXPECT_EQ(7, values.j_st1_8_amplitude);
    EXPECT_EQ(3, values.st_slope);
}

}  // namespace
