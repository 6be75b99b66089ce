// The SCP-ECG writer and reader: round trip, what the format loses, the bytes
// that pin the encoding, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/scp/ScpLayout.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

struct ScpRecord : RecordWithSamples {
    bool write(const std::string& path, bool useGb18030 = false) {
        return CreateStandardSCP(path.c_str(), useGb18030, GenerateType::PC, data, &rhythmInfo, rhythm.data(),
                                 &beatInfo, beats.data());
    }
};

using ReadBack = RecordReadBack<ParseStandardSCP>;

// CRC-CCITT (0x1021, start 0xFFFF), bit by bit: an independent check of the library's table.
uint16_t ScpCrc(const uint8_t* data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// Start and length of a section, from the pointer table of section 0.
struct SectionPlace {
    size_t start;
    uint32_t length;
};
SectionPlace Section(const std::vector<uint8_t>& file, int id) {
    const size_t entry = 6 + 16 + 10 * id;
    return SectionPlace{U32(file, entry + 6) - 1, U32(file, entry + 2)};
}

// Recomputes a section's CRC and the file's after a test changed bytes.
void Reseal(std::vector<uint8_t>& file, int id) {
    const SectionPlace place = Section(file, id);
    const uint16_t crc = ScpCrc(file.data() + place.start + 2, place.length - 2);
    file[place.start] = static_cast<uint8_t>(crc);
    file[place.start + 1] = static_cast<uint8_t>(crc >> 8);
    const uint16_t fileCrc = ScpCrc(file.data() + 2, file.size() - 2);
    file[0] = static_cast<uint8_t>(fileCrc);
    file[1] = static_cast<uint8_t>(fileCrc >> 8);
}

// The bits of a lead's coded data as a string of '0' and '1'.
std::string BitsOf(const std::vector<uint8_t>& file, size_t at, size_t bytes) {
    std::string bits;
    for (size_t i = 0; i < bytes; ++i)
        for (int bit = 7; bit >= 0; --bit) bits.push_back(((file[at + i] >> bit) & 1) ? '1' : '0');
    return bits;
}

// Where stored lead k (0 = I, 1 = II, 2 = V1 ...) of section 5 or 6 begins, and its byte count.
SectionPlace LeadData(const std::vector<uint8_t>& file, int section, int k) {
    const SectionPlace place = Section(file, section);
    size_t at = place.start + 16 + 22;
    for (int i = 0; i < k; ++i) at += U16(file, place.start + 16 + 6 + 2 * i);
    return SectionPlace{at, U16(file, place.start + 16 + 6 + 2 * k)};
}

// What an SCP-ECG file gives back of a record, as the format defines it.
GenerateData ExpectedAfterScp(const GenerateData& written) {
    GenerateData expected = EmptyRecord();
    PatientInformation& patient = expected;
    patient = written;
    expected.low_pressure_unit = 0;  // the units of the pressures are not carried
    expected.high_pressure_unit = 0;
    std::memcpy(expected.hospital_name, written.hospital_name, sizeof expected.hospital_name);
    std::memcpy(expected.department, written.department, sizeof expected.department);
    std::memcpy(expected.hospitalization_number, written.hospitalization_number, sizeof expected.hospitalization_number);
    std::memcpy(expected.outpatient_number, written.outpatient_number, sizeof expected.outpatient_number);
    std::memcpy(expected.check_doctor, written.check_doctor, sizeof expected.check_doctor);
    std::memcpy(expected.audit_doctor, written.audit_doctor, sizeof expected.audit_doctor);
    expected.check_date = written.check_date;
    expected.audit_date = written.audit_date;
    expected.analysis_lib_version = written.analysis_lib_version;
    expected.acquisition_device_version = written.acquisition_device_version;
    std::memcpy(expected.device_id, written.device_id, sizeof expected.device_id);
    std::memcpy(expected.program_version, written.program_version, sizeof expected.program_version);
    std::memcpy(expected.product_model, written.product_model, sizeof expected.product_model);
    std::memcpy(expected.manufacturer_name, written.manufacturer_name, sizeof expected.manufacturer_name);
    expected.highpass_filter = written.highpass_filter;
    expected.lowpass_filter = written.lowpass_filter;
    expected.AC_filter = written.AC_filter;

    // Statements come back as texts with the code 29999; Minnesota codes are not carried.
    for (int i = 0; i < kStatementCount && written.analysis_diagnosis[i].code != -1; ++i) {
        expected.analysis_diagnosis[i] = written.analysis_diagnosis[i];
        expected.analysis_diagnosis[i].code = 29999;
    }

    WaveformInfo& w = expected.waveform;
    const WaveformInfo& from = written.waveform;
    const int ms = 1000 / from.sample_rate;
    w.sample_rate = from.sample_rate;
    w.rhythm_length = from.rhythm_length;
    w.beat_length = static_cast<uint16_t>(from.beat_length * ms);  // kept in milliseconds as stored
    w.begin_time = written.check_date;                             // the examination time
    w.acquisition_time = 10;                                       // and ten seconds from it
    w.end_time = written.check_date;
    w.end_time.second += 10;
    w.global_wave_position = from.global_wave_position;
    for (int i = 0; i < kMaxLeads; ++i) w.lead_measurements[i] = from.lead_measurements[i];

    // Global values: some from section 7, the rest derived from the lead measurements.
    const AnalysisMeasurements& m = written.analysis_measurements;
    AnalysisMeasurements& e = expected.analysis_measurements;
    const LeadMeasurements* lead = from.lead_measurements;
    e.heart_rate = m.heart_rate;
    e.rr_interval = m.rr_interval;
    e.pp_interval = m.pp_interval;
    e.p_axis = m.p_axis;
    e.qrs_axis = m.qrs_axis;
    e.t_axis = m.t_axis;
    e.qtc_interval = m.qtc_interval;
    e.p_width = static_cast<int16_t>((from.global_wave_position.p_offset - from.global_wave_position.p_onset) * ms);
    e.pr_interval = lead[0].pr_interval;
    e.qrs_duration = lead[0].qrs_duration;
    e.qt_interval = lead[0].qt_interval;
    e.p_exist = e.pr_interval != 0;
    e.rv5 = std::max(lead[10].r_amplitude, lead[10].r2_amplitude);
    e.sv1 = std::min(lead[6].s_amplitude, lead[6].s2_amplitude);
    e.rv6 = std::max(lead[11].r_amplitude, lead[11].r2_amplitude);
    e.sv2 = std::min(lead[7].s_amplitude, lead[7].s2_amplitude);
    e.ravl = std::max(lead[4].r_amplitude, lead[4].r2_amplitude);
    e.sv3 = std::min(lead[8].s_amplitude, lead[8].s2_amplitude);
    return expected;
}

// The stored value of a sample: rounded toward zero to a multiple of 5 uV.
int16_t Stored(int16_t sample) { return static_cast<int16_t>(sample / 5 * 5); }

}  // namespace

TEST(ScpEcg, RoundTripGivesBackWhatTheFormatCarries) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    ExpectSameRecord(ExpectedAfterScp(written.data), read.data);
}

TEST(ScpEcg, SamplesComeBackInStepsOfFiveMicrovoltsWithTheLimbLeadsDerived) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    ReadBack read;
    ASSERT_TRUE(read.parse(path));

    int mismatches = 0;
    for (int j = 0; j < kSamples; ++j) {
        const int16_t* in = &written.rhythm[j * 12];
        const int16_t* out = &read.rhythm[j * 12];
        for (int lead : {0, 1, 6, 7, 8, 9, 10, 11}) mismatches += out[lead] != Stored(in[lead]);
        const int one = out[0];
        const int two = out[1];
        mismatches += out[2] != two - one;
        mismatches += out[3] != -(one + two) / 2;
        mismatches += out[4] != one - two / 2;
        mismatches += out[5] != two - one / 2;
    }
    EXPECT_EQ(0, mismatches);

    // Beats: one block per lead, the same rules.
    for (int lead : {0, 1, 6, 11}) {
        for (int j = 0; j < kBeatLength; ++j) {
            ASSERT_EQ(Stored(written.beats[lead * kBeatLength + j]), read.beats[lead * kBeatLength + j])
                << "beat lead " << lead << " sample " << j;
        }
    }
    for (int j = 0; j < kBeatLength; ++j)
        ASSERT_EQ(read.beats[kBeatLength + j] - read.beats[j], read.beats[2 * kBeatLength + j]) << j;
}

TEST(ScpEcg, FileLayoutSectionsAndChecksums) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path, true));
    const std::vector<uint8_t> file = ReadBytes(path);

    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U16(file, 0), ScpCrc(file.data() + 2, file.size() - 2));
    EXPECT_EQ(0, std::memcmp(file.data() + 16, "SCPECG", 6));
    const SectionPlace zero = Section(file, 0);
    EXPECT_EQ(6u, zero.start);
    EXPECT_EQ(136u, zero.length);

    size_t expectedStart = 142;
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        const SectionPlace place = Section(file, id);
        EXPECT_EQ(expectedStart, place.start) << "section " << id;
        EXPECT_EQ(id, U16(file, place.start + 2));
        EXPECT_EQ(place.length, U32(file, place.start + 4));
        EXPECT_EQ(13, file[place.start + 8]);
        EXPECT_EQ(13, file[place.start + 9]);
        EXPECT_EQ(U16(file, place.start), ScpCrc(file.data() + place.start + 2, place.length - 2)) << "section " << id;
        expectedStart += place.length;
    }
    EXPECT_EQ(file.size(), expectedStart);
    for (int id : {9, 11}) EXPECT_EQ(0u, Section(file, id).length) << "section " << id;

    EXPECT_EQ(18u, Section(file, 2).length);
    EXPECT_EQ(19999, U16(file, Section(file, 2).start + 16));
    EXPECT_EQ(90u, Section(file, 3).length);
    EXPECT_EQ(22u, Section(file, 4).length);
    EXPECT_EQ(1200, U16(file, Section(file, 4).start + 16)) << "600 samples at 2 ms";
    EXPECT_EQ(1268u, Section(file, 10).length);
    const SectionPlace rhythm = Section(file, 6);
    EXPECT_EQ(5000, U16(file, rhythm.start + 16));
    EXPECT_EQ(2000, U16(file, rhythm.start + 18));
    EXPECT_EQ(2, file[rhythm.start + 20]);

    // Language byte of the acquiring device: 39 with GB18030, else 220.
    const std::string text(file.begin(), file.end());
    ASSERT_TRUE(written.write(path, false));
    const std::vector<uint8_t> utf8 = ReadBytes(path);
    const SectionPlace patient = Section(file, 1);
    size_t at = patient.start + 16;
    while (file[at] != 14) at += 3 + U16(file, at + 1);
    EXPECT_EQ(39, file[at + 3 + 16]);
    EXPECT_EQ(220, utf8[at + 3 + 16]);
    EXPECT_EQ(1, file[at + 3 + 18]) << "mains 50 Hz";
}

TEST(ScpEcg, EmptySecondLastNameIsATagOfLengthOne) {
    TempDir dir;
    ScpRecord written;
    written.data.patient_second_last_name[0] = '\0';
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    size_t at = Section(file, 1).start + 16;
    while (file[at] != 3) at += 3 + U16(file, at + 1);
    EXPECT_EQ(1, U16(file, at + 1));
    EXPECT_EQ(0, file[at + 3]);
    EXPECT_EQ(4, file[at + 4]) << "the age tag follows";
}

TEST(ScpEcg, RecordWithoutSpikesHasShortGlobalMeasurements) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace place = Section(file, 7);
    EXPECT_EQ(16u + 2 + 4 + 16 + 11, place.length);
    EXPECT_EQ(0, file[place.start + 17]);
    int32_t count = -1;
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, true));
    EXPECT_EQ(0, count);
}

TEST(ScpEcg, SpikesOfLeadIAreListedWrittenAndReadBack) {
    TempDir dir;
    ScpRecord written;
    written.rhythm[12 * 100] = 32767;
    written.rhythm[12 * 600] = 32767;
    written.beats[40] = 32767;
    const std::string path = dir.file("paced.scp");
    ASSERT_TRUE(written.write(path));

    int32_t count = 0;
    const PacemakerInfo* rhythmSpikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(2, count);
    EXPECT_EQ(100, rhythmSpikes[0].position);
    EXPECT_EQ(1, rhythmSpikes[0].index);
    EXPECT_EQ(600, rhythmSpikes[1].position);
    EXPECT_EQ(2, rhythmSpikes[1].index);
    const PacemakerInfo* beatSpikes = GetPacemakerInfo(count, true);
    ASSERT_EQ(1, count);
    EXPECT_EQ(40, beatSpikes[0].position);

    const std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace place = Section(file, 7);
    EXPECT_EQ(16u + 2 + 4 + 16 + 2 * (4 + 6) + 11, place.length);
    EXPECT_EQ(2, file[place.start + 17]);
    EXPECT_EQ(200, U16(file, place.start + 38)) << "time in ms";
    EXPECT_EQ(1200, U16(file, place.start + 42));
    EXPECT_EQ(1, U16(file, place.start + 46 + 2)) << "trigger index";

    // A writer that finds no spike leaves both lists empty.
    ScpRecord plain;
    ASSERT_TRUE(plain.write(dir.file("plain.scp")));
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, true));

    // The reader fills the rhythm list from section 7.
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    const PacemakerInfo* readSpikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(2, count);
    EXPECT_EQ(100, readSpikes[0].position);
    EXPECT_EQ(600, readSpikes[1].position);
    EXPECT_EQ(2, readSpikes[1].index);
    EXPECT_EQ(0, readSpikes[1].type);
}

TEST(ScpEcg, PacemakerTypeVviIsWrittenAsFourAndReadAsVvi) {
    EXPECT_EQ(4, scp::PacemakerTypeToScp(2));
    EXPECT_EQ(8, scp::PacemakerTypeToScp(1));
    EXPECT_EQ(12, scp::PacemakerTypeToScp(3));
    EXPECT_EQ(0, scp::PacemakerTypeToScp(0));

    TempDir dir;
    ScpRecord written;
    written.rhythm[12 * 250] = 32767;
    const std::string path = dir.file("paced.scp");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace place = Section(file, 7);
    const size_t info = place.start + 16 + 6 + 16 + 4;
    file[info] = 4;                     // VVI
    file[info + 4] = 4;                 // pulse width 4 ms
    file[place.start + 16 + 6 + 16 + 2] = 0x2C;  // amplitude 300 uV
    file[place.start + 16 + 6 + 16 + 3] = 0x01;
    Reseal(file, 7);
    WriteBytes(path, file);

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(1, count);
    EXPECT_EQ(2, spikes[0].type);
    EXPECT_EQ(250, spikes[0].position);
    EXPECT_EQ(300, spikes[0].amplitude);
    EXPECT_EQ(2, spikes[0].width) << "4 ms at 2 ms per sample";
}

TEST(ScpEcg, StatementsEndAtTheFirstMinusOneAndTenAreWrittenInFull) {
    TempDir dir;
    const std::string path = dir.file("record.scp");
    ScpRecord none;
    none.data.analysis_diagnosis[0].code = -1;
    ASSERT_TRUE(none.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    EXPECT_EQ(0, file[Section(file, 8).start + 16 + 8]);
    EXPECT_EQ(16u + 9, Section(file, 8).length);

    ScpRecord ten;
    for (int i = 0; i < kStatementCount; ++i) {
        ten.data.analysis_diagnosis[i].code = 1000 + i;
        std::snprintf(ten.data.analysis_diagnosis[i].text, sizeof ten.data.analysis_diagnosis[i].text, "所見%d", i);
    }
    ASSERT_TRUE(ten.write(path));
    file = ReadBytes(path);
    EXPECT_EQ(10, file[Section(file, 8).start + 16 + 8]);
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    for (int i = 0; i < kStatementCount; ++i) {
        EXPECT_EQ(29999, read.data.analysis_diagnosis[i].code);
        EXPECT_STREQ(ten.data.analysis_diagnosis[i].text, read.data.analysis_diagnosis[i].text);
    }
}

TEST(ScpEcg, ConstantLeadIsItsFirstTwoValuesThenOneZeroBitPerSample) {
    TempDir dir;
    ScpRecord written;
    for (int j = 0; j < kSamples; ++j) written.rhythm[j * 12 + 6] = 100;  // V1: x = 20
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace v1 = LeadData(file, 6, 2);
    const std::string twenty = "1111111110" "00010100";
    EXPECT_EQ((2 * 18 + (kSamples - 2) + 7) / 8, static_cast<int>(v1.length));
    const std::string bits = BitsOf(file, v1.start, v1.length);
    EXPECT_EQ(twenty + twenty, bits.substr(0, 36));
    EXPECT_EQ(std::string(bits.size() - 36, '0'), bits.substr(36));
}

TEST(ScpEcg, DifferencesOutsideEightTakeEighteenBits) {
    TempDir dir;
    ScpRecord written;
    // V2 samples 0, 0, 45, 45, 45...: second differences 0, 0, 9, -9, 0...
    for (int j = 0; j < kSamples; ++j) written.rhythm[j * 12 + 7] = j < 2 ? 0 : 45;
    // V3 samples 0, 0, 10 ... : differences 0, 0, 2, -2, 0: four bits each for +-2.
    for (int j = 0; j < kSamples; ++j) written.rhythm[j * 12 + 8] = j < 2 ? 0 : 10;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace v2 = LeadData(file, 6, 3);
    EXPECT_EQ("00" "1111111110" "00001001" "1111111110" "11110111" "0",
              BitsOf(file, v2.start, v2.length).substr(0, 39));
    const SectionPlace v3 = LeadData(file, 6, 4);
    EXPECT_EQ("00" "1100" "1101" "0", BitsOf(file, v3.start, v3.length).substr(0, 11));

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(j < 2 ? 0 : 45, read.rhythm[j * 12 + 7]);
        EXPECT_EQ(j < 2 ? 0 : 10, read.rhythm[j * 12 + 8]);
    }
}

TEST(ScpEcg, LargeStepsAreCodedInSixteenBits) {
    TempDir dir;
    ScpRecord written;
    // V4: 0, 0, 32765 (x = 6553, the second difference far outside a byte).
    for (int j = 0; j < kSamples; ++j) written.rhythm[j * 12 + 9] = j == 2 ? 32765 : (j == 3 ? -32765 : 0);
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    for (int j = 0; j < 6; ++j) EXPECT_EQ(written.rhythm[j * 12 + 9], read.rhythm[j * 12 + 9]) << j;
}

TEST(ScpEcg, ReaderWithLayoutMinusOneFitsCapacityToTheFile) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));

    GenerateData data = EmptyRecord();
    std::vector<int16_t> rhythm(8000 * 12, -1);
    DataStoreInfo rhythmInfo{0, 8000 * 12, -1};
    ASSERT_TRUE(ParseStandardSCP(path.c_str(), data, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    EXPECT_EQ(kSamples * 12, rhythmInfo.capacity);
    for (int j = 0; j < kSamples; j += 97) {
        EXPECT_EQ(Stored(written.rhythm[j * 12]), rhythm[j]) << j;
        EXPECT_EQ(Stored(written.rhythm[j * 12 + 11]), rhythm[11 * kSamples + j]) << j;
    }
    EXPECT_EQ(-1, rhythm[kSamples * 12]) << "nothing beyond the file's samples";

    // A smaller buffer than the file takes what fits and nothing more.
    std::vector<int16_t> small(100 * 12 + 1, 77);
    DataStoreInfo smallInfo{0, 100 * 12, 1};
    ASSERT_TRUE(ParseStandardSCP(path.c_str(), data, &smallInfo, small.data(), nullptr, nullptr));
    EXPECT_EQ(Stored(written.rhythm[0]), small[0]);
    EXPECT_EQ(77, small[100 * 12]);
}

TEST(ScpEcg, MissingFileOrMarkIsRefused) {
    TempDir dir;
    ReadBack read;
    EXPECT_FALSE(read.parse(dir.file("absent.scp")));

    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    file[16] = 'X';
    WriteBytes(path, file);
    GenerateData before = read.data;
    EXPECT_FALSE(read.parse(path));
    EXPECT_EQ(0, std::memcmp(&before, &read.data, sizeof before));

    WriteBytes(path, {});
    EXPECT_FALSE(read.parse(path));
    EXPECT_FALSE(CreateStandardSCP(dir.file("no/such/folder/x.scp").c_str(), false, GenerateType::PC, written.data,
                                   &written.rhythmInfo, written.rhythm.data(), &written.beatInfo, written.beats.data()));
}

TEST(ScpEcg, SectionWithWrongCrcLeavesItsFieldsAndReadingGoesOn) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    file[Section(file, 1).start + 20] ^= 0x55;  // inside the patient data
    WriteBytes(path, file);

    ReadBack read;
    std::strcpy(read.data.patient_id, "caller");
    ASSERT_TRUE(read.parse(path));
    EXPECT_STREQ("caller", read.data.patient_id);
    EXPECT_EQ(0, read.data.patient_age);
    EXPECT_EQ(5000, read.data.waveform.rhythm_length);
    EXPECT_EQ(29999, read.data.analysis_diagnosis[0].code);
    EXPECT_EQ(Stored(written.rhythm[12 * 3]), read.rhythm[12 * 3]);
}

TEST(ScpEcg, CutFilesAndHostileCountsNeverWriteOutsideTheBuffers) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> whole = ReadBytes(path);

    // Cut inside the pointer table or the samples: refused, nothing changed.
    // Cut inside the last section (lead measurements): the rest is read.
    for (size_t size : {size_t{22}, size_t{141}, size_t{300}, whole.size() / 2, whole.size() - 1}) {
        WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        ReadBack read;
        const GenerateData before = read.data;
        const bool samplesWhole = size > Section(whole, 6).start + Section(whole, 6).length;
        EXPECT_EQ(samplesWhole, read.parse(path)) << size;
        if (!samplesWhole) {
            EXPECT_EQ(0, std::memcmp(&before, &read.data, sizeof before)) << size;
            EXPECT_EQ(std::vector<int16_t>(kSamples * kMaxLeads, -1), read.rhythm) << size;
        }
    }

    // A rhythm length far beyond the data: refused, the buffer untouched.
    std::vector<uint8_t> file = whole;
    const SectionPlace leads = Section(file, 3);
    for (int k = 0; k < 8; ++k) {
        const size_t last = leads.start + 16 + 2 + 9 * k + 4;
        file[last] = file[last + 1] = file[last + 2] = 0xFF;
        file[last + 3] = 0x7F;
    }
    Reseal(file, 3);
    WriteBytes(path, file);
    std::vector<int16_t> rhythm(100 * 12 + 8, 9);
    DataStoreInfo rhythmInfo{0, 100 * 12, 0};
    GenerateData data = EmptyRecord();
    EXPECT_FALSE(ParseStandardSCP(path.c_str(), data, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    EXPECT_EQ(std::vector<int16_t>(100 * 12 + 8, 9), rhythm);
    EXPECT_EQ(0, data.waveform.rhythm_length);

    // Statement count and lead count beyond their limits, into a buffer smaller
    // than the record: what fits is read, nothing beyond it is written.
    file = whole;
    file[Section(file, 8).start + 16 + 8] = 200;
    Reseal(file, 8);
    file[Section(file, 10).start + 16] = 40;
    Reseal(file, 10);
    WriteBytes(path, file);
    ASSERT_TRUE(ParseStandardSCP(path.c_str(), data, &rhythmInfo, rhythm.data(), nullptr, nullptr));
    for (int i = 100 * 12; i < 100 * 12 + 8; ++i) EXPECT_EQ(9, rhythm[i]);
    EXPECT_EQ(Stored(written.rhythm[12 * 99]), rhythm[12 * 99]);
    EXPECT_EQ(kSamples, data.waveform.rhythm_length);
}

TEST(ScpEcg, MoreSpikesThanOneByteCountsAreListedButWrittenUpTo255) {
    TempDir dir;
    ScpRecord written;
    for (int j = 0; j < 300; ++j) written.rhythm[12 * (j * 16)] = 32767;
    const std::string path = dir.file("paced.scp");
    ASSERT_TRUE(written.write(path));
    int32_t count = 0;
    ASSERT_NE(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(300, count);
    const std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace place = Section(file, 7);
    EXPECT_EQ(255, file[place.start + 17]);
    EXPECT_EQ(16u + 2 + 4 + 16 + 255 * 10 + 11, place.length);
    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    ASSERT_NE(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(255, count);
    EXPECT_EQ(written.data.analysis_measurements.heart_rate, read.data.analysis_measurements.heart_rate)
        << "the values after the spikes stay where readers look for them";
}

TEST(ScpEcg, RecordWithoutARateIsWrittenAtFiveHundred) {
    TempDir dir;
    ScpRecord written;
    written.data.waveform.sample_rate = 0;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    EXPECT_EQ(2000, U16(file, Section(file, 6).start + 18));
    EXPECT_EQ(1200, U16(file, Section(file, 4).start + 16));
}

TEST(ScpEcg, LeadTooLongForItsLengthFieldWritesNoFile) {
    TempDir dir;
    ScpRecord written;
    // 30000 samples swinging from end to end: 26 bits each, far beyond 65535 bytes.
    written.rhythm.assign(30000 * 12, 0);
    for (size_t j = 0; j < 30000; ++j) written.rhythm[j * 12] = (j % 2) ? 30000 : -30000;
    written.rhythmInfo.capacity = 30000 * 12;
    written.data.waveform.rhythm_length = 30000;
    const std::string path = dir.file("long.scp");
    EXPECT_FALSE(written.write(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

// Replaces `count` bytes at `at` inside section `id` by `inserted`, mending
// that section's length and CRC, the pointers of the sections after it, the
// file length and the file CRC.
void ReplaceInSection(std::vector<uint8_t>& file, int id, size_t at, size_t count,
                      const std::vector<uint8_t>& inserted = {}) {
    const SectionPlace place = Section(file, id);
    const auto where = file.begin() + static_cast<std::ptrdiff_t>(at);
    file.erase(where, where + static_cast<std::ptrdiff_t>(count));
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    const uint32_t length = static_cast<uint32_t>(place.length - count + inserted.size());
    auto put32 = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(place.start + 4, length);
    for (int other = 0; other < 12; ++other) {
        const size_t entry = 6 + 16 + 10 * other;
        if (other == id) put32(entry + 2, length);
        if (U32(file, entry + 2) > 0 && U32(file, entry + 6) - 1 > place.start)
            put32(entry + 6, static_cast<uint32_t>(U32(file, entry + 6) - count + inserted.size()));
    }
    put32(2, static_cast<uint32_t>(file.size()));
    const uint16_t zeroCrc = ScpCrc(file.data() + 8, 134);
    file[6] = static_cast<uint8_t>(zeroCrc);
    file[7] = static_cast<uint8_t>(zeroCrc >> 8);
    Reseal(file, id);
}

}  // namespace

TEST(ScpEcg, GlobalMeasurementsListTheQrsComplexesBeforeTheRates) {
    TempDir dir;
    ScpRecord written;
    written.data.analysis_measurements.heart_rate = 72;
    written.data.analysis_measurements.qtc_interval = 415;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    const SectionPlace place = Section(file, 7);
    const size_t complexes = place.start + 16 + 6 + 16;
    EXPECT_EQ(0, U16(file, complexes)) << "no QRS complexes listed";
    EXPECT_EQ(72, U16(file, complexes + 2)) << "ventricular rate";
    EXPECT_EQ(72, U16(file, complexes + 4)) << "atrial rate";
    EXPECT_EQ(415, U16(file, complexes + 6)) << "QTc";

    // Another maker's section 7: three complexes listed and the rates after
    // them; an atrial rate or QTc of 29999 says "not measured".
    ReplaceInSection(file, 7, complexes, place.start + place.length - complexes,
                     {3, 0, 1, 1, 1, 66, 0, 0x2F, 0x75, 0x2F, 0x75, 1, 0, 0});
    WriteBytes(path, file);
    ReadBack read;
    read.data.analysis_measurements.qtc_interval = -5;
    ASSERT_TRUE(read.parse(path));
    EXPECT_EQ(66, read.data.analysis_measurements.heart_rate);
    EXPECT_EQ(-5, read.data.analysis_measurements.qtc_interval) << "29999 is no QTc";
    EXPECT_EQ(written.data.analysis_measurements.rr_interval, read.data.analysis_measurements.rr_interval);
}

TEST(ScpEcg, OlderLayoutWithoutTheComplexCountKeepsTheCallersRatesAndQtc) {
    TempDir dir;
    ScpRecord written;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> file = ReadBytes(path);
    ReplaceInSection(file, 7, Section(file, 7).start + 16 + 6 + 16, 2);
    WriteBytes(path, file);

    ReadBack read;
    read.data.analysis_measurements.heart_rate = -7;
    read.data.analysis_measurements.qtc_interval = -8;
    ASSERT_TRUE(read.parse(path));
    EXPECT_EQ(-7, read.data.analysis_measurements.heart_rate);
    EXPECT_EQ(-8, read.data.analysis_measurements.qtc_interval);
    // Everything before the rates, and the other sections, are read as ever.
    EXPECT_EQ(written.data.analysis_measurements.rr_interval, read.data.analysis_measurements.rr_interval);
    EXPECT_EQ(written.data.analysis_measurements.qrs_axis, read.data.analysis_measurements.qrs_axis);
    EXPECT_EQ(written.data.waveform.global_wave_position.t_offset, read.data.waveform.global_wave_position.t_offset);
    EXPECT_EQ(29999, read.data.analysis_diagnosis[0].code);
    EXPECT_EQ(Stored(written.rhythm[12 * 7 + 6]), read.rhythm[12 * 7 + 6]);
}

TEST(ScpEcg, TextsThatAreNotUtf8AreConvertedFromTheDeclaredSetOrMended) {
    TempDir dir;
    const std::string path = dir.file("record.scp");
    ScpRecord written;
    PutText(written.data.patient_name, "\xD5\xC5\xC8\xFD");  // GB18030 bytes of a two-character name
    PutText(written.data.patient_last_name, "caf\xE9");       // an ISO 8859-1 byte, no character set declared
    PutText(written.data.patient_id, "ID-7");

    ASSERT_TRUE(written.write(path, true));  // declares GB 2312 (language byte 39)
    ReadBack gb;
    ASSERT_TRUE(gb.parse(path));
    EXPECT_STREQ("\xE5\xBC\xA0\xE4\xB8\x89", gb.data.patient_name);
    EXPECT_STREQ("ID-7", gb.data.patient_id);

    ASSERT_TRUE(written.write(path, false));  // declares plain ASCII (language byte 220)
    ReadBack ascii;
    ASSERT_TRUE(ascii.parse(path));
    EXPECT_STREQ("caf\xEF\xBF\xBD", ascii.data.patient_last_name);
    EXPECT_STREQ("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", ascii.data.patient_name);
    EXPECT_STREQ(written.data.hospital_name, ascii.data.hospital_name) << "UTF-8 texts stay as they are";
}

TEST(ScpEcg, SampleIntervalsAndLengthsAreRoundedNotTruncated) {
    TempDir dir;
    ScpRecord written;
    written.data.waveform.sample_rate = 300;
    written.data.waveform.rhythm_length = 3000;
    written.data.waveform.global_wave_position = {100, 130, 160, 190, 301};
    written.rhythm.resize(3000 * 12);
    written.rhythmInfo.capacity = 3000 * 12;
    const std::string path = dir.file("record.scp");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    EXPECT_EQ(3333, U16(file, Section(file, 6).start + 18));
    EXPECT_EQ(2000, U16(file, Section(file, 4).start + 16)) << "600 samples of 3.333 ms";

    ReadBack read;
    ASSERT_TRUE(read.parse(path));
    EXPECT_EQ(300, read.data.waveform.sample_rate);
    EXPECT_EQ(Stored(written.beats[599]), read.beats[599]) << "every beat sample is found again";
    EXPECT_EQ(Stored(written.rhythm[12 * 2999 + 11]), read.rhythm[12 * 2999 + 11]);
    const LeadWavePos& marks = read.data.waveform.global_wave_position;
    EXPECT_EQ(333, U16(file, Section(file, 7).start + 16 + 6)) << "P onset: 100 samples of 3.333 ms";
    EXPECT_EQ(100, marks.p_onset);
    EXPECT_EQ(130, marks.p_offset);
    EXPECT_EQ(160, marks.qrs_onset);
    EXPECT_EQ(190, marks.qrs_offset);
    EXPECT_EQ(301, marks.t_offset);
    EXPECT_EQ(100, read.data.analysis_measurements.p_width) << "milliseconds";
}
