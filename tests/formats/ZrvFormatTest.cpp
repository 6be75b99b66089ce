// The ZRV writer and reader: header bytes, records, spike side file, rates,
// and what a round trip keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

constexpr int kRecorded[8] = {0, 1, 6, 7, 8, 9, 10, 11};

// Takes exactly width bytes, so padding spaces count. Widths are bytes and not characters: a kanji
// takes three.
std::string Text(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    return std::string(bytes.begin() + at, bytes.begin() + at + width);
}
// Records start after the 1024 header bytes and take 16 bytes each, two per slot. Instant 10, slot
// 2 is therefore at 1024 + 160 + 4 = 1188. The cast restores the sign that the unsigned read
// loses.
int16_t RecordValue(const std::vector<uint8_t>& bytes, int instant, int slot) {
    return static_cast<int16_t>(U16(bytes, 1024 + instant * 16 + slot * 2));
}

// Ten seconds at 500 samples per second with twelve leads make the 60000 values given as capacity.
// The record is a plain member because the writer may change it, as the age test shows.
struct WrittenZrv {
    GenerateData data = FullRecord();
    std::vector<int16_t> rhythm = SyntheticRhythm(500, 10);
    DataStoreInfo info{0, 60000, 0};

    bool write(const std::string& path, GenerateType type = GenerateType::PC, bool gb18030 = false) {
        return CreateStandardZRV(path.c_str(), gb18030, type, data, &info, rhythm.data());
    }
};

// The buffer is filled with -7, so cells the reader did not touch can be recognised. Capacity
// counts single values, not instants. Layout 0 stores the twelve leads instant by instant, layout
// 1 stores one whole lead after the other.
struct ReadZrv {
    GenerateData data = EmptyRecord();
    std::vector<int16_t> rhythm;
    DataStoreInfo info;
    explicit ReadZrv(int capacity, int layout = 0) : rhythm(capacity, -7), info{0, capacity, layout} {}
    bool read(const std::string& path) { return ParseStandardZRV(path.c_str(), data, &info, rhythm.data()); }
};

// The spike list outlives a single call and is shared between writer and reader. Emptying it here
// ensures that spikes found after a later read come from that read and not from an earlier write.
void ClearListsByWritingWithoutSpikes(const TempDir& dir) {
    WrittenZrv other;
    ASSERT_TRUE(other.write(dir.file("other.zrv")));
    int32_t count = -1;
    ASSERT_EQ(nullptr, GetPacemakerInfo(count, false));
}

TEST(Zrv, WriterEmptiesOnlyTheRhythmSpikeList) {
    TempDir dir;
    const SpikeCounts before = SpikesOfAPacedScpWrite(dir.file("paced.scp"));
    // Without beat spikes in the list beforehand, the comparison below could not show that the
    // writer leaves them alone.
    ASSERT_GT(before.beats, 0);
    WrittenZrv written;  // no spike in its rhythm
    ASSERT_TRUE(written.write(dir.file("rec.zrv")));
    EXPECT_EQ((SpikeCounts{0, before.beats}), CurrentSpikeCounts());
}

TEST(Zrv, TenSecondsAtFiveHundredGiveFiveThousandRecords) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // 5000 records of 16 bytes each follow the header.
    ASSERT_EQ(1024u + 80000u, bytes.size());
    // This is the sample interval in microseconds: 1000000 / 500 = 2000.
    EXPECT_EQ(2000, U16(bytes, 992));
    EXPECT_EQ(1000, U16(bytes, 994));
    EXPECT_EQ(1000, U16(bytes, 996));
    EXPECT_EQ(16, U16(bytes, 998));
    EXPECT_EQ(5000u, U32(bytes, 1002));
    EXPECT_EQ(50, U16(bytes, 1006));
    EXPECT_EQ(16, U16(bytes, 1008));
    EXPECT_EQ(150, U16(bytes, 1010));
    EXPECT_EQ(29999u, U32(bytes, 1012));
    EXPECT_EQ(1, U16(bytes, 1016));
    // This byte and the next follow the gb18030 argument: 220 when it is false, as here, and 39
    // when it is true, as in the header test.
    EXPECT_EQ(220, bytes[1018]);
    EXPECT_EQ(220, bytes[1019]);
    EXPECT_EQ(0x6D, bytes[990]);
    const uint8_t mark[16] = {0x7A, 0x48, 0x59, 0x65, 0x57, 0x73, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(mark, bytes.data() + 894, 16));
    for (int t : {0, 1, 2500, 4999})
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(written.rhythm[t * 12 + kRecorded[slot]], RecordValue(bytes, t, slot)) << t << " " << slot;
}

TEST(Zrv, HeaderFieldsStandWhereTheLayoutPutsThem) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path, GenerateType::PC, true));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // Fields have fixed offsets, and a shorter text is filled up with spaces, hence the space
    // right after the eight characters of the id.
    EXPECT_EQ("P-000123", Text(bytes, 0, 8));
    EXPECT_EQ(' ', bytes[8]);
    EXPECT_EQ("05032024", Text(bytes, 40, 8));
    EXPECT_EQ("090507", Text(bytes, 48, 6));
    EXPECT_EQ("09041956", Text(bytes, 56, 8));
    EXPECT_EQ("山田", Text(bytes, 66, 6));
    EXPECT_EQ("052158068F", Text(bytes, 96, 10));
    EXPECT_EQ("花子", Text(bytes, 106, 6));
    // The small p stands for a rhythm without spikes. With a spike the writer puts a capital P
    // here, and the reader then looks for the side file.
    EXPECT_EQ("p?R00", Text(bytes, 138, 5));
    EXPECT_EQ("003", Text(bytes, 149, 3));
    EXPECT_EQ('1', bytes[152]);
    EXPECT_EQ('1', bytes[153]);
    EXPECT_EQ('1', bytes[159]);
    EXPECT_EQ("05032024140709", Text(bytes, 176, 14));
    // The header holds the file's own name without its directory.
    EXPECT_EQ("rec.zrv", Text(bytes, 252, 7));
    EXPECT_EQ("078132", Text(bytes, 321, 6));
    EXPECT_EQ("SN47111255TV-12", Text(bytes, 400, 15));
    EXPECT_EQ("3.16.0.0", Text(bytes, 431, 8));
    EXPECT_EQ("2a", Text(bytes, 447, 2));
    EXPECT_EQ("1111vestmoran", Text(bytes, 463, 13));
    EXPECT_EQ("佐藤", Text(bytes, 487, 6));
    EXPECT_EQ("29999 1255TV-12", Text(bytes, 500, 15));
    EXPECT_EQ("316", Text(bytes, 547, 3));
    EXPECT_EQ("1111vestmoran", Text(bytes, 563, 13));
    EXPECT_EQ("鈴木", Text(bytes, 587, 6));
    EXPECT_EQ("循環器内科", Text(bytes, 606, 15));
    EXPECT_EQ("H-77", Text(bytes, 628, 4));
    EXPECT_EQ("正常範囲内", Text(bytes, 644, 15));
    EXPECT_EQ(39, bytes[1018]);
    EXPECT_EQ(39, bytes[1019]);
    // Bytes between text fields are spaces, while the gaps around the binary values below are
    // zero.
    for (size_t at : {54u, 142u + 1, 893u}) EXPECT_EQ(' ', bytes[at]) << at;
    for (size_t at : {910u, 991u, 1000u, 1020u, 1023u}) EXPECT_EQ(0, bytes[at]) << at;
}

TEST(Zrv, EmptyTextsWriteOneZeroByteAndLongTextsAreCutAtACharacterBoundary) {
    TempDir dir;
    WrittenZrv written;
    written.data.patient_id[0] = '\0';
    // Five characters take 15 bytes and a sixth would need 18, so the sixth is dropped whole and
    // the last byte of the field becomes a space.
    std::strcpy(written.data.patient_name, "あいうえおか");  // 18 bytes into 16
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // An empty text is one zero byte followed by the usual spaces, and the reader turns it back
    // into an empty string.
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(' ', bytes[1]);
    EXPECT_EQ("あいうえお ", Text(bytes, 106, 16));
    ReadZrv read(60000);
    ASSERT_TRUE(read.read(path));
    EXPECT_STREQ("", read.data.patient_id);
    EXPECT_STREQ("あいうえお", read.data.patient_name);
}

TEST(Zrv, TabletTypeWritesZeroKindMarks) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path, GenerateType::TABLET));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // With the PC type the header test finds 1 at this position and at 506.
    EXPECT_EQ('0', bytes[406]);
    EXPECT_EQ('0', bytes[506]);
    // The PC type writes 29999 from here on; the tablet type writes a single 0 and fills up with
    // spaces.
    EXPECT_EQ('0', bytes[500]);
    EXPECT_EQ(' ', bytes[501]);
}

TEST(Zrv, AgeZeroComesBackFromTheWriterAsThirtyFiveYears) {
    TempDir dir;
    WrittenZrv written;
    written.data.patient_age = 0;
    written.data.patient_age_unit = 4;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    // The writer changes the caller's own record here, age and unit both, so code that goes on
    // using the record after writing sees 35 and not 0.
    EXPECT_EQ(35, written.data.patient_age);
    EXPECT_EQ(1, written.data.patient_age_unit);
    EXPECT_EQ("035", Text(ReadBytes(path), 102, 3));
}

TEST(Zrv, SpikeInV1RepeatsThePreviousValueAndGoesToTheSideFile) {
    TempDir dir;
    WrittenZrv written;
    // Instant 10, lead V1, which is slot 2 of the record. The file must hold the value of instant
    // 9 there, since the spike mark is no real amplitude.
    written.rhythm[10 * 12 + 6] = 32767;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ('P', bytes[138]);
    EXPECT_EQ(written.rhythm[9 * 12 + 6], RecordValue(bytes, 10, 2));
    // The side file has an empty line, the number of spikes, and then one position per line.
    EXPECT_EQ("\n1\n10\n", ReadText(path + ".pm"));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(1, count);
    EXPECT_EQ(10, spikes[0].position);
    EXPECT_EQ(1, spikes[0].index);

    // Reading fills the list from the side file again.
    CreateStandardZRV(dir.file("other.zrv").c_str(), false, GenerateType::PC, written.data, &written.info,
                      SyntheticRhythm(500, 10).data());
    // The write above had no spikes and emptied the list, so the spike checked below can only come
    // from the side file.
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    ReadZrv read(60000);
    ASSERT_TRUE(read.read(path));
    spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(1, count);
    EXPECT_EQ(10, spikes[0].position);
}

TEST(Zrv, SpikeAtTheFirstInstantWritesZero) {
    TempDir dir;
    WrittenZrv written;
    // There is no earlier instant whose value could be repeated, so zero is written instead.
    written.rhythm[0] = 32767;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    EXPECT_EQ(0, RecordValue(ReadBytes(path), 0, 0));
}

TEST(Zrv, RoundTripGivesBackWhatTheFormatCarries) {
    TempDir dir;
    WrittenZrv written;
    written.rhythm[100 * 12] = 32767;  // a pacemaker spike in lead I
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    // This has to come between writing and reading, or the spike would still be in the list from
    // the write itself.
    ClearListsByWritingWithoutSpikes(dir);
    ReadZrv read(60000);
    ASSERT_TRUE(read.read(path));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(1, count);
    EXPECT_EQ(100, spikes[0].position);
    // The spike's instant carries the value before it.
    written.rhythm[100 * 12] = written.rhythm[99 * 12];

    // The expectation starts empty and receives only what the format carries, so any other field
    // the reader filled would show up as a difference.
    GenerateData expected = EmptyRecord();
    const GenerateData& w = written.data;
    std::memcpy(static_cast<PatientInformation*>(&expected), static_cast<const PatientInformation*>(&w),
                sizeof(PatientInformation));
    for (auto field : {&GenerateData::hospital_name, &GenerateData::department, &GenerateData::hospitalization_number,
                       &GenerateData::outpatient_number, &GenerateData::check_doctor, &GenerateData::audit_doctor,
                       &GenerateData::program_version})
        std::memcpy(expected.*field, w.*field, kPatientTextSize);
    for (auto field : {&GenerateData::device_id, &GenerateData::product_model, &GenerateData::manufacturer_name})
        std::memcpy(expected.*field, w.*field, kShortTextSize);
    expected.check_date = w.check_date;
    expected.audit_date = w.audit_date;
    expected.analysis_lib_version = w.analysis_lib_version;
    expected.highpass_filter = w.highpass_filter;
    expected.lowpass_filter = w.lowpass_filter;
    expected.AC_filter = w.AC_filter;
    // Lost or changed: only two hex digits of the device version, the first
    // statement without its code, the file's rate and length.
    expected.acquisition_device_version = 0x2a;
    expected.analysis_diagnosis[0].code = 29999;
    std::strcpy(expected.analysis_diagnosis[0].text, w.analysis_diagnosis[0].text);
    expected.waveform.lead_number = 12;
    expected.waveform.rhythm_length = 5000;
    expected.waveform.sample_rate = 500;
    ExpectSameRecord(expected, read.data);

    ExpectZrvLeads(written.rhythm, read.rhythm, 5000);
}

TEST(Zrv, ReadingAtTwiceTheFilesRateMakesTwoSamplesPerRecord) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    // The file has 5000 records, and at 1000 samples per second each gives two values, so every
    // lead needs 10000 cells. With layout 1, lead 7 starts at 7 * 10000.
    ReadZrv read(12 * 10000, 1);
    read.data.waveform.sample_rate = 1000;
    ASSERT_TRUE(read.read(path));
    EXPECT_EQ(1000, read.data.waveform.sample_rate);
    // The length counts the records of the file and not the 10000 values produced per lead.
    EXPECT_EQ(5000, read.data.waveform.rhythm_length);
    const int16_t* leadV2 = &read.rhythm[7 * 10000];
    EXPECT_EQ(written.rhythm[7], leadV2[0]) << "the first record has no previous one";
    EXPECT_EQ(written.rhythm[7], leadV2[1]);
    for (int t = 1; t < 5000; ++t) {
        // The first of the two values is the mean of the previous and the current record, the
        // second is the current one. Records of 100 and 104 give 102 and 104. The sum is computed
        // as int, so it cannot overflow 16 bits.
        ASSERT_EQ((written.rhythm[(t - 1) * 12 + 7] + written.rhythm[t * 12 + 7]) / 2, leadV2[2 * t]) << t;
        ASSERT_EQ(written.rhythm[t * 12 + 7], leadV2[2 * t + 1]) << t;
    }
}

TEST(Zrv, SampleRateZeroReadsAtTheFilesRateAndReturnsIt) {
    TempDir dir;
    WrittenZrv written;
    written.data.waveform.sample_rate = 250;
    written.data.waveform.rhythm_length = 2500;
    written.rhythm = SyntheticRhythm(250, 10);
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    // The buffer has room for exactly 2500 instants, as many as ten seconds at 250 have.
    ReadZrv read(12 * 2500);
    ASSERT_TRUE(read.read(path));
    EXPECT_EQ(250, read.data.waveform.sample_rate);
    EXPECT_EQ(written.rhythm[12 * 2499 + 11], read.rhythm[12 * 2499 + 11]);
}

TEST(Zrv, SampleRateBelowTheFilesStoresEveryRecordOnce) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    // Asking for half the rate does not halve the data. All 5000 records are stored, so the buffer
    // needs its full size, while the rate that was asked for stays in the record.
    ReadZrv read(60000);
    read.data.waveform.sample_rate = 250;
    ASSERT_TRUE(read.read(path));
    EXPECT_EQ(250, read.data.waveform.sample_rate);
    EXPECT_EQ(written.rhythm[12 * 4999], read.rhythm[12 * 4999]);
}

TEST(Zrv, WriterWithoutSampleRateTakesFiveHundred) {
    TempDir dir;
    WrittenZrv written;
    written.data.waveform.sample_rate = 0;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(2000, U16(bytes, 992));
    EXPECT_EQ(5000u, U32(bytes, 1002));
    EXPECT_EQ(0, written.data.waveform.sample_rate) << "the caller's record keeps its rate";
}

TEST(Zrv, TruncatedAndBrokenFilesAreReadOnlyAsFarAsTheyGo) {
    TempDir dir;
    WrittenZrv written;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    std::vector<uint8_t> bytes = ReadBytes(path);

    const std::string truncated = dir.file("truncated.zrv");
    // 100 whole records and 7 bytes of the next one. The incomplete record is dropped, so the
    // length becomes 100.
    WriteText(truncated, std::string(bytes.begin(), bytes.begin() + 1024 + 100 * 16 + 7));
    // The buffer has two cells more than the capacity announced below. 100 records into room for 8
    // instants make the reader wrap around many times, and the two extra cells must stay at -7.
    ReadZrv read(12 * 8 + 2);
    read.info.capacity = 12 * 8;
    ASSERT_TRUE(read.read(truncated));
    EXPECT_EQ(100, read.data.waveform.rhythm_length);
    EXPECT_EQ(-7, read.rhythm[12 * 8]) << "the ring wraps inside its capacity";
    EXPECT_EQ(-7, read.rhythm[12 * 8 + 1]);

    ReadZrv untouched(12);
    std::strcpy(untouched.data.patient_id, "kept");
    // 1000 bytes are less than the header, so the read fails and must leave the caller's record as
    // it was.
    WriteText(dir.file("short.zrv"), std::string(bytes.begin(), bytes.begin() + 1000));
    EXPECT_FALSE(untouched.read(dir.file("short.zrv")));
    EXPECT_FALSE(untouched.read(dir.file("missing.zrv")));
    EXPECT_STREQ("kept", untouched.data.patient_id);

    // A spike mark without its side file gives an empty list; a zero interval no rate.
    bytes[138] = 'P';
    // An interval of zero cannot be turned into a rate by division, so the reader has to report 0.
    bytes[992] = bytes[993] = 0;
    const std::string marked = dir.file("marked.zrv");
    WriteBytes(marked, bytes);
    ReadZrv noSide(60000);
    ASSERT_TRUE(noSide.read(marked));
    // Starting at -1 shows that the call itself sets the count to 0.
    int32_t count = -1;
    EXPECT_EQ(nullptr, GetPacemakerInfo(count, false));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, noSide.data.waveform.sample_rate);
}

TEST(Zrv, SideFileCountBoundsTheSpikesAndZeroPositionsAreSkipped) {
    TempDir dir;
    WrittenZrv written;
    // The spike makes the writer set the mark in the header, without which the replaced side file
    // would not be looked at.
    written.rhythm[12 * 5] = 32767;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    WriteText(path + ".pm", "\r\n3\r\n7\r\n0\r\nx9\r\n11\r\n12\r\n");
    ReadZrv read(60000);
    ASSERT_TRUE(read.read(path));
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    ASSERT_EQ(1, count);
    EXPECT_EQ(7, spikes[0].position);
}

TEST(Zrv, UnitDigitsComeBackIntoTheUnits) {
    TempDir dir;
    WrittenZrv written;
    // Three different digits, so units that were swapped on the way would be noticed.
    written.data.patient_weight_unit = 3;
    written.data.patient_height_unit = 2;
    written.data.patient_age_unit = 5;
    const std::string path = dir.file("rec.zrv");
    ASSERT_TRUE(written.write(path));
    ReadZrv read(60000);
    ASSERT_TRUE(read.read(path));
    EXPECT_EQ(3, read.data.patient_weight_unit);
    EXPECT_EQ(2, read.data.patient_height_unit);
    EXPECT_EQ(5, read.data.patient_age_unit);
    EXPECT_EQ(1, read.data.low_pressure_unit);
}

TEST(Zrv, UncreatableFileFails) {
    TempDir dir;
    WrittenZrv written;
    // The writer does not create missing directories; it reports failure.
    EXPECT_FALSE(written.write(dir.file("no/such/rec.zrv")));
}

}  // namespace
