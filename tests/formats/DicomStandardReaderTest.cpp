// Our DICOM files as independent readers see them: dcmdump parses them without
// a warning, dciodvfy finds no error against the 12-lead ECG IOD, and the
// samples dcmdump prints are the record's own, for synthetic and real records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/LudbRecord.h"
#include "tests/formats/FormatTestSupport.h"
#include "tests/formats/ScpHl7BiosigSupport.h"

using namespace formattest;

namespace {

// dcmdump's warnings and errors ("W: ..." and "E: ..." lines).
std::string DcmdumpComplaints(const std::string& path, std::string* dump = nullptr) {
    // RunProgram puts standard output and standard error into one text, so complaints are found
    // whichever stream they come on. The +L option prints long values in full, which DumpedRhythm
    // needs to get every sample from the same dump.
    std::string output;
    const int status = RunProgram({"dcmdump", "+L", path}, &output);
    if (dump != nullptr) *dump = output;
    std::stringstream lines(output);
    std::string line, complaints;
    while (std::getline(lines, line))
        if (line.rfind("W: ", 0) == 0 || line.rfind("E: ", 0) == 0) complaints += line + "\n";
    // A program that could not start gives -1 here, so an empty result means that dcmdump ran,
    // ended with 0 and complained of nothing.
    if (status != 0) complaints += "dcmdump exit status " + std::to_string(status) + "\n";
    return complaints;
}

// dciodvfy's errors for the IOD of the file; its warnings go to `warnings`.
std::string DciodvfyErrors(const std::string& path, std::string* warnings = nullptr) {
    std::string output;
    RunProgram({"dciodvfy", path}, &output);
    std::stringstream lines(output);
    std::string line, errors;
    while (std::getline(lines, line)) {
        // Only the start of a line decides: a line that merely mentions an error further on is not
        // counted.
        if (line.rfind("Error", 0) == 0) errors += line + "\n";
        if (warnings != nullptr && line.rfind("Warning", 0) == 0) *warnings += line + "\n";
    }
    return errors;
}

// Takes the first (5400,1010) element of the dump and reads its hexadecimal words, which are
// separated by backslashes and end at the next space. Words are unsigned in the dump and wrap to
// signed samples: ffff is read as 65535 and becomes -1. Without such an element the result is
// empty, which fails a comparison with real samples.
std::vector<int16_t> DumpedRhythm(const std::string& dump) {
    const std::string key = "(5400,1010) OW ";
    const size_t at = dump.find(key);
    if (at == std::string::npos) return {};
    // If no space follows, end is npos and the count below becomes huge; substr then stops at the
    // end of the dump.
    const size_t end = dump.find(' ', at + key.size());
    std::vector<int16_t> values;
    std::stringstream text(dump.substr(at + key.size(), end - at - key.size()));
    std::string word;
    while (std::getline(text, word, '\\')) values.push_back(static_cast<int16_t>(std::stoul(word, nullptr, 16)));
    return values;
}

bool ToolsPresent() { return ToolAvailable("dcmdump") && ToolAvailable("dciodvfy"); }

// One edit to a copy of the full record; the name labels a failed check.
struct Variant {
    const char* name;
    std::function<void(GenerateData&)> change;
};

}  // namespace

TEST(DicomStandardReaders, AcceptRecordsOfEveryKind) {
    if (!ToolsPresent()) GTEST_SKIP() << "dcmtk or dicom3tools not installed";
    // Several entries strain a DICOM value form. An age of 1200, for instance, has four digits,
    // while an age string holds three digits and a unit letter.
    const Variant variants[] = {
        {"full record", [](GenerateData&) {}},
        {"sex not stated, age in hours", [](GenerateData& d) { d.patient_sex = 3; d.patient_age_unit = 5; }},
        {"filters off", [](GenerateData& d) { d.highpass_filter = 19; d.lowpass_filter = 12; d.AC_filter = 2; }},
        {"nothing typed", [](GenerateData& d) {
             // The waveform description is kept because the samples passed to the writer still
             // have to match it; the two dates are kept as well.
             GenerateData empty = EmptyRecord();
             empty.waveform = d.waveform;
             empty.check_date = d.check_date;
             empty.audit_date = d.audit_date;
             d = empty;
         }},
        {"long station name", [](GenerateData& d) {
             // This text has 24 characters, while a DICOM station name may have 16.
             std::snprintf(d.outpatient_number, sizeof d.outpatient_number, "外来-0123456789-ABCDEFGHIJ");
         }},
        {"device version with letters", [](GenerateData& d) { d.acquisition_device_version = 0xBEEF; }},
        {"age of more than three digits", [](GenerateData& d) { d.patient_age = 1200; d.patient_age_unit = 4; }},
    };
    TempDir dir;
    const RecordWithSamples full;
    for (const Variant& variant : variants) {
        // Seven variants with both settings of the flag make 14 files, each checked before the
        // next one is written under the same name.
        for (bool gb18030 : {false, true}) {
            // A fresh copy for each pass keeps one variant's change out of the next.
            GenerateData data = full.data;
            variant.change(data);
            const std::string path = dir.file("record.dcm");
            ASSERT_TRUE(CreateStandardDCM(path.c_str(), gb18030, GenerateType::PC, DCMFileFormat::ECG_12LEAD, data,
                                          &full.rhythmInfo, full.rhythm.data(), &full.beatInfo, full.beats.data()));
            std::string warnings;
            EXPECT_EQ("", DcmdumpComplaints(path)) << variant.name;
            EXPECT_EQ("", DciodvfyErrors(path, &warnings)) << variant.name;
        }
    }
}

TEST(DicomStandardReaders, ReadTheSamplesOfARealRecordIntact) {
    if (!ToolsPresent()) GTEST_SKIP() << "dcmtk or dicom3tools not installed";
    const std::vector<int> records = ludb::listRecords();
    if (records.empty()) GTEST_SKIP() << ludb::kMissingMessage;
    const std::optional<ludb::Record> record = ludb::loadRecord(records.front());
    ASSERT_TRUE(record.has_value());

    GenerateData data = FullRecord();
    // FullRecord describes 5000 frames at 500/s, so length and rate have to be replaced by those
    // of the loaded record before writing.
    data.waveform.rhythm_length = record->samples();
    data.waveform.sample_rate = static_cast<int16_t>(record->sampleRate);
    const std::vector<int16_t> rhythm = record->interleaved();
    const std::vector<int16_t> beats = SyntheticBeats(600);
    // The size counts single values over all leads, not frames: 5000 frames of 12 leads would be
    // 60000. The templates below have 600 * 12 = 7200 values, in one block per lead.
    const DataStoreInfo rhythmInfo{0, static_cast<int32_t>(rhythm.size()), 0};
    const DataStoreInfo beatInfo{0, 600 * 12, 1};
    TempDir dir;
    const std::string path = dir.file("ludb.dcm");
    ASSERT_TRUE(CreateStandardDCM(path.c_str(), false, GenerateType::PC, DCMFileFormat::ECG_12LEAD, data, &rhythmInfo,
                                  rhythm.data(), &beatInfo, beats.data()));
    std::string dump;
    EXPECT_EQ("", DcmdumpComplaints(path, &dump));
    EXPECT_EQ("", DciodvfyErrors(path));
    // The rate is compared with a fixed 500, so the first record listed must have been sampled at
    // that rate.
    EXPECT_NE(std::string::npos, dump.find("(003a,001a) DS [500]"));
    EXPECT_NE(std::string::npos, dump.find("(003a,0005) US 12"));
    EXPECT_EQ(rhythm, DumpedRhythm(dump));

    // And our own reader gives the same samples back.
    GenerateData read = EmptyRecord();
    // Sized from the samples written and read in the same interleaved layout, so the two vectors
    // can be compared directly.
    std::vector<int16_t> back(rhythm.size());
    DataStoreInfo backInfo{0, static_cast<int32_t>(back.size()), 0};
    ASSERT_TRUE(ParseStandardDCM(path.c_str(), read, &backInfo, back.data(), nullptr, nullptr));
    EXPECT_EQ(rhythm, back);
}
