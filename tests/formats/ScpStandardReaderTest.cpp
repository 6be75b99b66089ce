// Our SCP-ECG files as an independent reader (biosig's save2gdf) sees them:
// eight leads with their names, the rate, and the stored sample values, for a
// synthetic record and a real one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/LudbRecord.h"
#include "tests/formats/FormatTestSupport.h"
#include "tests/formats/ScpHl7BiosigSupport.h"

using namespace formattest;

namespace {

// The full record with its texts in ASCII. The writer declares UTF-8 text with
// the language byte 220, which SCP-ECG 1.3 reads as "ASCII only"; biosig
// then stops at the first non-ASCII text and exports no samples, so the
// samples are checked on a record whose texts it can take.
GenerateData AsciiTextRecord() {
    GenerateData data = FullRecord();
    PutText(data.patient_name, "Hanako");
    PutText(data.patient_last_name, "Yamada");
    PutText(data.patient_second_last_name, "Yamada");
    PutText(data.hospital_name, "Central Hospital");
    PutText(data.department, "Cardiology");
    PutText(data.check_doctor, "Sato");
    PutText(data.audit_doctor, "Suzuki");
    for (AnalysisDiagnosis& statement : data.analysis_diagnosis)
        if (statement.code != -1) std::snprintf(statement.text, sizeof statement.text, "statement %d", statement.code);
    return data;
}

// Writes the record and checks what save2gdf reads against the stored values
// (rounded toward zero to 5 uV) of the eight recorded leads.
void ExpectBiosigReadsScp(const GenerateData& data, const std::vector<int16_t>& rhythm, const std::string& path) {
    const std::vector<int16_t> beats = SyntheticBeats(data.waveform.beat_length);
    const DataStoreInfo rhythmInfo{0, static_cast<int32_t>(rhythm.size()), 0};
    const DataStoreInfo beatInfo{0, static_cast<int32_t>(beats.size()), 1};
    ASSERT_TRUE(CreateStandardSCP(path.c_str(), false, GenerateType::PC, data, &rhythmInfo, rhythm.data(), &beatInfo,
                                  beats.data()));
    std::string problem;
    const std::optional<BiosigSignal> signal = ReadWithBiosig(path, &problem);
    ASSERT_TRUE(signal.has_value()) << problem;
    EXPECT_EQ("SCP", signal->type);
    EXPECT_EQ(data.waveform.sample_rate, signal->sampleRate);
    const std::vector<std::string> labels = {"I", "II", "V1", "V2", "V3", "V4", "V5", "V6"};
    ASSERT_EQ(labels, signal->labels);
    const int leads[] = {0, 1, 6, 7, 8, 9, 10, 11};
    const size_t samples = rhythm.size() / 12;
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(samples, signal->channels[k].size()) << labels[k];
        int mismatches = 0;
        for (size_t j = 0; j < samples; ++j)
            mismatches += signal->channels[k][j] != rhythm[j * 12 + leads[k]] / 5 * 5;
        EXPECT_EQ(0, mismatches) << labels[k];
    }
}

}  // namespace

TEST(ScpStandardReader, BiosigReadsLeadsRateAndSamples) {
    if (!ToolAvailable("save2gdf")) GTEST_SKIP() << "biosig-tools not installed";
    TempDir dir;
    ExpectBiosigReadsScp(AsciiTextRecord(), SyntheticRhythm(500, 10), dir.file("record.scp"));
}

TEST(ScpStandardReader, BiosigReadsARealRecordWithItsSamplesIntact) {
    if (!ToolAvailable("save2gdf")) GTEST_SKIP() << "biosig-tools not installed";
    const std::vector<int> records = ludb::listRecords();
    if (records.empty()) GTEST_SKIP() << ludb::kMissingMessage;
    const std::optional<ludb::Record> record = ludb::loadRecord(records.back());
    ASSERT_TRUE(record.has_value());
    GenerateData data = AsciiTextRecord();
    data.waveform.rhythm_length = record->samples();
    data.waveform.sample_rate = static_cast<int16_t>(record->sampleRate);
    TempDir dir;
    ExpectBiosigReadsScp(data, record->interleaved(), dir.file("ludb.scp"));
}
