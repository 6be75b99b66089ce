// Our XML files as an independent reader sees them: well formed, no namespace
// error, and the resting_ecg structure checked by our own schema.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

const std::string kSchema = std::string(FORMATS_TEST_DIR) + "/resting_ecg.xsd";

// A missing program gives a result other than 0, and the tests then skip instead of failing.
bool HaveXmllint() { return RunProgram({"xmllint", "--version"}) == 0; }

// The record is copied before writing, so the caller's data stays as it is. The file name depends
// on withSpikes, which lets one test write both kinds into the same directory.
std::string WriteRecord(const TempDir& dir, const GenerateData& data, bool withSpikes, bool qtcBazett) {
    RecordWithSamples record;
    record.data = data;
    if (withSpikes) {
        // 32767 is the sample value that marks a pacemaker spike. One goes into the rhythm and one
        // into the beats.
        record.rhythm[12 * 321] = 32767;
        record.beats[12] = 32767;
    }
    const std::string path = dir.file(withSpikes ? "spikes.xml" : "plain.xml");
    EXPECT_TRUE(CreateStandardXML(path.c_str(), GenerateType::PC, record.data, &record.rhythmInfo,
                                  record.rhythm.data(), &record.beatInfo, record.beats.data(), qtcBazett));
    return path;
}

void ExpectValid(const std::string& path) {
    std::string output;
    EXPECT_EQ(0, RunProgram({"xmllint", "--noout", "--nonet", path}, &output)) << output;
    // A namespace error does not make a document ill-formed, so the exit code alone is not enough
    // and the messages are searched too.
    EXPECT_EQ(std::string::npos, output.find("namespace")) << output;
    EXPECT_EQ(0, RunProgram({"xmllint", "--noout", "--nonet", "--schema", kSchema, path}, &output)) << output;
}

TEST(RestingEcgXmlValidity, WrittenFilesAreWellFormedAndMatchTheSchema) {
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    TempDir dir;
    GenerateData odd = FullRecord();
    odd.patient_sex = 9;       // written as the table's first entry
    odd.patient_height = -1;   // an element without attributes
    odd.low_pressure = -1;
    // The name holds the five characters XML reserves, a control character that XML 1.0 forbids
    // even when escaped, and the first byte of a two-byte UTF-8 sequence without its second.
    std::strcpy(odd.patient_name, "<\"&'>\x02\xc3");
    odd.analysis_diagnosis[0].code = -1;
    ExpectValid(WriteRecord(dir, FullRecord(), true, true));
    ExpectValid(WriteRecord(dir, odd, false, false));
}

TEST(RestingEcgXmlValidity, PatchedFilesStayValid) {
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    TempDir dir;
    const std::string path = WriteRecord(dir, FullRecord(), true, true);
    PatientInformation info{};
    // The control character may not appear in XML 1.0 at all, while the angle brackets only need
    // escaping.
    std::strcpy(info.patient_name, "\x01<名>");
    info.patient_height = -1;
    ASSERT_TRUE(ChangePatientInfo(path.c_str(), &info));
    AnalysisDiagnosis list[7] = {};
    for (int i = 0; i < 7; ++i) {
        list[i].code = 100 + i;
        std::strcpy(list[i].text, "& \x7f");
    }
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), list, 7, nullptr, nullptr, false));
    std::string output;
    EXPECT_EQ(0, RunProgram({"xmllint", "--noout", "--nonet", path}, &output)) << output;
}

TEST(RestingEcgXmlValidity, SchemaRejectsADocumentOutOfOrder) {
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    TempDir dir;
    const std::string path = dir.file("wrong.xml");
    // This is well formed and fails only by the order of its two parts. It shows that the schema
    // check can fail, which gives its passes in the other tests their meaning.
    WriteText(path, "<?xml version=\"1.0\"?><resting_ecg><patient_information/><file_information/></resting_ecg>");
    EXPECT_NE(0, RunProgram({"xmllint", "--noout", "--nonet", "--schema", kSchema, path}));
}

}  // namespace
