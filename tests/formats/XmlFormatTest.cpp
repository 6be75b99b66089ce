// The resting_ecg XML writer and reader: round trip, what the format loses,
// and the document's shape for the cases that pin it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

struct WrittenXml : RecordWithSamples {
    bool write(const std::string& path, bool qtcBazett = true) {
        return CreateStandardXML(path.c_str(), GenerateType::PC, data, &rhythmInfo, rhythm.data(), &beatInfo,
                                 beats.data(), qtcBazett);
    }
};

// What a resting_ecg file gives back of a record the writer was given.
GenerateData ExpectedAfterXml(const GenerateData& written) {
    GenerateData expected = written;
    // Not read back: the second last name, the QTc (written under another
    // name), the morphologies and slots 22-25 of every lead.
    std::memset(expected.patient_second_last_name, 0, sizeof expected.patient_second_last_name);
    expected.analysis_measurements.qtc_interval = 0;
    for (auto& lead : expected.waveform.lead_measurements) {
        for (int slot : {20, 21, 22, 23, 24, 25}) lead.slot(slot) = 0;
    }
    // Wave marks are written in ms and read back as the file's numbers.
    const int ms = 1000 / written.waveform.sample_rate;
    auto scale = [ms](LeadWavePos& p) {
        for (uint16_t* v : {&p.p_onset, &p.p_offset, &p.qrs_onset, &p.qrs_offset, &p.t_offset})
            *v = static_cast<uint16_t>(*v * ms);
    };
    scale(expected.waveform.global_wave_position);
    for (auto& p : expected.waveform.lead_wave_position) scale(p);
    return expected;
}

TEST(RestingEcgXml, RoundTripGivesBackWhatTheFormatCarries) {
    TempDir dir;
    WrittenXml written;
    written.rhythm[12 * 100] = 32767;
    written.rhythm[12 * 600] = 32767;
    written.beats[40] = 32767;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));

    GenerateData read = EmptyRecord();
    std::vector<int16_t> rhythm(written.rhythm.size(), -1);
    std::vector<int16_t> beats(written.beats.size(), -1);
    DataStoreInfo rhythmInfo = written.rhythmInfo;
    DataStoreInfo beatInfo = written.beatInfo;
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &rhythmInfo, rhythm.data(), &beatInfo, beats.data()));

    ExpectSameRecord(ExpectedAfterXml(written.data), read);
    EXPECT_EQ(written.rhythm, rhythm);
    EXPECT_EQ(written.beats, beats);

    int32_t count = -1;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(2, count);
    EXPECT_EQ(100, spikes[0].position);
    EXPECT_EQ(600, spikes[1].position);
    EXPECT_EQ(1, spikes[0].index);
    EXPECT_EQ(2, spikes[1].index);
    EXPECT_EQ(0, spikes[0].type);  // "Unspecified"
    spikes = GetPacemakerInfo(count, true);
    ASSERT_EQ(1, count);
    EXPECT_EQ(40, spikes[0].position);
}

TEST(RestingEcgXml, TwelveLeadsOfFiveThousandSamplesAtTwoMsEach) {
    TempDir dir;
    WrittenXml written;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(0u, xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0));
    const std::string rhythmPart = xml.substr(xml.find("<waveforms_data"), xml.find("<representative_beats_data") -
                                                                                 xml.find("<waveforms_data"));
    EXPECT_EQ(12u, CountOf(rhythmPart, "<sample_interval value=\"2\" unit=\"ms\""));
    EXPECT_EQ(12u, CountOf(rhythmPart, "<length value=\"5000\" unit=\"point\""));
    for (const char* lead : {"Lead_I>", "Lead_II>", "Lead_III>", "Lead_AVR>", "Lead_AVL>", "Lead_AVF>", "Lead_V1>",
                             "Lead_V2>", "Lead_V3>", "Lead_V4>", "Lead_V5>", "Lead_V6>"})
        EXPECT_EQ(1u, CountOf(rhythmPart, std::string("<") + lead)) << lead;
    // Every digits element of the rhythm holds 5000 numbers.
    int leads = 0;
    const std::string open = "<digits type=\"short\">";
    for (size_t at = rhythmPart.find(open); at != std::string::npos; at = rhythmPart.find(open, at + 1)) {
        const size_t begin = at + open.size();
        std::istringstream numbers(rhythmPart.substr(begin, rhythmPart.find('<', begin) - begin));
        int value = 0, n = 0;
        while (numbers >> value) ++n;
        EXPECT_EQ(5000, n);
        ++leads;
    }
    EXPECT_EQ(12, leads);
}

TEST(RestingEcgXml, DocumentKeepsTheWritersFixedTexts) {
    TempDir dir;
    WrittenXml written;
    written.data.patient_height = -1;
    written.data.lowpass_filter = 12;
    const std::string path = dir.file("sub/../record.xml");
    std::filesystem::create_directories(dir.path() / "sub");
    ASSERT_TRUE(written.write(path, false));
    const std::string xml = ReadXml(path);
    EXPECT_NE(std::string::npos, xml.find("<file_generate_name>record.xml</file_generate_name>"));
    EXPECT_NE(std::string::npos, xml.find("<file_generate_version>1.1.0.1</file_generate_version>"));
    EXPECT_NE(std::string::npos, xml.find("<file_generate_type>PC</file_generate_type>"));
    EXPECT_NE(std::string::npos, xml.find("<patient_height />"));
    EXPECT_NE(std::string::npos, xml.find("<lowpass_filter value=\"OFF\" unit=\"Hz\" />"));
    EXPECT_NE(std::string::npos, xml.find("<highpass_filter value=\"0.16\" unit=\"Hz\" />"));
    EXPECT_NE(std::string::npos, xml.find("<heart_rate value=\"72\" unit=\"bmp\" />"));
    EXPECT_NE(std::string::npos, xml.find("<acquisition_device_version>2a1</acquisition_device_version>"));
    EXPECT_NE(std::string::npos, xml.find("<qtcf_interval value=\"415\" unit=\"ms\" />"));
    EXPECT_EQ(std::string::npos, xml.find("qtcb_interval"));
    EXPECT_NE(std::string::npos, xml.find("<classify code=\"9110\">正常範囲内</classify>"));
    EXPECT_NE(std::string::npos, xml.find("<conclusion code=\"4100\">ST &amp; T &lt;変化&gt;</conclusion>"));
    EXPECT_NE(std::string::npos, xml.find("<minnesota code=\"212\">212</minnesota>"));
    EXPECT_NE(std::string::npos, xml.find("<check_date>2024-03-05 09:05:07</check_date>"));
    EXPECT_NE(std::string::npos, xml.find("<patient_birthday>1956-04-09</patient_birthday>"));
    EXPECT_NE(std::string::npos, xml.find("<st_slope value=\"17\" unit=\"uV/s\" />"));
    EXPECT_NE(std::string::npos, xml.find("<i_interval value=\"26\" unit=\"ms\" />"));
    EXPECT_NE(std::string::npos, xml.find("<p_morphology>unknown</p_morphology>"));
    EXPECT_NE(std::string::npos, xml.find("<t_morphology>negative/positive</t_morphology>"));
    EXPECT_EQ(std::string::npos, xml.find("carried"));
    EXPECT_EQ(0u, CountOf(xml, "<pacemaker_spike>"));
    EXPECT_EQ(2u, CountOf(xml, "<pacemaker_information />"));

    GenerateData read = EmptyRecord();
    read.patient_height = 123;
    read.analysis_measurements.qtc_interval = 99;
    std::vector<int16_t> rhythm(written.rhythm.size());
    DataStoreInfo rhythmInfo = written.rhythmInfo;
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    EXPECT_EQ(123, read.patient_height) << "an empty height element leaves the caller's value";
    EXPECT_EQ(12, read.lowpass_filter);
    EXPECT_EQ(99, read.analysis_measurements.qtc_interval);
    EXPECT_EQ(0, read.waveform.beat_length) << "beats are not read without a beat buffer";
}

TEST(RestingEcgXml, FirstStatementEndMarkLeavesOnlyMinnesotaCodes) {
    TempDir dir;
    WrittenXml written;
    written.data.analysis_diagnosis[0].code = -1;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(0u, CountOf(xml, "<classify"));
    EXPECT_EQ(0u, CountOf(xml, "<conclusion"));
    EXPECT_EQ(3u, CountOf(xml, "<minnesota "));
    GenerateData read = EmptyRecord();
    DataStoreInfo rhythmInfo = written.rhythmInfo;
    std::vector<int16_t> rhythm(written.rhythm.size());
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    EXPECT_EQ(-1, read.analysis_diagnosis[0].code);
    EXPECT_EQ(212, read.minnesota[1].code);
}

TEST(RestingEcgXml, TenStatementsWithoutEndMarkAreWrittenInFull) {
    TempDir dir;
    WrittenXml written;
    for (int i = 0; i < kStatementCount; ++i) {
        written.data.analysis_diagnosis[i].code = 1000 + i;
        std::snprintf(written.data.analysis_diagnosis[i].text, 256, "statement %d", i);
        written.data.minnesota[i].code = 100 + i;
    }
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(1u, CountOf(xml, "<classify"));
    EXPECT_EQ(9u, CountOf(xml, "<conclusion"));
    EXPECT_EQ(10u, CountOf(xml, "<minnesota "));

    GenerateData read = EmptyRecord();
    DataStoreInfo rhythmInfo = written.rhythmInfo;
    std::vector<int16_t> rhythm(written.rhythm.size());
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    for (int i = 0; i < kStatementCount; ++i) {
        EXPECT_EQ(1000 + i, read.analysis_diagnosis[i].code);
        EXPECT_EQ(100 + i, read.minnesota[i].code);
    }
}

TEST(RestingEcgXml, ElevenStatementsInAFileReadOnlyTen) {
    TempDir dir;
    std::string xml = "<?xml version=\"1.0\"?><resting_ecg><analysis_diagnosis><classify code=\"1\">a</classify>";
    for (int i = 2; i <= 11; ++i) xml += "<conclusion code=\"" + std::to_string(i) + "\">t</conclusion>";
    xml += "</analysis_diagnosis></resting_ecg>";
    const std::string path = dir.file("eleven.xml");
    WriteText(path, xml);
    struct Guarded {
        GenerateData data = EmptyRecord();
        int32_t after = 0x5a5a5a5a;
    } guarded;
    DataStoreInfo info{0, 12, 0};
    int16_t rhythm[12] = {};
    ASSERT_TRUE(ParseStandardXML(path.c_str(), guarded.data, &info, rhythm, nullptr, nullptr));
    EXPECT_EQ(10, guarded.data.analysis_diagnosis[9].code);
    EXPECT_EQ(0x5a5a5a5a, guarded.after);
}

TEST(RestingEcgXml, SampleRateZeroIsWrittenAsFiveHundredAndStoredInTheCallersRecord) {
    TempDir dir;
    WrittenXml written;
    written.data.waveform.sample_rate = 0;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    EXPECT_EQ(500, written.data.waveform.sample_rate);
    EXPECT_NE(std::string::npos, ReadXml(path).find("<sample_interval value=\"2\" unit=\"ms\""));
}

TEST(RestingEcgXml, SpikesInLeadIAreListedInMillisecondsWithOrdinals) {
    TempDir dir;
    WrittenXml written;
    written.rhythm[12 * 100] = 32767;
    written.rhythm[12 * 600] = 32767;
    written.rhythm[12 * 700 + 1] = 32767;  // lead II: not a spike
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    EXPECT_NE(std::string::npos, xml.find("<pacemaker_information count=\"2\">"));
    EXPECT_NE(std::string::npos,
              xml.find("<pacemaker_spike><pacemaker_index>1</pacemaker_index><pacemaker_type>Unspecified"
                       "</pacemaker_type><pacemaker_position value=\"200\" unit=\"ms\" />"));
    EXPECT_NE(std::string::npos, xml.find("<pacemaker_index>2</pacemaker_index>"));
    EXPECT_NE(std::string::npos, xml.find("<pacemaker_position value=\"1200\" unit=\"ms\" />"));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(2, count);
    EXPECT_EQ(100, spikes[0].position);
    EXPECT_EQ(2, spikes[1].index);
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, true));
    EXPECT_EQ(0, count);
}

TEST(RestingEcgXml, ReaderMapsUnknownTextsToTheirNoMatchCodes) {
    TempDir dir;
    const std::string path = dir.file("texts.xml");
    WriteText(path,
              "<?xml version=\"1.0\"?><resting_ecg><patient_information>"
              "<patient_height value=\"2\" unit=\"m\"/><patient_weight value=\"3\" unit=\"stone\"/>"
              "<patient_age value=\"9\" unit=\"D\"/><patient_sex>X</patient_sex></patient_information>"
              "<filter_parameter><lowpass_filter value=\"33\" unit=\"Hz\"/><highpass_filter value=\"1\"/>"
              "<AC_filter value=\"55\"/></filter_parameter>"
              "<waveforms_data lead_number=\"12\"><pacemaker_information count=\"2\"><pacemaker_spike>"
              "<pacemaker_index>1</pacemaker_index><pacemaker_type>VVI</pacemaker_type>"
              "<pacemaker_position value=\"40\"/><pacemaker_width value=\"4\"/><pacemaker_amplitude value=\"700\"/>"
              "</pacemaker_spike><pacemaker_spike><pacemaker_index>2</pacemaker_index>"
              "<pacemaker_type>XYZ</pacemaker_type></pacemaker_spike></pacemaker_information>"
              "<Lead_I><sample_interval value=\"4\"/><length value=\"3\"/><digits>1 2\n3</digits></Lead_I>"
              "</waveforms_data></resting_ecg>");
    GenerateData read = EmptyRecord();
    DataStoreInfo info{0, 36, 0};
    std::vector<int16_t> rhythm(36, -5);
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &info, rhythm.data(), nullptr, nullptr));
    EXPECT_EQ(4, read.patient_height_unit);
    EXPECT_EQ(-1, read.patient_weight_unit);
    EXPECT_EQ(4, read.patient_age_unit);
    EXPECT_EQ(-1, read.patient_sex);
    EXPECT_EQ(2, read.lowpass_filter);
    EXPECT_EQ(12, read.highpass_filter);
    EXPECT_EQ(-1, read.AC_filter);
    EXPECT_EQ(250, read.waveform.sample_rate);
    EXPECT_EQ(3, read.waveform.rhythm_length);
    EXPECT_EQ(1, rhythm[0]);
    EXPECT_EQ(2, rhythm[12]);
    EXPECT_EQ(3, rhythm[24]);
    EXPECT_EQ(-5, rhythm[1]);
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(2, count);
    EXPECT_EQ(10, spikes[0].position);
    EXPECT_EQ(1, spikes[0].width);
    EXPECT_EQ(700, spikes[0].amplitude);
    EXPECT_EQ(2, spikes[0].type);
    EXPECT_EQ(255, spikes[1].type);
    EXPECT_EQ(10, spikes[1].position) << "a missing value keeps the one of the spike before";
    EXPECT_EQ(700, spikes[1].amplitude);
}

TEST(RestingEcgXml, ReaderStaysInsideTheCallersBuffers) {
    TempDir dir;
    const std::string path = dir.file("long.xml");
    std::string digits;
    for (int i = 0; i < 50; ++i) digits += std::to_string(i + 1) + " ";
    WriteText(path, "<resting_ecg><waveforms_data lead_number=\"40\"><sample_interval value=\"0\"/>"
                    "<digits>" + digits + "</digits><digits>" + digits + "</digits></waveforms_data>"
                    "<representative_beats_data lead_number=\"2\"><length value=\"3\"/><digits>" + digits +
                    "</digits><digits>" + digits + "</digits><digits>" + digits + "</digits>"
                    "</representative_beats_data></resting_ecg>");
    GenerateData read = EmptyRecord();
    read.waveform.sample_rate = 321;
    // Guard values around each buffer show no write leaves it.
    std::vector<int16_t> rhythm(24 + 2, 7777);
    std::vector<int16_t> beats(20 + 2, 7777);
    DataStoreInfo rhythmInfo{0, 24, 0};
    DataStoreInfo beatInfo{0, 20, -1};
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &rhythmInfo, rhythm.data() + 1, &beatInfo, beats.data() + 1));
    EXPECT_EQ(321, read.waveform.sample_rate) << "an interval of 0 gives no rate";
    EXPECT_EQ(7777, rhythm.front());
    EXPECT_EQ(7777, rhythm.back());
    EXPECT_EQ(1, rhythm[1]);
    EXPECT_EQ(2, rhythm[1 + 12]);
    EXPECT_EQ(1, rhythm[2]);
    EXPECT_EQ(6, beatInfo.capacity) << "layout -1 shrinks the capacity to the file's beat length";
    EXPECT_EQ(1, beats[1]);
    EXPECT_EQ(3, beats[3]);
    EXPECT_EQ(1, beats[4]);
    EXPECT_EQ(7777, beats[7]);
    EXPECT_EQ(7777, beats.back());
}

TEST(RestingEcgXml, UnreadableOrBrokenFiles) {
    TempDir dir;
    GenerateData read = EmptyRecord();
    std::strcpy(read.patient_id, "kept");
    DataStoreInfo info{0, 12, 0};
    int16_t rhythm[12] = {};
    EXPECT_FALSE(ParseStandardXML(dir.file("missing.xml").c_str(), read, &info, rhythm, nullptr, nullptr));
    const std::string broken = dir.file("broken.xml");
    WriteText(broken, "<resting_ecg><patient_information><patient_id>new</patient_id>");
    EXPECT_TRUE(ParseStandardXML(broken.c_str(), read, &info, rhythm, nullptr, nullptr));
    EXPECT_STREQ("kept", read.patient_id);

    WrittenXml written;
    EXPECT_FALSE(written.write(dir.file("no/such/folder/record.xml")));
}

TEST(RestingEcgXml, LongTextsAreCutAtACharacterBoundary) {
    TempDir dir;
    const std::string path = dir.file("long.xml");
    std::string name;
    for (int i = 0; i < 30; ++i) name += "あ";  // 90 bytes
    WriteText(path, "<resting_ecg><patient_information><patient_name>" + name +
                        "</patient_name><patient_id>x" + name + "</patient_id></patient_information>"
                        "<device_information><device_id>" + name + "</device_id></device_information></resting_ecg>");
    GenerateData read = EmptyRecord();
    DataStoreInfo info{0, 12, 0};
    int16_t rhythm[12] = {};
    ASSERT_TRUE(ParseStandardXML(path.c_str(), read, &info, rhythm, nullptr, nullptr));
    EXPECT_EQ(name.substr(0, 63), read.patient_name);
    EXPECT_EQ("x" + name.substr(0, 63), read.patient_id);
    EXPECT_EQ(name.substr(0, 15), read.device_id);
}

TEST(RestingEcgXml, ControlCharactersAndBrokenUtf8AreNotWrittenRaw) {
    TempDir dir;
    WrittenXml written;
    std::strcpy(written.data.patient_name, "A\x01" "B\xff" "C\tD");
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(written.write(path));
    const std::string xml = ReadXml(path);
    EXPECT_NE(std::string::npos, xml.find("<patient_name>AB\xEF\xBF\xBD" "C\tD</patient_name>"));
}

}  // namespace
