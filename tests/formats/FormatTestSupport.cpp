/*
 * Builds the records and samples that the format tests write, runs outside programs on the results
 * and compares what was read back. A test usually starts from FullRecord with the synthetic rhythm
 * and templates, writes a file into a TempDir, and checks it through the byte and text helpers,
 * RunProgram or ExpectSameRecord. Sizes and layouts must agree between the record's waveform
 * description and the sample buffers. The spike helpers differ from the rest: they read lists kept
 * by the format library, so their result depends on what was called before.
 */
#include "tests/formats/FormatTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "tests/common/SyntheticEcg.h"

// Handed to posix_spawnp so that the child gets the environment of the test process.
extern char** environ;

namespace formattest {

// mkdtemp writes the unique name over the six X characters in place, so it needs a writable,
// terminated buffer and not the string's constant text. Without a folder no test could go on,
// hence the abort.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "formats-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
}

// Owner rights are given back first, since a test may have taken them away and a folder's entries
// cannot be deleted without them. The error_code overloads report failures without throwing, which
// matters in a destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

GenerateData EmptyRecord() {
    GenerateData data{};
    // Zeroing alone would leave code 0 in each slot; -1 sets an unused slot apart from that.
    for (int i = 0; i < kStatementCount; ++i) {
        data.analysis_diagnosis[i].code = -1;
        data.minnesota[i].code = -1;
    }
    return data;
}

// Starts from EmptyRecord, so statement slots after the fifth and Minnesota slots after the third
// keep code -1 and an empty text.
GenerateData FullRecord() {
    GenerateData data = EmptyRecord();
    data.patient_sex = 1;
    data.patient_race = 3;
    data.patient_birthday = {1956, 4, 9};
    data.patient_age_unit = 1;
    data.patient_age = 68;
    data.patient_height_unit = 1;
    data.patient_height = 158;
    data.patient_weight_unit = 1;
    data.patient_weight = 52;
    data.low_pressure_unit = 1;
    data.low_pressure = 78;
    data.high_pressure_unit = 1;
    data.high_pressure = 132;
    PutText(data.patient_id, "P-000123");
    PutText(data.patient_name, "花子");
    PutText(data.patient_last_name, "山田");
    PutText(data.patient_second_last_name, "やまだ");
    PutText(data.hospital_name, "中央病院");
    PutText(data.department, "循環器内科");
    PutText(data.hospitalization_number, "H-77");
    PutText(data.outpatient_number, "O-88");
    PutText(data.check_doctor, "佐藤");
    // The two dates differ in their times, so a reader that swaps them is noticed. One-digit
    // months, days and hours also exercise zero padding.
    data.check_date = {2024, 3, 5, 9, 5, 7};
    PutText(data.audit_doctor, "鈴木");
    data.audit_date = {2024, 3, 5, 14, 7, 9};
    data.analysis_lib_version = 316;
    data.acquisition_device_version = 0x2a1;
    PutText(data.device_id, "SN4711");
    PutText(data.program_version, "3.16.0.0");
    PutText(data.product_model, "TV-12");
    PutText(data.manufacturer_name, "vestmoran");
    data.highpass_filter = 14;
    data.lowpass_filter = 11;
    data.AC_filter = 0;
    AnalysisMeasurements& m = data.analysis_measurements;
    m.p_exist = true;
    m.heart_rate = 72;
    m.p_axis = 55;
    m.qrs_axis = -30;
    m.t_axis = 45;
    m.pr_interval = 160;
    m.rr_interval = 833;
    m.pp_interval = 830;
    m.qrs_duration = 92;
    m.qt_interval = 380;
    m.qtc_interval = 415;
    m.p_width = 100;
    m.rv5 = 1800;
    m.sv1 = -900;
    m.rv6 = 1500;
    m.sv2 = -1100;
    m.ravl = 400;
    m.sv3 = -600;
    const int codes[5] = {9110, 1100, 2231, 8304, 4100};
    // The last text holds &, < and >, which an XML writer has to escape.
    const char* texts[5] = {"正常範囲内", "洞調律", "左軸偏位", "時計回り回転", "ST & T <変化>"};
    for (int i = 0; i < 5; ++i) {
        data.analysis_diagnosis[i].code = codes[i];
        PutText(data.analysis_diagnosis[i].text, texts[i]);
    }
    const int minnesota[3] = {111, 212, 931};
    for (int i = 0; i < 3; ++i) {
        data.minnesota[i].code = minnesota[i];
        std::snprintf(data.minnesota[i].text, sizeof data.minnesota[i].text, "%d", minnesota[i]);
    }
    WaveformInfo& w = data.waveform;
    w.lead_number = 12;
    // These values belong together: 10 s at 500/s make 5000 frames, and the end time is 10 s after
    // the begin time. Change one and the others must follow.
    w.acquisition_time = 10;
    w.sample_rate = 500;
    w.beat_length = 600;
    w.rhythm_length = 5000;
    w.begin_time = {2024, 3, 5, 9, 5, 7};
    w.end_time = {2024, 3, 5, 9, 5, 17};
    w.global_wave_position = {150, 200, 230, 276, 420};
    // Marks move by one sample per lead, so mixed-up leads show. Lead 3 gets 153, 203, 233, 279
    // and 423.
    for (int i = 0; i < kMaxLeads; ++i) {
        w.lead_wave_position[i] = {static_cast<uint16_t>(150 + i), static_cast<uint16_t>(200 + i),
                                   static_cast<uint16_t>(230 + i), static_cast<uint16_t>(276 + i),
                                   static_cast<uint16_t>(420 + i)};
        // Values differ from slot to slot within a lead: lead 2, slot 5 holds 200 + 15 - 40 = 175.
        // The first slots of lead 0 are negative, which tests the sign too.
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot)
            w.lead_measurements[i].slot(slot) = static_cast<int16_t>(i * 100 + slot * 3 - 40);
        // Set after the slot loop so that these values stand. Both stay within 0 to 8 and differ
        // within a lead: lead 7 gets 7 and (7 + 4) % 9 = 2.
        w.lead_measurements[i].p_morphology = static_cast<int16_t>(i % 9);
        w.lead_measurements[i].t_morphology = static_cast<int16_t>((i + 4) % 9);
    }
    return data;
}

std::vector<int16_t> SyntheticRhythm(int sampleRate, int seconds) {
    testecg::EcgSpec signalSpec;
    signalSpec.sampleRate = sampleRate;
    signalSpec.seconds = seconds;
    // The same rate as the heart_rate in FullRecord.
    signalSpec.heartRateBpm = 72;
    signalSpec.noiseUvRms = 20;
    return testecg::generate(signalSpec).interleaved();
}

// Noise rather than a heartbeat, so that a shifted or swapped block cannot pass for the right one.
// The fixed seed makes repeated calls with one length return the same samples, and a test can call
// again for the expected values.
std::vector<int16_t> SyntheticBeats(int length) {
    std::vector<int16_t> beats(static_cast<size_t>(length) * kMaxLeads);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-3000, 3000);
    for (auto& sample : beats) sample = static_cast<int16_t>(value(random));
    return beats;
}

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadXml(const std::string& path) {
    std::string text = ReadText(path);
    // Replaces one character by one, so offsets and length stay those of the file.
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Low byte first: 34 12 in the file gives 0x1234. The index is not checked, so at + 1 must lie
// inside bytes.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The upper half is widened to 32 unsigned bits before the shift; as a plain int, a half of 0x8000
// or more would run into the sign bit. Needs four bytes from at on.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return U16(bytes, at) | uint32_t{U16(bytes, at + 2)} << 16;
}

// Output goes to a file and not a pipe, so a child with much to print never blocks on a full pipe
// while this process waits for it. The folder disappears on return, so the text has to be read
// before that. A result of -1 means the program did not start, could not be waited for or was
// ended by a signal.
int RunProgram(const std::vector<std::string>& arguments, std::string* output) {
    TempDir folder;
    const std::string capture = folder.file("output.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must come after the open action: it makes standard error a copy of descriptor 1, which by
    // then is the capture file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    // The pointers borrow from arguments, which outlives the call; posix_spawnp wants char* but
    // leaves the texts unchanged.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno. On this path output keeps its
    // former content.
    if (started != 0) return -1;
    int status = 0;
    // The wait comes before the read, so the capture is complete.
    if (::waitpid(child, &status, 0) < 0) return -1;
    if (output != nullptr) *output = ReadText(capture);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts without overlap, as the search resumes after each hit: "aa" occurs twice in "aaaa". The
// needle must not be empty, or the position would never advance.
size_t CountOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

}  // namespace formattest

#include <gtest/gtest.h>

namespace formattest {

namespace {
// Turns a date into text so that a mismatch prints both dates whole. The separators keep different
// dates from giving the same text, and six numbers of up to 11 characters with five separators fit
// in 96.
std::string dateText(const DateTimeInfo& d) {
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return text;
}
}  // namespace

// Both macros expect variables called expected and actual, and end without a semicolon so that a
// caller can stream more text, such as a slot number. Texts are compared up to their terminator;
// bytes behind it do not count.
#define SAME_TEXT(field) EXPECT_STREQ(expected.field, actual.field) << #field
#define SAME(field) EXPECT_EQ(expected.field, actual.field) << #field

// Uses EXPECT checks throughout, so one run lists every field that differs.
void ExpectSameRecord(const GenerateData& expected, const GenerateData& actual) {
    SAME(patient_sex);
    SAME(patient_race);
    SAME(patient_birthday.year);
    SAME(patient_birthday.month);
    SAME(patient_birthday.day);
    SAME(patient_age_unit);
    SAME(patient_age);
    SAME(patient_height_unit);
    SAME(patient_height);
    SAME(patient_weight_unit);
    SAME(patient_weight);
    SAME(low_pressure_unit);
    SAME(low_pressure);
    SAME(high_pressure_unit);
    SAME(high_pressure);
    SAME_TEXT(patient_id);
    SAME_TEXT(patient_name);
    SAME_TEXT(patient_last_name);
    SAME_TEXT(patient_second_last_name);
    SAME_TEXT(hospital_name);
    SAME_TEXT(department);
    SAME_TEXT(hospitalization_number);
    SAME_TEXT(outpatient_number);
    SAME_TEXT(check_doctor);
    EXPECT_EQ(dateText(expected.check_date), dateText(actual.check_date)) << "check_date";
    SAME_TEXT(audit_doctor);
    EXPECT_EQ(dateText(expected.audit_date), dateText(actual.audit_date)) << "audit_date";
    SAME(analysis_lib_version);
    SAME(acquisition_device_version);
    SAME_TEXT(device_id);
    SAME_TEXT(program_version);
    SAME_TEXT(product_model);
    SAME_TEXT(manufacturer_name);
    SAME(highpass_filter);
    SAME(lowpass_filter);
    SAME(AC_filter);
    SAME(analysis_measurements.p_exist);
    // Compares 17 consecutive 16-bit values from heart_rate on, the number FullRecord sets from
    // heart_rate to sv3. The count relies on their lying next to each other and has to change with
    // the struct.
    EXPECT_EQ(0, std::memcmp(&expected.analysis_measurements.heart_rate, &actual.analysis_measurements.heart_rate,
                             sizeof(int16_t) * 17))
        << "global measurements";
    for (int i = 0; i < kStatementCount; ++i) {
        SAME(analysis_diagnosis[i].code) << " statement " << i;
        SAME_TEXT(analysis_diagnosis[i].text) << " statement " << i;
        SAME(minnesota[i].code) << " minnesota " << i;
        SAME_TEXT(minnesota[i].text) << " minnesota " << i;
    }
    SAME(waveform.lead_number);
    SAME(waveform.acquisition_time);
    SAME(waveform.sample_rate);
    SAME(waveform.beat_length);
    SAME(waveform.rhythm_length);
    EXPECT_EQ(dateText(expected.waveform.begin_time), dateText(actual.waveform.begin_time)) << "begin_time";
    EXPECT_EQ(dateText(expected.waveform.end_time), dateText(actual.waveform.end_time)) << "end_time";
    EXPECT_EQ(0, std::memcmp(&expected.waveform.global_wave_position, &actual.waveform.global_wave_position,
                             sizeof(LeadWavePos)))
        << "global wave position";
    for (int i = 0; i < kMaxLeads; ++i) {
        EXPECT_EQ(0, std::memcmp(&expected.waveform.lead_wave_position[i], &actual.waveform.lead_wave_position[i],
                                 sizeof(LeadWavePos)))
            << "wave position of lead " << i;
        for (int slot = 0; slot < kLeadMeasurementSlots; ++slot)
            EXPECT_EQ(expected.waveform.lead_measurements[i].slot(slot), actual.waveform.lead_measurements[i].slot(slot))
                << "lead " << i << " slot " << slot;
    }
}

void ExpectZrvLeads(const std::vector<int16_t>& written, const std::vector<int16_t>& read, int samples) {
    for (int t = 0; t < samples; ++t) {
        const int16_t* in = &written[t * 12];
        const int16_t* out = &read[t * 12];
        for (int lead : {0, 1, 6, 7, 8, 9, 10, 11}) ASSERT_EQ(in[lead], out[lead]) << t << " " << lead;
        ASSERT_EQ(in[1] - in[0], out[2]);
        // The sum is negated before the division, and halves are cut toward zero: -151 / 2 is -75.
        // The reader has to round the same way to match exactly.
        ASSERT_EQ(-(in[0] + in[1]) / 2, out[3]);
        ASSERT_EQ(in[0] - in[1] / 2, out[4]);
        ASSERT_EQ(in[1] - in[0] / 2, out[5]);
    }
}

}  // namespace formattest

namespace formattest {

SpikeCounts SpikesOfAPacedScpWrite(const std::string& path) {
    RecordWithSamples paced;
    // Rhythm is interleaved, so index 120 is frame 10 of lead 0. Templates are stored lead by
    // lead, so index 36 below is sample 36 of lead 0, not frame 3.
    paced.rhythm[12 * 10] = 32767;
    paced.beats[12 * 3] = 32767;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(CreateStandardSCP(path.c_str(), false, GenerateType::PC, paced.data, &paced.rhythmInfo,
                                  paced.rhythm.data(), &paced.beatInfo, paced.beats.data()));
    return CurrentSpikeCounts();
}

// The flag picks the list: false for the rhythm, true for the templates.
SpikeCounts CurrentSpikeCounts() {
    SpikeCounts counts;
    GetPacemakerInfo(counts.rhythm, false);
    GetPacemakerInfo(counts.beats, true);
    return counts;
}

}  // namespace formattest
