// SCP-ECG and DICOM files from independent writers (biosig, pydicom, dcmtk and
// a fixture writer made from the SCP-ECG standard, all in tests/formats/fixtures)
// read by our readers: each file is either read with the lead count, rate and
// every sample of the independent reader (biosig's save2gdf, pydicom), within
// one unit of the file's own resolution, or refused with the caller's record
// and buffers left exactly as they were. No file is read as a success with a
// wrong value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"
#include "tests/formats/ScpHl7BiosigSupport.h"

using namespace formattest;

namespace {

enum class Format { Scp, Dicom };

struct FixtureCase {
    const char* file;
    Format format;
    bool decoded;         // read (true) or refused (false)
    double resolutionUv;  // one stored unit of the file, in microvolts
};

const FixtureCase kFixtures[] = {
    {"scp_first_differences_2500nV_1667us.scp", Format::Scp, true, 2.5},
    {"scp_no_differences_3750nV_1250us.scp", Format::Scp, true, 3.75},
    {"scp_second_differences_183nV_2000us.scp", Format::Scp, true, 0.183},
    {"scp_twelve_leads.scp", Format::Scp, false, 5},
    {"scp_bimodal_compression.scp", Format::Scp, false, 5},
    {"scp_own_huffman_table.scp", Format::Scp, false, 5},
    {"scp_limb_leads.scp", Format::Scp, false, 5},
    {"scp_reference_beat_subtracted.scp", Format::Scp, false, 5},
    {"scp_without_huffman_section.scp", Format::Scp, false, 5},
    {"biosig_scp_ecg.scp", Format::Scp, false, 1},
    {"biosig_scp2.scp", Format::Scp, false, 1},
    {"biosig_scp3.scp", Format::Scp, false, 1},
    {"dicom_sensitivity_2.5uV_correction_0.98.dcm", Format::Dicom, true, 2.45},
    {"dicom_sensitivity_1.25uV_baseline_5uV.dcm", Format::Dicom, true, 1.25},
    {"dicom_sensitivity_0.0025mV.dcm", Format::Dicom, true, 2.55},
    {"dicom_fifteen_channels.dcm", Format::Dicom, false, 1.25},
    {"dicom_implicit_vr.dcm", Format::Dicom, false, 2.45},
};

std::string FixturePath(const char* file) { return std::string(FORMATS_TEST_DIR) + "/fixtures/" + file; }

// The samples an independent reader finds, per channel, in microvolts.
struct IndependentRead {
    double rate = 0;
    std::vector<std::string> labels;
    std::vector<std::vector<double>> channels;
};

bool ReadWithPydicom(const std::string& path, IndependentRead& read, std::string& problem) {
    std::string output;
    if (RunFixtureScript("read_dicom_waveform.py", {path}, &output) != 0) {
        problem = output;
        return false;
    }
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line);
        std::string first;
        words >> first;
        if (first == "rate") {
            words >> read.rate;
            continue;
        }
        read.labels.push_back(first);
        read.channels.emplace_back();
        double value = 0;
        while (words >> value) read.channels.back().push_back(value);
    }
    return true;
}

bool ReadIndependently(const FixtureCase& fixture, IndependentRead& read, std::string& problem) {
    if (fixture.format == Format::Dicom) return ReadWithPydicom(FixturePath(fixture.file), read, problem);
    const std::optional<BiosigSignal> signal = ReadWithBiosig(FixturePath(fixture.file), &problem);
    if (!signal) return false;
    read.rate = signal->sampleRate;
    read.labels = signal->labels;
    read.channels = signal->channels;
    return true;
}

// What the caller hands a reader: an empty record and one block per lead, every
// sample a mark that no file gives.
struct CallerRecord {
    static constexpr int kBlock = 2000;
    static constexpr int16_t kUntouched = -32768;
    GenerateData data = EmptyRecord();
    std::vector<int16_t> rhythm = std::vector<int16_t>(kBlock * kMaxLeads, kUntouched);
    std::vector<int16_t> beats = std::vector<int16_t>(100 * kMaxLeads, kUntouched);
    DataStoreInfo rhythmInfo{0, kBlock * kMaxLeads, 1};
    DataStoreInfo beatInfo{0, 100 * kMaxLeads, 1};

    bool read(const FixtureCase& fixture) {
        const auto parse = fixture.format == Format::Scp ? ParseStandardSCP : ParseStandardDCM;
        return parse(FixturePath(fixture.file).c_str(), data, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    }
    int16_t sample(int lead, size_t j) const { return rhythm[lead * kBlock + j]; }
};

// Where each channel of the independent reader lies in our 12-lead buffer.
std::vector<int> BufferLeads(const FixtureCase& fixture, const IndependentRead& read) {
    if (fixture.format == Format::Dicom) {
        std::vector<int> leads(read.channels.size());
        for (size_t c = 0; c < leads.size(); ++c) leads[c] = static_cast<int>(c);
        return leads;
    }
    const char* names[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    std::vector<int> leads;
    for (const std::string& label : read.labels)
        leads.push_back(static_cast<int>(std::find(std::begin(names), std::end(names), label) - std::begin(names)));
    return leads;
}

void ExpectSameAsIndependentReader(const FixtureCase& fixture, const CallerRecord& ours) {
    IndependentRead theirs;
    std::string problem;
    ASSERT_TRUE(ReadIndependently(fixture, theirs, problem)) << problem;
    ASSERT_FALSE(theirs.channels.empty());
    EXPECT_NEAR(theirs.rate, ours.data.waveform.sample_rate, 0.5);
    const size_t samples = theirs.channels[0].size();
    ASSERT_GT(samples, 0u);
    ASSERT_LE(samples, static_cast<size_t>(CallerRecord::kBlock));
    if (fixture.format == Format::Dicom) {
        EXPECT_EQ(static_cast<int>(theirs.channels.size()), ours.data.waveform.lead_number);
        EXPECT_EQ(static_cast<int>(samples), ours.data.waveform.rhythm_length);
    } else {
        // The eight recorded leads, by name; III, aVR, aVL and aVF derived from I and II.
        EXPECT_EQ((std::vector<std::string>{"I", "II", "V1", "V2", "V3", "V4", "V5", "V6"}), theirs.labels);
        EXPECT_EQ(static_cast<int>(samples), ours.data.waveform.rhythm_length);
    }
    // Our samples are whole microvolts: within one stored unit, or half a microvolt where the file is finer.
    const double tolerance = std::max(fixture.resolutionUv, 0.5) + 1e-3;
    const std::vector<int> leads = BufferLeads(fixture, theirs);
    for (size_t c = 0; c < theirs.channels.size(); ++c) {
        ASSERT_LT(leads[c], kMaxLeads) << theirs.labels[c];
        ASSERT_EQ(samples, theirs.channels[c].size()) << theirs.labels[c];
        int mismatches = 0;
        double worst = 0;
        for (size_t j = 0; j < samples; ++j) {
            const double difference = std::fabs(ours.sample(leads[c], j) - theirs.channels[c][j]);
            worst = std::max(worst, difference);
            mismatches += difference > tolerance;
        }
        EXPECT_EQ(0, mismatches) << theirs.labels[c] << ": worst difference " << worst << " uV";
        EXPECT_EQ(CallerRecord::kUntouched, ours.sample(leads[c], samples)) << "nothing past the file's samples";
    }
    if (fixture.format == Format::Scp) {
        for (size_t j = 0; j < samples; ++j) {
            const int one = ours.sample(0, j);
            const int two = ours.sample(1, j);
            ASSERT_EQ(two - one, ours.sample(2, j)) << j;
            ASSERT_EQ(-(one + two) / 2, ours.sample(3, j)) << j;
            ASSERT_EQ(one - two / 2, ours.sample(4, j)) << j;
            ASSERT_EQ(two - one / 2, ours.sample(5, j)) << j;
        }
    }
}

}  // namespace

TEST(StandardFixtures, EachFileIsReadAsTheIndependentReaderReadsItOrRefusedUntouched) {
    if (!ToolAvailable("save2gdf")) GTEST_SKIP() << "biosig-tools not installed";
    if (!PythonModulesAvailable({"pydicom", "numpy"})) GTEST_SKIP() << "python3-pydicom or python3-numpy not installed";
    for (const FixtureCase& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        CallerRecord ours;
        const GenerateData before = ours.data;
        const std::vector<int16_t> rhythmBefore = ours.rhythm;
        const std::vector<int16_t> beatsBefore = ours.beats;
        const bool read = ours.read(fixture);
        EXPECT_EQ(fixture.decoded, read);
        if (read) {
            ExpectSameAsIndependentReader(fixture, ours);
        } else {
            EXPECT_EQ(0, std::memcmp(&before, &ours.data, sizeof before));
            EXPECT_EQ(rhythmBefore, ours.rhythm);
            EXPECT_EQ(beatsBefore, ours.beats);
            EXPECT_EQ(CallerRecord::kBlock * kMaxLeads, ours.rhythmInfo.capacity);
        }
    }
}

TEST(StandardFixtures, ScpTextsInTheDeclaredCharacterSetBecomeUtf8) {
    // The first-differences file names its patient "Müller" in ISO 8859-1.
    CallerRecord ours;
    ASSERT_TRUE(ours.read(kFixtures[0]));
    EXPECT_STREQ("M\xC3\xBCller", ours.data.patient_last_name);
    EXPECT_STREQ("FX-0001", ours.data.patient_id);
}

TEST(StandardFixtures, ScpSectionsAreFoundThroughTheirPointers) {
    // Sections laid out 7, 6, 3, 1 after section 0, and the standard section 7
    // with its list of QRS complexes: ventricular rate 72, QTc 412.
    CallerRecord ours;
    ASSERT_TRUE(ours.read(kFixtures[1]));
    EXPECT_STREQ("Mustermann", ours.data.patient_last_name);
    EXPECT_EQ(800, ours.data.waveform.sample_rate);
    EXPECT_EQ(800, ours.data.waveform.rhythm_length);
    EXPECT_EQ(72, ours.data.analysis_measurements.heart_rate);
    EXPECT_EQ(412, ours.data.analysis_measurements.qtc_interval);
    EXPECT_EQ(833, ours.data.analysis_measurements.rr_interval);
    EXPECT_EQ(100, ours.data.analysis_measurements.p_width);
    EXPECT_EQ(200, ours.data.waveform.global_wave_position.qrs_onset) << "250 ms at 1250 us per sample";
}
