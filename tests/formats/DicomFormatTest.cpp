// The DICOM ECG waveform writer and reader: round trip, what the format
// loses, the elements that pin the encoding, UIDs and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

struct DicomRecord : RecordWithSamples {
    bool write(const std::string& path, DCMFileFormat format = DCMFileFormat::ECG_12LEAD, bool useGb18030 = false) {
        return CreateStandardDCM(path.c_str(), useGb18030, GenerateType::PC, format, data, &rhythmInfo,
                                 rhythm.data(), &beatInfo, beats.data());
    }
};

using ReadBack = RecordReadBack<ParseStandardDCM>;

// What a DICOM file of this writer gives back, as the format defines it.
GenerateData ExpectedAfterDicom(const GenerateData& written) {
    GenerateData expected = written;
    // Not carried: second last name, filters, Minnesota codes, the end time,
    // the per-lead wave marks and slots 24 and 25.
    std::memset(expected.patient_second_last_name, 0, sizeof expected.patient_second_last_name);
    expected.highpass_filter = 0;
    expected.lowpass_filter = 0;
    expected.AC_filter = 0;
    for (AnalysisDiagnosis& code : expected.minnesota) code = AnalysisDiagnosis{-1, {}};
    expected.waveform.end_time = DateTimeInfo{};
    for (LeadWavePos& marks : expected.waveform.lead_wave_position) marks = LeadWavePos{};
    for (LeadMeasurements& lead : expected.waveform.lead_measurements) lead.carried_24 = lead.carried_25 = 0;
    for (AnalysisDiagnosis& statement : expected.analysis_diagnosis)
        if (statement.code != -1) statement.code = 29999;
    // Height comes back in cm, weight in kg; the recording length in seconds.
    expected.waveform.acquisition_time = written.waveform.rhythm_length / written.waveform.sample_rate;
    // The device version is written in hexadecimal, which an integer string
    // holds only when it has no letters: 0x2a1 is left out.
    expected.acquisition_device_version = 0;
    return expected;
}

// The values of the n-th (5400,1010) element as dcmdump prints them (+L).
std::vector<int16_t> DumpedWaveform(const std::string& dump, int which) {
    size_t at = 0;
    for (int i = 0; i <= which; ++i) {
        at = dump.find("(5400,1010) OW ", at == 0 ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    const size_t start = at + std::strlen("(5400,1010) OW ");
    const size_t end = dump.find(' ', start);
    std::vector<int16_t> values;
    std::string text = dump.substr(start, end - start);
    for (size_t from = 0; from < text.size();) {
        size_t slash = text.find('\\', from);
        if (slash == std::string::npos) slash = text.size();
        values.push_back(static_cast<int16_t>(std::stoul(text.substr(from, slash - from), nullptr, 16)));
        from = slash + 1;
    }
    return values;
}

// A minimal DICOM file of the given data-set bytes (no file meta group).
std::vector<uint8_t> DicomFile(const std::vector<uint8_t>& dataSet) {
    std::vector<uint8_t> file(128, 0);
    file.insert(file.end(), {'D', 'I', 'C', 'M'});
    file.insert(file.end(), dataSet.begin(), dataSet.end());
    return file;
}

void AddText(std::vector<uint8_t>& out, uint16_t group, uint16_t element, const char* vr, std::string value) {
    if (value.size() % 2) value.push_back(' ');
    out.insert(out.end(), {static_cast<uint8_t>(group), static_cast<uint8_t>(group >> 8), static_cast<uint8_t>(element),
                           static_cast<uint8_t>(element >> 8), static_cast<uint8_t>(vr[0]), static_cast<uint8_t>(vr[1]),
                           static_cast<uint8_t>(value.size()), static_cast<uint8_t>(value.size() >> 8)});
    out.insert(out.end(), value.begin(), value.end());
}

std::string Dump(const std::string& path) {
    std::string output;
    RunProgram({"dcmdump", "+L", path}, &output);
    return output;
}

}  // namespace

TEST(DicomEcg, RoundTripGivesBackWhatTheFormatCarries) {
    TempDir dir;
    DicomRecord written;
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path));

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    ExpectSameRecord(ExpectedAfterDicom(written.data), read.data);
    EXPECT_EQ(written.rhythm, read.rhythm);
    EXPECT_EQ(written.beats, read.beats);
}

TEST(DicomEcg, OtherUnitsComeBackInCentimetresAndKilograms) {
    struct Case {
        int heightUnit, height, weightUnit, weight;
        const char* heightText;
        const char* weightText;
        int heightCm, weightKg;
    };
    const Case cases[] = {
        {3, 1700, 1, 60, "1.700", "60.000", 170, 60},
        {1, 170, 2, 60500, "1.700", "60.500", 170, 60},
        {0, 1700, 3, 150, "1700.000", "68.039", 170000, 68},
        {2, 67, 4, 200, "1.702", "5.670", 170, 5},
        {1, -1, 1, -1, "-0.010", "-1.000", -1, -1},  // "not given" survives
        {4, 2, 0, 70, "2.000", "70.000", 200, 70},
    };
    TempDir dir;
    const std::string path = dir.file("record.dcm");
    for (const Case& c : cases) {
        DicomRecord written;
        written.data.patient_height_unit = c.heightUnit;
        written.data.patient_height = c.height;
        written.data.patient_weight_unit = c.weightUnit;
        written.data.patient_weight = c.weight;
        ASSERT_TRUE(written.write(path));
        const std::string dump = Dump(path);
        EXPECT_NE(std::string::npos, dump.find("(0010,1020) DS [" + std::string(c.heightText) + "]")) << c.heightText;
        EXPECT_NE(std::string::npos, dump.find("(0010,1030) DS [" + std::string(c.weightText) + "]")) << c.weightText;
        ReadBack read;
        ASSERT_TRUE(read.parse(path));
        EXPECT_EQ(1, read.data.patient_height_unit);
        EXPECT_EQ(c.heightCm, read.data.patient_height) << c.heightText;
        EXPECT_EQ(1, read.data.patient_weight_unit);
        EXPECT_EQ(c.weightKg, read.data.patient_weight) << c.weightText;
    }
}

TEST(DicomEcg, NegativeMillivoltAmplitudesComeBackAsWritten) {
    // The millivolt texts are read through the shared parser; a value that
    // is not a whole number of microvolts after scaling must not lose one.
    const int16_t sets[][6] = {
        {-900, -900, -900, -900, -900, -900},
        {-1, -5, -999, -1000, -1001, -2345},
        {-32768, -32767, -100, -10, -7, -3},
        {1, 900, -1234, 32767, -599, 0},
    };
    TempDir dir;
    const std::string path = dir.file("record.dcm");
    for (const auto& values : sets) {
        DicomRecord written;
        AnalysisMeasurements& m = written.data.analysis_measurements;
        m.rv5 = values[0];
        m.sv1 = values[1];
        m.rv6 = values[2];
        m.sv2 = values[3];
        m.ravl = values[4];
        m.sv3 = values[5];
        ASSERT_TRUE(written.write(path));
        ReadBack read;
        ASSERT_TRUE(read.parse(path));
        const AnalysisMeasurements& back = read.data.analysis_measurements;
        EXPECT_EQ(m.rv5, back.rv5);
        EXPECT_EQ(m.sv1, back.sv1);
        EXPECT_EQ(m.rv6, back.rv6);
        EXPECT_EQ(m.sv2, back.sv2);
        EXPECT_EQ(m.ravl, back.ravl);
        EXPECT_EQ(m.sv3, back.sv3);
    }
}

TEST(DicomEcg, WaveformDataHoldsEveryLeadOfBothGroups) {
    TempDir dir;
    DicomRecord written;
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path));
    const std::string dump = Dump(path);
    EXPECT_NE(std::string::npos, dump.find("# 120000, 1 WaveformData"));
    EXPECT_NE(std::string::npos, dump.find("# 14400, 1 WaveformData"));
    EXPECT_NE(std::string::npos, dump.find("(003a,0020) SH [RHYTHM]"));
    EXPECT_NE(std::string::npos, dump.find("(003a,0020) SH [MEDIAN BEAT]"));
    EXPECT_NE(std::string::npos, dump.find("(003a,0004) CS [ORIGINAL]"));
    EXPECT_NE(std::string::npos, dump.find("(003a,0004) CS [DERIVED]"));

    const std::vector<int16_t> rhythm = DumpedWaveform(dump, 0);
    EXPECT_EQ(written.rhythm, rhythm);
    // The beats are multiplexed from their blocks: channel c at instant t.
    const std::vector<int16_t> beats = DumpedWaveform(dump, 1);
    ASSERT_EQ(static_cast<size_t>(kBeatLength * 12), beats.size());
    for (int t = 0; t < kBeatLength; t += 37)
        for (int c = 0; c < 12; ++c) ASSERT_EQ(written.beats[c * kBeatLength + t], beats[t * 12 + c]);
}

TEST(DicomEcg, ChannelsNameTheirLeads) {
    TempDir dir;
    DicomRecord written;
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path));
    const std::string dump = Dump(path);
    const char* leads[] = {"Lead I", "Lead II", "Lead III", "Lead aVR", "Lead aVL", "Lead aVF",
                           "Lead V1", "Lead V2", "Lead V3", "Lead V4", "Lead V5", "Lead V6"};
    for (const char* lead : leads)
        EXPECT_EQ(2u, CountOf(dump, std::string("LO [") + lead + "]")) << lead << " in both groups";
    EXPECT_EQ(24u, CountOf(dump, "(003a,0220) DS [0.16]"));
    EXPECT_EQ(24u, CountOf(dump, "(003a,0221) DS [150]"));
    EXPECT_EQ(24u, CountOf(dump, "(003a,0222) DS [50]"));
}

TEST(DicomEcg, TextsAndSopClassAsWritten) {
    TempDir dir;
    DicomRecord written;
    written.data.audit_doctor[0] = '\0';
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path, DCMFileFormat::GENERAL_ECG, true));
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    EXPECT_STREQ(" ", read.data.audit_doctor) << "two padding spaces, one of them removed";
    EXPECT_EQ(-900, read.data.analysis_measurements.sv1) << "negative millivolts round to the written microvolts";
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const std::string file(bytes.begin(), bytes.end());
    // An empty name: length 2, two spaces.
    EXPECT_NE(std::string::npos, file.find(std::string("\x08\x00\x50\x10PN\x02\x00  ", 10)));
    EXPECT_EQ(2u, CountOf(file, std::string("1.2.840.10008.5.1.4.1.1.9.1.2") + '\0'));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 128, "DICM", 4));

    const std::string dump = Dump(path);
    EXPECT_NE(std::string::npos, dump.find("(0008,0005) CS [GB18030]"));
    EXPECT_NE(std::string::npos, dump.find("(0002,0001) OB 31\\2e\\31\\2e\\30\\2e\\31\\00"));
    EXPECT_NE(std::string::npos, dump.find("(0010,1010) AS [068Y]"));
    EXPECT_NE(std::string::npos, dump.find("(0010,4000) LT [HighPressure : 132 mm/Hg, LowPressure : 78 mm/Hg]"));
    EXPECT_NE(std::string::npos, dump.find("(0040,a30a) DS [-0.900]")) << "SV1 in millivolts";
    EXPECT_NE(std::string::npos, dump.find("(0040,a30a) DS [2.700]")) << "RV5+SV1";

    ASSERT_TRUE(written.write(path, DCMFileFormat::ENCAPSULATED_PDF));
    EXPECT_NE(std::string::npos, ReadText(path).find("1.2.840.10008.5.1.4.1.1.104.1"));
}

TEST(DicomEcg, EveryFileGetsFourFreshUids) {
    TempDir dir;
    DicomRecord written;
    std::set<std::string> seen;
    const std::regex uid(R"(\[(1\.2\.826\.0\.1\.[0-9]{9}\.8\.804\.1\.([1-4])00\.483\.[0-9]{10}\.1148071\.[0-9]{6})\])");
    for (int file = 0; file < 3; ++file) {
        const std::string path = dir.file("record" + std::to_string(file) + ".dcm");
        ASSERT_TRUE(written.write(path));
        const std::string dump = Dump(path);
        std::string order;
        std::set<std::string> inFile;
        for (auto it = std::sregex_iterator(dump.begin(), dump.end(), uid); it != std::sregex_iterator(); ++it) {
            const std::string value = (*it)[1];
            EXPECT_LE(value.size(), 64u);
            inFile.insert(value);
            order += (*it)[2];
        }
        // Meta group (SOP instance), creator, SOP instance, study, series.
        EXPECT_EQ("34312", order);
        EXPECT_EQ(4u, inFile.size());
        for (const std::string& value : inFile) EXPECT_TRUE(seen.insert(value).second) << value;
    }
}

TEST(DicomEcg, NotStatedSexAndUnusualAgesAreLeftEmpty) {
    TempDir dir;
    DicomRecord written;
    written.data.patient_sex = 3;
    written.data.patient_age_unit = 5;  // hours: not an age string unit
    written.data.acquisition_device_version = 0x316;
    written.data.highpass_filter = 19;
    written.data.lowpass_filter = 12;
    written.data.AC_filter = 2;
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path));
    const std::string dump = Dump(path);
    EXPECT_NE(std::string::npos, dump.find("(0010,0040) CS (no value available)"));
    EXPECT_NE(std::string::npos, dump.find("(0010,1010) AS (no value available)"));
    EXPECT_NE(std::string::npos, dump.find("(0020,0012) IS [316]"));
    EXPECT_EQ(24u, CountOf(dump, "(003a,0220) DS (no value available)"));

    ReadBack read;
    read.data.patient_age = 7;
    ASSERT_TRUE(read.parse(path));
    EXPECT_EQ(3, read.data.patient_sex);
    EXPECT_EQ(7, read.data.patient_age) << "the caller's value stays";
    EXPECT_EQ(0x316, read.data.acquisition_device_version);
}

TEST(DicomEcg, LongStationNameIsCutAtACharacterBoundary) {
    TempDir dir;
    DicomRecord written;
    std::snprintf(written.data.outpatient_number, sizeof written.data.outpatient_number, "外来番号1234567890");
    const std::string path = dir.file("record.dcm");
    ASSERT_TRUE(written.write(path));
    EXPECT_NE(std::string::npos, Dump(path).find("(0008,1010) SH [外来番号1234]"));
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    EXPECT_STREQ(written.data.outpatient_number, read.data.outpatient_number) << "whole from the other patient IDs";
}

TEST(DicomEcg, ReaderTakesTenStatementsAndCutsTextsAtCharacterBoundaries) {
    TempDir dir;
    std::vector<uint8_t> dataSet;
    std::string longName;
    for (int i = 0; i < 33; ++i) longName += "山";  // 99 bytes
    AddText(dataSet, 0x0010, 0x0010, "PN", longName);
    for (int i = 0; i < 11; ++i) AddText(dataSet, 0x0070, 0x0006, "ST", "statement " + std::to_string(i));
    const std::string path = dir.file("crafted.dcm");
    WriteBytes(path, DicomFile(dataSet));

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    EXPECT_EQ(longName.substr(0, 63), read.data.patient_name);
    for (int i = 0; i < kStatementCount; ++i) {
        EXPECT_EQ(29999, read.data.analysis_diagnosis[i].code);
        EXPECT_EQ("statement " + std::to_string(i), read.data.analysis_diagnosis[i].text);
    }
}

TEST(DicomEcg, WriterLeavesTheSpikeListsAsTheyWere) {
    TempDir dir;
    DicomRecord written;
    const SpikeCounts before = SpikesOfAPacedScpWrite(dir.file("paced.scp"));
    ASSERT_GT(before.rhythm, 0);
    ASSERT_GT(before.beats, 0);
    ASSERT_TRUE(written.write(dir.file("record.dcm")));
    EXPECT_EQ(before, CurrentSpikeCounts());
}

TEST(DicomEcg, MissingFileOrMarkIsRefusedAndCutFilesReadSafely) {
    TempDir dir;
    ReadBack read;
    EXPECT_FALSE(read.parse(dir.file("absent.dcm")));
    const std::string path = dir.file("record.dcm");
    WriteBytes(path, std::vector<uint8_t>(200, 0));
    EXPECT_FALSE(read.parse(path));
    WriteBytes(path, {});
    EXPECT_FALSE(read.parse(path));

    DicomRecord written;
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> whole = ReadBytes(path);
    // Cut after the mark, inside the annotations or in the closing delimiters:
    // what is there is read. Cut inside the file meta group (the encoding is
    // unknown) or inside the rhythm's waveform data: refused, nothing changed.
    const uint8_t waveformTag[] = {0x00, 0x54, 0x10, 0x10, 'O', 'W'};
    const size_t rhythmData = std::search(whole.begin(), whole.end(), std::begin(waveformTag), std::end(waveformTag)) -
                              whole.begin();
    ASSERT_LT(rhythmData, whole.size());
    const std::pair<size_t, bool> cuts[] = {
        {132, true}, {140, false}, {whole.size() / 3, true}, {rhythmData + 12 + 1000, false}, {whole.size() - 7, true}};
    for (const auto& [size, accepted] : cuts) {
        WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        ReadBack cut;
        const GenerateData before = cut.data;
        EXPECT_EQ(accepted, cut.parse(path)) << size;
        if (!accepted) {
            EXPECT_EQ(0, std::memcmp(&before, &cut.data, sizeof before)) << size;
            EXPECT_EQ(std::vector<int16_t>(kSamples * kMaxLeads, -1), cut.rhythm) << size;
        }
    }

    // More channels than a record holds: refused, nothing changed.
    std::vector<uint8_t> manyChannels;
    manyChannels.insert(manyChannels.end(), {0x3A, 0x00, 0x05, 0x00, 'U', 'S', 0x02, 0x00, 20, 0x00});
    AddText(manyChannels, 0x003A, 0x0020, "SH", "RHYTHM");
    manyChannels.insert(manyChannels.end(), {0x00, 0x54, 0x10, 0x10, 'O', 'W', 0, 0, 80, 0, 0, 0});
    manyChannels.resize(manyChannels.size() + 80, 0x11);
    WriteBytes(path, DicomFile(manyChannels));
    ReadBack many;
    EXPECT_FALSE(many.parse(path));
    EXPECT_EQ(0, many.data.waveform.lead_number);
    EXPECT_EQ(-1, many.rhythm[0]);

    // A sequence header cut after its VR.
    std::vector<uint8_t> cutSequence;
    AddText(cutSequence, 0x0010, 0x0010, "PN", "A^B");
    cutSequence.insert(cutSequence.end(), {0x40, 0x00, 0x20, 0xB0, 'S', 'Q', 0x00, 0x00});
    WriteBytes(path, DicomFile(cutSequence));
    ReadBack sequence;
    EXPECT_TRUE(sequence.parse(path));
    EXPECT_STREQ("A^B", sequence.data.patient_name);

    // A buffer smaller than the file's samples takes what fits.
    WriteBytes(path, whole);
    GenerateData data = EmptyRecord();
    std::vector<int16_t> small(50 * 12 + 4, 5);
    DataStoreInfo smallInfo{0, 50 * 12, 1};
    ASSERT_TRUE(ParseStandardDCM(path.c_str(), data, &smallInfo, small.data(), nullptr, nullptr));
    EXPECT_EQ(written.rhythm[12], small[1]);
    EXPECT_EQ(written.rhythm[12 * 49 + 11], small[11 * 50 + 49]);
    for (int i = 50 * 12; i < 50 * 12 + 4; ++i) EXPECT_EQ(5, small[i]);

    EXPECT_FALSE(CreateStandardDCM(dir.file("no/folder/x.dcm").c_str(), false, GenerateType::PC,
                                   DCMFileFormat::ECG_12LEAD, written.data, &written.rhythmInfo, written.rhythm.data(),
                                   &written.beatInfo, written.beats.data()));
}
