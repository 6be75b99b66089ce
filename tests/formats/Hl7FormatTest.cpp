// The HL7 annotated-ECG writer: a fixed template around the lead count, the
// sample counts and the samples; the reader that reads nothing; and the file
// as biosig's save2gdf reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/LudbRecord.h"
#include "tests/formats/FormatTestSupport.h"
#include "tests/formats/ScpHl7BiosigSupport.h"

using namespace formattest;

namespace {

struct Hl7Record : RecordWithSamples {
    bool write(const std::string& path) {
        return CreateStandardFDA(path.c_str(), false, GenerateType::PC, data, &rhythmInfo, rhythm.data(), &beatInfo,
                                 beats.data());
    }
};

// The texts of every <digits> element, in document order.
std::vector<std::string> DigitsElements(const std::string& xml) {
    std::vector<std::string> found;
    const std::string open = "<digits>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = at + open.size();
        found.push_back(xml.substr(start, xml.find("</digits>", start) - start));
    }
    return found;
}

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream stream(text);
    int value = 0;
    while (stream >> value) numbers.push_back(value);
    return numbers;
}

}  // namespace

TEST(Hl7AnnotatedEcg, RecordsDifferingOnlyInPatientDataGiveIdenticalDocuments) {
    TempDir dir;
    Hl7Record first;
    Hl7Record second;
    std::snprintf(second.data.patient_name, sizeof second.data.patient_name, "太郎");
    second.data.patient_sex = 0;
    second.data.patient_birthday = {1990, 1, 1};
    second.data.check_date = {2025, 1, 2, 3, 4, 5};
    second.data.analysis_measurements.heart_rate = 120;
    ASSERT_TRUE(first.write(dir.file("first.xml")));
    ASSERT_TRUE(second.write(dir.file("second.xml")));
    EXPECT_EQ(ReadText(dir.file("first.xml")), ReadText(dir.file("second.xml")));
}

TEST(Hl7AnnotatedEcg, TwelveLeadsGiveTwelveSequencesPerSetAndTheirAnnotations) {
    TempDir dir;
    Hl7Record written;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);

    EXPECT_EQ(0u, xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><AnnotatedECG xmlns=\"urn:hl7-org:v3\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
                            0));
    EXPECT_EQ(2u, CountOf(xml, "<sequenceSet classCode=\"OBSCOR\">"));
    EXPECT_EQ(24u, CountOf(xml, "xsi:type=\"SLIST_PQ\""));
    const char* leads[] = {"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    for (const char* lead : leads) {
        // Two sequences and three beat annotations per lead.
        EXPECT_EQ(5u, CountOf(xml, std::string("code=\"MDC_ECG_LEAD_") + lead + "\"")) << lead;
    }
    // One rhythm annotation, 36 lead and 11 global beat annotations.
    EXPECT_EQ(48u, CountOf(xml, "<annotation classCode=\"OBS\">"));
    EXPECT_EQ(2u, CountOf(xml, "<annotationSet classCode=\"OBS\">"));
    EXPECT_EQ(12u + 1, CountOf(xml, "code=\"MDC_ECG_WAVE_PRSEG\""));
    EXPECT_NE(std::string::npos, xml.find("code=\"MDC_ECG_HEART_RATE\""));
    EXPECT_NE(std::string::npos, xml.find("<low value=\"88\" unit=\"/min\" /><high unit=\"/min\" />"));
    EXPECT_NE(std::string::npos, xml.find("<low value=\"284\" unit=\"ms\" /><high value=\"504\" unit=\"ms\" />"))
        << "lead II's template marks";
    EXPECT_NE(std::string::npos, xml.find("value=\"-13\" unit=\"deg\""));

    // Five leads give five sequences per set and fifteen lead annotations.
    written.data.waveform.lead_number = 5;
    ASSERT_TRUE(written.write(path));
    const std::string five = ReadXml(path);
    EXPECT_EQ(10u, CountOf(five, "xsi:type=\"SLIST_PQ\""));
    EXPECT_EQ(1u + 15 + 11, CountOf(five, "<annotation classCode=\"OBS\">"));
    EXPECT_EQ(0u, CountOf(five, "MDC_ECG_LEAD_V1"));
}

TEST(Hl7AnnotatedEcg, IncrementIsTheRecordsTimeBetweenSamples) {
    TempDir dir;
    Hl7Record written;
    const std::string path = dir.file("record.xml");
    const std::pair<int16_t, const char*> rates[] = {{500, "0.002"}, {1000, "0.001"}, {250, "0.004"},
                                                     {300, "0.00333333"}, {0, "0.002"}};
    for (const auto& [rate, increment] : rates) {
        written.data.waveform.sample_rate = rate;
        ASSERT_TRUE(written.write(path));
        EXPECT_EQ(2u, CountOf(ReadXml(path), std::string("<increment value=\"") + increment + "\" unit=\"s\" />"))
            << rate;
    }
}

TEST(Hl7AnnotatedEcg, DigitsHoldEverySampleWhateverTheRate) {
    TempDir dir;
    Hl7Record written;
    written.data.waveform.sample_rate = 1000;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);

    const std::vector<std::string> digits = DigitsElements(xml);
    ASSERT_EQ(24u, digits.size());
    for (int lead = 0; lead < 12; ++lead) {
        const std::vector<int> rhythm = Numbers(digits[lead]);
        ASSERT_EQ(5000u, rhythm.size()) << lead;
        for (int j = 0; j < 5000; j += 101) ASSERT_EQ(written.rhythm[j * 12 + lead], rhythm[j]) << lead << " " << j;
        const std::vector<int> beat = Numbers(digits[12 + lead]);
        ASSERT_EQ(600u, beat.size()) << lead;
        for (int j = 0; j < 600; j += 7) ASSERT_EQ(written.beats[lead * 600 + j], beat[j]) << lead << " " << j;
    }
    // A reader takes origin + scale x digit: the digits of both series are microvolts.
    EXPECT_EQ(24u, CountOf(xml, "<scale value=\"1\" unit=\"uV\" />"));
    EXPECT_EQ(24u, CountOf(xml, "<origin value=\"0\" unit=\"uV\" />"));
}

TEST(Hl7AnnotatedEcg, EveryIntervalHoldsItsOwnBounds) {
    TempDir dir;
    Hl7Record written;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    const std::string interval =
        "<effectiveTime><low value=\"20050413073259.000\" inclusive=\"true\" /><high value=\"20050413073310.000\" "
        "inclusive=\"false\" /></effectiveTime>";
    EXPECT_EQ(4u, CountOf(xml, "<effectiveTime>"));
    EXPECT_EQ(4u, CountOf(xml, interval));
    EXPECT_EQ(2u, CountOf(xml, "<activityTime value=\"20050413073310.000\" />"));
}

TEST(Hl7AnnotatedEcg, WriterLeavesTheSpikeListsAsTheyWereAndFailsOnlyWithoutAFile) {
    TempDir dir;
    Hl7Record written;
    written.rhythm[12 * 50] = 32767;
    ASSERT_TRUE(CreateStandardSCP(dir.file("paced.scp").c_str(), false, GenerateType::PC, written.data,
                                  &written.rhythmInfo, written.rhythm.data(), &written.beatInfo, written.beats.data()));
    const SpikeCounts before = CurrentSpikeCounts();
    ASSERT_GT(before.rhythm, 0);
    ASSERT_TRUE(written.write(dir.file("record.xml")));
    EXPECT_EQ(before, CurrentSpikeCounts());
    EXPECT_FALSE(written.write(dir.file("no/folder/record.xml")));
}

TEST(Hl7AnnotatedEcg, ParseReadsNothingAndSucceeds) {
    TempDir dir;
    Hl7Record written;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    for (const std::string& file : {path, dir.file("absent.xml")}) {
        GenerateData data = EmptyRecord();
        std::vector<int16_t> rhythm(600, 3);
        DataStoreInfo info{0, 600, 0};
        const GenerateData before = data;
        EXPECT_TRUE(ParseStandardFDA(file.c_str(), data, &info, rhythm.data(), &info, rhythm.data()));
        EXPECT_EQ(0, std::memcmp(&before, &data, sizeof data)) << file;
        EXPECT_EQ(std::vector<int16_t>(600, 3), rhythm);
        EXPECT_EQ(600, info.capacity);
    }
}

TEST(Hl7StandardReader, XmllintFindsNoNamespaceError) {
    if (!ToolAvailable("xmllint")) GTEST_SKIP() << "xmllint not installed";
    TempDir dir;
    Hl7Record written;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    ASSERT_NE(std::string::npos, ReadXml(path).find("xsi:type=\"SLIST_PQ\""));
    std::string output;
    // xmllint reports a namespace error but still exits with 0: its output decides.
    EXPECT_EQ(0, RunProgram({"xmllint", "--noout", "--nonet", path}, &output)) << output;
    EXPECT_EQ(std::string::npos, output.find("namespace")) << output;
}

namespace {

void ExpectBiosigReadsHl7(GenerateData data, const std::vector<int16_t>& rhythm, const std::string& path) {
    data.waveform.rhythm_length = static_cast<int32_t>(rhythm.size() / 12);
    const std::vector<int16_t> beats = SyntheticBeats(data.waveform.beat_length);
    const DataStoreInfo rhythmInfo{0, static_cast<int32_t>(rhythm.size()), 0};
    const DataStoreInfo beatInfo{0, static_cast<int32_t>(beats.size()), 1};
    ASSERT_TRUE(CreateStandardFDA(path.c_str(), false, GenerateType::PC, data, &rhythmInfo, rhythm.data(), &beatInfo,
                                  beats.data()));
    std::string problem;
    const std::optional<BiosigSignal> signal = ReadWithBiosig(path, &problem);
    ASSERT_TRUE(signal.has_value()) << problem;
    EXPECT_EQ("HL7aECG", signal->type);
    EXPECT_EQ(500, signal->sampleRate);
    const std::vector<std::string> labels = {"I", "II", "III", "aVR", "aVL", "aVF",
                                             "V1", "V2", "V3", "V4", "V5", "V6"};
    ASSERT_EQ(labels, signal->labels);
    const size_t samples = rhythm.size() / 12;
    for (int lead = 0; lead < 12; ++lead) {
        ASSERT_EQ(samples, signal->channels[lead].size()) << labels[lead];
        int mismatches = 0;
        for (size_t j = 0; j < samples; ++j) mismatches += signal->channels[lead][j] != rhythm[j * 12 + lead];
        EXPECT_EQ(0, mismatches) << labels[lead];
    }
}

}  // namespace

TEST(Hl7StandardReader, BiosigReadsLeadsRateAndSamples) {
    if (!ToolAvailable("save2gdf")) GTEST_SKIP() << "biosig-tools not installed";
    TempDir dir;
    ExpectBiosigReadsHl7(FullRecord(), SyntheticRhythm(500, 10), dir.file("record.xml"));
}

TEST(Hl7StandardReader, BiosigReadsARealRecordWithItsSamplesIntact) {
    if (!ToolAvailable("save2gdf")) GTEST_SKIP() << "biosig-tools not installed";
    const std::vector<int> records = ludb::listRecords();
    if (records.empty()) GTEST_SKIP() << ludb::kMissingMessage;
    const std::optional<ludb::Record> record = ludb::loadRecord(records[records.size() / 2]);
    ASSERT_TRUE(record.has_value());
    TempDir dir;
    ExpectBiosigReadsHl7(FullRecord(), record->interleaved(), dir.file("ludb.xml"));
}

namespace {

struct AecgSet {
    std::string series;
    double rate = 0;
    std::vector<std::string> leads;
    std::vector<std::vector<double>> values;
};

// The sequence sets as the namespace-aware aECG reader of the fixtures folder sees them.
std::vector<AecgSet> ReadWithAecgReader(const std::string& path, int* status) {
    std::string output;
    *status = RunFixtureScript("read_aecg.py", {path}, &output);
    std::vector<AecgSet> sets;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line);
        std::string first;
        words >> first;
        if (first == "set") {
            sets.emplace_back();
            words >> sets.back().series >> sets.back().rate;
        } else if (!sets.empty() && first.rfind("MDC_ECG_LEAD_", 0) == 0) {
            sets.back().leads.push_back(first);
            sets.back().values.emplace_back();
            double value = 0;
            while (words >> value) sets.back().values.back().push_back(value);
        }
    }
    return sets;
}

}  // namespace

TEST(Hl7StandardReader, NamespaceAwareReaderFindsEveryLeadAtTheRecordsRate) {
    if (!PythonModulesAvailable({"lxml"})) GTEST_SKIP() << "python3-lxml not installed";
    TempDir dir;
    Hl7Record written;
    written.data.waveform.sample_rate = 1000;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));

    int status = -1;
    const std::vector<AecgSet> sets = ReadWithAecgReader(path, &status);
    EXPECT_EQ(0, status);
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ("RHYTHM", sets[0].series);
    EXPECT_EQ("REPRESENTATIVE_BEAT", sets[1].series);
    const char* codes[] = {"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    for (int set = 0; set < 2; ++set) {
        EXPECT_DOUBLE_EQ(1000.0, sets[set].rate) << set;
        ASSERT_EQ(12u, sets[set].leads.size()) << set;
        for (int lead = 0; lead < 12; ++lead) {
            EXPECT_EQ(std::string("MDC_ECG_LEAD_") + codes[lead], sets[set].leads[lead]);
            const std::vector<double>& values = sets[set].values[lead];
            const size_t samples = set == 0 ? kSamples : kBeatLength;
            ASSERT_EQ(samples, values.size()) << set << " " << lead;
            int mismatches = 0;
            for (size_t j = 0; j < samples; ++j) {
                const int16_t sample = set == 0 ? written.rhythm[j * 12 + lead] : written.beats[lead * kBeatLength + j];
                mismatches += values[j] != sample;
            }
            EXPECT_EQ(0, mismatches) << set << " " << lead;
        }
    }

    // The same document outside the HL7 namespace has no leads for such a reader.
    std::string xml = ReadXml(path);
    const std::string declaration = " xmlns=\"urn:hl7-org:v3\"";
    ASSERT_NE(std::string::npos, xml.find(declaration));
    xml.erase(xml.find(declaration), declaration.size());
    WriteText(path, xml);
    EXPECT_TRUE(ReadWithAecgReader(path, &status).empty());
    EXPECT_NE(0, status);
}
