// Patching the patient data and the results of an existing resting_ecg file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstring>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

// Each test gets its own fixture object, so it starts from a freshly written record in its own
// directory and may overwrite or move the file freely. The member named written keeps what went to
// the writer, for comparison after the patch.
class XmlPatch : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("record.xml");
        // A fatal failure here makes gtest skip the test body, so no test patches a file that was
        // never written. The last argument decides the QTc element: with true the file holds
        // qtcb_interval, which the measurements test relies on.
        ASSERT_TRUE(CreateStandardXML(path.c_str(), GenerateType::PC, written.data, &written.rhythmInfo,
                                      written.rhythm.data(), &written.beatInfo, written.beats.data(), true));
    }

    // Besides returning the parsed record, this compares the samples with those written, so each
    // test that calls it also proves that the patch left the waveform alone. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    GenerateData readBack() {
        RecordReadBack<ParseStandardXML> read;
        EXPECT_TRUE(read.parse(path));
        EXPECT_EQ(written.rhythm, read.rhythm) << "samples survive the patch";
        return read.data;
    }

    AnalysisDiagnosis statement(int code, const char* text) {
        AnalysisDiagnosis entry{};
        entry.code = code;
        PutText(entry.text, text);
        return entry;
    }

    TempDir dir;
    RecordWithSamples written;
    std::string path;
};

TEST_F(XmlPatch, PatientInfoRewritesTheExistingPatientElements) {
    // The braces zero the whole struct, so texts that are not set below are empty strings.
    PatientInformation info{};
    std::strcpy(info.patient_id, "NEW-1");
    std::strcpy(info.patient_name, "太郎");
    // The ampersand and the angle brackets are XML markup, so they must be escaped on writing and
    // come back as plain characters on reading.
    std::strcpy(info.patient_last_name, "田中 & <子>");
    std::strcpy(info.patient_second_last_name, "ignored");
    info.patient_age = 40;
    info.patient_age_unit = 2;
    info.patient_height = -1;
    info.patient_height_unit = 3;
    info.patient_weight = 70;
    info.patient_weight_unit = 4;
    info.low_pressure = 80;
    info.low_pressure_unit = 0;
    info.high_pressure = 120;
    info.high_pressure_unit = 1;
    info.patient_birthday = {1984, 12, 1};
    info.patient_sex = 0;
    info.patient_race = 1;
    ASSERT_TRUE(ChangePatientInfo(path.c_str(), &info));

    const GenerateData read = readBack();
    EXPECT_STREQ("NEW-1", read.patient_id);
    EXPECT_STREQ("太郎", read.patient_name);
    EXPECT_STREQ("田中 & <子>", read.patient_last_name);
    EXPECT_EQ(40, read.patient_age);
    EXPECT_EQ(2, read.patient_age_unit);
    EXPECT_EQ(-1, read.patient_height) << "a value of -1 is written too";
    EXPECT_EQ(3, read.patient_height_unit);
    EXPECT_EQ(70, read.patient_weight);
    EXPECT_EQ(4, read.patient_weight_unit);
    EXPECT_EQ(0, read.low_pressure_unit);
    EXPECT_EQ(1984, read.patient_birthday.year);
    EXPECT_EQ(0, read.patient_sex);
    EXPECT_EQ(1, read.patient_race);
    EXPECT_EQ(std::string::npos, ReadXml(path).find("ignored")) << "the second last name is not rewritten";
    // The patch data does not contain this text, so it can only come from the record written in
    // SetUp. Finding it shows that the patch kept old patient text it does not rewrite.
    EXPECT_NE(std::string::npos, ReadXml(path).find("やまだ"));
    EXPECT_STREQ("中央病院", read.hospital_name) << "the rest of the document stays";
}

TEST_F(XmlPatch, PatientInfoAddsNoElementThatIsMissing) {
    // The only patient element is an empty, self-closing patient_id. The patch has to give it a
    // text node, and must not create a patient_name beside it.
    WriteText(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?><resting_ecg><patient_information>"
                    "<patient_id /></patient_information></resting_ecg>");
    PatientInformation info{};
    std::strcpy(info.patient_id, "ID9");
    ASSERT_TRUE(ChangePatientInfo(path.c_str(), &info));
    const std::string xml = ReadXml(path);
    EXPECT_NE(std::string::npos, xml.find("<patient_id>ID9</patient_id>"));
    EXPECT_EQ(std::string::npos, xml.find("patient_name"));
}

TEST_F(XmlPatch, ResultsWithFewerStatementsRemoveTheRest) {
    // The first statement goes into the classify element and the others into conclusion elements,
    // so three statements must leave one classify and two conclusions.
    const AnalysisDiagnosis three[3] = {statement(9120, "境界域"), statement(1200, "洞徐脈"), statement(3000, "x")};
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), three, 3, nullptr, nullptr, false));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(1u, CountOf(xml, "<classify"));
    EXPECT_EQ(2u, CountOf(xml, "<conclusion"));
    // The space after the tag name restricts the count to elements whose name ends there and is
    // followed by an attribute, so a longer name with the same start is not counted.
    EXPECT_EQ(3u, CountOf(xml, "<minnesota ")) << "Minnesota codes stay";
    const GenerateData read = readBack();
    EXPECT_EQ(9120, read.analysis_diagnosis[0].code);
    EXPECT_STREQ("洞徐脈", read.analysis_diagnosis[1].text);
    EXPECT_EQ(3000, read.analysis_diagnosis[2].code);
    // A code of -1 is what the reader gives for a slot without a statement, here the first one
    // after the three.
    EXPECT_EQ(-1, read.analysis_diagnosis[3].code);
    EXPECT_EQ(72, read.analysis_measurements.heart_rate) << "measurements stay without changeMeasurements";
}

TEST_F(XmlPatch, ResultsWithMoreStatementsAppendConclusions) {
    std::vector<AnalysisDiagnosis> seven;
    // Codes run from 5000 to 5006 and texts from s0 to s6, so a statement that lands in the wrong
    // slot shows up by its number.
    for (int i = 0; i < 7; ++i) seven.push_back(statement(5000 + i, ("s" + std::to_string(i)).c_str()));
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), seven.data(), 7, nullptr, nullptr, false));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(6u, CountOf(xml, "<conclusion"));
    // The two new ones go to the end of the group, after the Minnesota codes.
    EXPECT_LT(xml.rfind("<minnesota "), xml.find("<conclusion code=\"5005\""));
    // The Minnesota codes now stand between the old conclusions and the two appended ones. The
    // reader must still deliver all of them in list order: 5004 in slot 4 and 5005 in slot 5.
    const GenerateData read = readBack();
    EXPECT_EQ(5000, read.analysis_diagnosis[0].code);
    EXPECT_EQ(5004, read.analysis_diagnosis[4].code);
    EXPECT_EQ(5005, read.analysis_diagnosis[5].code);
    EXPECT_EQ(5006, read.analysis_diagnosis[6].code);
    EXPECT_STREQ("s6", read.analysis_diagnosis[6].text);
}

TEST_F(XmlPatch, ResultsRewriteMeasurementsAndTheGlobalWavePositionAsGiven) {
    // Starting from a copy of the written values means that only the fields set below differ from
    // the file.
    AnalysisMeasurements m = written.data.analysis_measurements;
    m.p_exist = false;
    m.heart_rate = 55;
    m.sv3 = -1234;
    m.qtc_interval = 444;
    // The values are given by position and all differ, so a swapped field would be noticed. The
    // third one is qrs_onset, which must come back as 3.
    const LeadWavePos position{1, 2, 3, 4, 5};
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), nullptr, 0, &m, &position, true));
    const std::string xml = ReadXml(path);
    EXPECT_NE(std::string::npos, xml.find("<p_exist>false</p_exist>"));
    // The new value 444 finds no qtc_interval element in this file, so the 415 of the original
    // record stays in qtcb_interval.
    EXPECT_NE(std::string::npos, xml.find("<qtcb_interval value=\"415\" unit=\"ms\""))
        << "the QTc goes only into an element named qtc_interval";
    const GenerateData read = readBack();
    EXPECT_FALSE(read.analysis_measurements.p_exist);
    EXPECT_EQ(55, read.analysis_measurements.heart_rate);
    EXPECT_EQ(-1234, read.analysis_measurements.sv3);
    EXPECT_EQ(3, read.waveform.global_wave_position.qrs_onset) << "positions are written unconverted";
    EXPECT_EQ(4100, read.analysis_diagnosis[4].code) << "statements stay with a null list";
}

TEST_F(XmlPatch, FailuresLeaveTheFileAsItWas) {
    // The raw bytes are kept, so that the last comparison also notices changes that a parser would
    // not report.
    const std::string before = ReadText(path);
    PatientInformation info{};
    std::strcpy(info.patient_id, "NEVER");
    EXPECT_FALSE(ChangePatientInfo(dir.file("missing.xml").c_str(), &info));

    const std::string broken = dir.file("broken.xml");
    // Two elements are never closed, so the document cannot be parsed. The patch must give up
    // before it writes, even though patient_id itself is complete.
    WriteText(broken, "<resting_ecg><patient_information><patient_id>old</patient_id>");
    EXPECT_FALSE(ChangePatientInfo(broken.c_str(), &info));
    EXPECT_EQ("<resting_ecg><patient_information><patient_id>old</patient_id>", ReadText(broken));

    // A write that fails part way (the file size limit stands in for a full
    // disk): the patch reports it and the record stays whole.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards. SIGXFSZ has to be ignored first, because its default action ends
    // the process instead of letting the write fail.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // The results are only stored here and checked once the limit is back. An ASSERT at this point
    // could leave the test with the limit still in force for all later tests.
    const bool patched = ChangePatientInfo(path.c_str(), &info);
    // Nothing is given to change, yet the call is expected to fail as well, because it rewrites
    // the file even then.
    const bool changed = ChangeAnalysisResult(path.c_str(), nullptr, 0, nullptr, nullptr, false);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(patched);
    EXPECT_FALSE(changed);
    EXPECT_EQ(before, ReadText(path));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("velquor-patch")) << "no temporary file is left";
}

TEST_F(XmlPatch, RecordWithALongNameCanBePatched) {
    // The name has 244 bytes, within the usual limit of 255 for one file name. A temporary name
    // that appended the 13 characters searched for in the test above would reach 257 and could not
    // be created.
    const std::string longName = dir.file(std::string(240, 'n') + ".xml");
    std::filesystem::copy_file(path, longName);
    PatientInformation info{};
    std::strcpy(info.patient_id, "LONG");
    EXPECT_TRUE(ChangePatientInfo(longName.c_str(), &info));
    EXPECT_NE(std::string::npos, ReadXml(longName).find("<patient_id>LONG</patient_id>"));
}

TEST_F(XmlPatch, RewriteKeepsTheFilesPermissions) {
    ::chmod(path.c_str(), 0640);
    // This call changes no content but still rewrites the file. If the replacement were simply
    // created anew, its mode would come from the umask and not from the 0640 set above.
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), nullptr, 0, nullptr, nullptr, false));
    struct stat status {};
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    // The mask drops the file type bits, which st_mode holds next to the permissions.
    EXPECT_EQ(0640u, status.st_mode & 0777);
}

TEST_F(XmlPatch, PatchingThroughASymbolicLinkKeepsTheLinkAndPatchesItsTarget) {
    ::mkdir(dir.file("elsewhere").c_str(), 0700);
    // The target lies in another directory than the link, so a patch that simply renamed its
    // result over the given path would replace the link and leave the target old.
    const std::string target = dir.file("elsewhere/record.xml");
    ASSERT_EQ(0, std::rename(path.c_str(), target.c_str()));
    ASSERT_EQ(0, ::symlink(target.c_str(), path.c_str()));
    const AnalysisDiagnosis statements[2] = {statement(9120, "境界域"), statement(1100, "sinus rhythm")};
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), statements, 2, nullptr, nullptr, false));
    struct stat status {};
    // lstat describes the link itself, where stat would follow it and report the target.
    ASSERT_EQ(0, ::lstat(path.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link is still a link";
    EXPECT_EQ(1100, readBack().analysis_diagnosis[1].code) << "read through the link";
    RecordReadBack<ParseStandardXML> direct;
    ASSERT_TRUE(direct.parse(target));
    EXPECT_EQ(1100, direct.data.analysis_diagnosis[1].code) << "the target holds the patch";
}

TEST_F(XmlPatch, NestedStatementElementsAreRemovedSafely) {
    // Conclusion 3 lies inside conclusion 2, which lies inside classify, while 4 is a sibling of
    // classify. With a single statement all conclusions must go, and removing 2 already takes 3
    // with it, so the removal must not touch 3 again afterwards.
    WriteText(path, "<resting_ecg><analysis_diagnosis><classify code=\"1\">a<conclusion code=\"2\">b"
                    "<conclusion code=\"3\"/></conclusion></classify><conclusion code=\"4\"/>"
                    "</analysis_diagnosis></resting_ecg>");
    const AnalysisDiagnosis one[1] = {statement(7, "z")};
    ASSERT_TRUE(ChangeAnalysisResult(path.c_str(), one, 1, nullptr, nullptr, false));
    const std::string xml = ReadXml(path);
    EXPECT_EQ(0u, CountOf(xml, "<conclusion"));
    EXPECT_NE(std::string::npos, xml.find("code=\"7\""));
}

}  // namespace
