// The analysis of a finished recording: which seconds and leads are
// analysed, how the results reach the record, and the result blocks written
// back into the record file.
#include "app/window/RecordAnalysis.h"

#include "app/analysisrun/AnalysisRun.h"
#include "app/settings/AnalysisSettings.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/window/RecordFileFixtures.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Drives AnalyseRecordFile over synthetic record files and compares its return value, the CECGInfo
// record, the heart rate output and the file read back afterwards. A typical case writes a file
// with WriteRecord, describes it through Input, runs the analysis and then checks that memory and
// file agree, or that a refused run left the file byte for byte the same. The fixed-length setting
// outlives a single case, so the fixture puts it back before each one.
TEST(AnalysisAge, LeadingNumberOfTheAgeTextOrForty) {
  // Accepted ages run from 1 to 100; 0, 101, 120 and -5 fall back to 40 just as text without a
  // number does. A leading blank or plus sign and trailing letters do no harm: "+7y" gives 7.
  const std::pair<const char*, uint32_t> cases[] = {{"", 40},     {"    ", 40}, {"0", 40},   {"120", 40},
                                                    {"65", 65},   {" 65", 65},  {"+7y", 7},  {"-5", 40},
                                                    {"100", 100}, {"101", 40},  {"abc", 40}, {"1", 1}};
  for (const auto& [text, age] : cases) EXPECT_EQ(AnalysisAge(QString::fromUtf8(text)), age) << text;
}

class RecordAnalysis : public ::testing::Test {
 protected:
  // One case switches the fixed length on and leaves it on, so every case has to start from 0.
  void SetUp() override { SetAnlyFixedLengthSetting(0); }
  // The time limit keeps its default here; a case that needs another one sets it on the returned
  // input.
  AnalysisInput Input(const std::filesystem::path& file, int seconds, const LeadSetInfo& leadSet) {
    AnalysisInput input;
    input.file = file;
    input.secondsRecorded = seconds;
    input.leadSet = leadSet;
    return input;
  }
  CECGInfo record;
  int32_t heartRate = 0;
};

TEST_F(RecordAnalysis, NineSecondsOrNoShownLeadIsNotAnalysed) {
  const auto file = WriteRecord("nine.tavrin", 0x70, 9, SyntheticFrames(9), AllLeadsShown());
  const std::string before = FileText(file);
  // Preset to 1, so the check for 0 below proves that a refused analysis clears the flag.
  record.m_analysed = 1;
  EXPECT_FALSE(AnalyseRecordFile(Input(file, 9, AllLeadsShown()), record, heartRate));
  EXPECT_EQ(record.m_analysed, 0);
  LeadSetInfo none = AllLeadsShown();
  for (uint8_t& shown : none.shown) shown = 0;
  EXPECT_FALSE(AnalyseRecordFile(Input(file, 10, none), record, heartRate));
  // The text was taken before the first call, so this one comparison covers both refusals.
  EXPECT_EQ(FileText(file), before);
}

TEST_F(RecordAnalysis, TwelveLeadsGiveMeasurementsStatementsOffsetsAndBlocks) {
  const auto file = WriteRecord("twelve.tavrin", 0x70, 10, SyntheticFrames(10, {60.0}), AllLeadsShown());
  ASSERT_TRUE(AnalyseRecordFile(Input(file, 10, AllLeadsShown()), record, heartRate));
  EXPECT_EQ(record.m_analysed, 1);
  EXPECT_NEAR(record.m_hr, 60, 2);
  EXPECT_EQ(heartRate, record.m_hr);
  EXPECT_EQ(record.m_rv5sv1Valid, 1);
  EXPECT_EQ(record.m_pPresent, 1);
  EXPECT_GT(record.m_qrs, 60);
  EXPECT_FALSE(record.m_minnesotaCodes.isEmpty());

  // RV5+SV1 from the amplitudes that also went into the measure blocks.
  const auto& v5 = record.m_measures[10].word;
  // Leads are indexed I, II, III, aVR, aVL, aVF, V1 to V6, which puts V1 at 6 and V5 at 10.
  const auto& v1 = record.m_measures[6].word;
  // The larger of two upward amplitudes in V5 and the lower of two downward ones in V1 count.
  // Downward values are negative, so subtracting adds the sizes: 1500 and -1000 give 2.5 after the
  // division by 1000.
  const int r = std::max(v5[kMeasureQAmplitude + 1], v5[kMeasureQAmplitude + 3]);
  const int s = std::min(v1[kMeasureQAmplitude + 2], v1[kMeasureQAmplitude + 4]);
  EXPECT_FLOAT_EQ(record.m_rv5sv1, static_cast<float>((r - s) / 1000.0));

  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  EXPECT_EQ(contents.recordMarks.position, record.m_marks.position);
  for (int c = 0; c < kLeadCount; ++c) {
    EXPECT_EQ(contents.leadMarks[c].position, record.m_leadMarks[c].position) << c;
    EXPECT_EQ(contents.measures[c].word, record.m_measures[c].word) << c;
    EXPECT_EQ(contents.measures[c].word[24], 29999);
    EXPECT_EQ(contents.measures[c].word[25], 29999);
    // The file holds at most 1000 samples of a template, so one of 1200 samples is compared by its
    // first 1000.
    const size_t count = std::min<size_t>(record.m_templates[c].size(), 1000);
    // Must stop the case on a mismatch: std::equal runs over the file's range and would read past
    // the record's template if the file's were longer.
    ASSERT_EQ(contents.templates[c].size(), count);
    EXPECT_TRUE(std::equal(contents.templates[c].begin(), contents.templates[c].end(), record.m_templates[c].begin()));
  }
}

TEST_F(RecordAnalysis, TheRowsTextsAreTheStatementTablesTextsOfItsCodesInOrder) {
  ASSERT_TRUE(tavrin::database::RegisterDataSource());  // the statement table
  SetAutoDiagnosisSetting(1);
  SetEnableClassifySetting(1);
  const auto file = WriteRecord("texts.tavrin", 0x70, 10, SyntheticFrames(10, {60.0}), AllLeadsShown());
  ASSERT_TRUE(AnalyseRecordFile(Input(file, 10, AllLeadsShown()), record, heartRate));
  // The codes, each followed by one blank: the classification's first.
  const QStringList codes = record.m_statementCodes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // The first code belongs to the classification, so a second is needed for the statements to be
  // tested at all.
  ASSERT_GE(codes.size(), 2) << record.m_statementCodes.toStdString();
  // Splitting skipped empty parts; rebuilding the text exposes a doubled blank or a missing one at
  // the end.
  EXPECT_EQ(record.m_statementCodes, codes.join(QLatin1Char(' ')) + QLatin1Char(' '));
  auto text = [](const QString& code) {
    return QueryValue(QStringLiteral("SELECT name FROM ecg_result_japanese WHERE code = ?"), {code.toInt()}).toString();
  };
  // Without this, a failed lookup and an empty classification would compare as equal.
  EXPECT_FALSE(text(codes[0]).isEmpty());
  EXPECT_EQ(record.m_classification.toStdString(), text(codes[0]).toStdString());
  QString statements;
  // Starts at 1 because code 0 is the classification. Each text, the last included, is followed by
  // a blank.
  for (qsizetype i = 1; i < codes.size(); ++i) statements += text(codes[i]) + QLatin1Char(' ');
  EXPECT_EQ(record.m_statements.toStdString(), statements.toStdString());
  EXPECT_TRUE(codes.contains(QStringLiteral("1100"))) << "a regular rhythm at 60 per minute is sinus rhythm";
}

TEST_F(RecordAnalysis, ThreeShownLeadsFillTheSlotsInTurnAndHiddenLeadsStayEmpty) {
  LeadSetInfo three = AllLeadsShown();
  for (uint8_t& shown : three.shown) shown = 0;
  three.shown[0] = three.shown[1] = three.shown[6] = 1;  // I, II, V1
  const auto file = WriteRecord("three.tavrin", 0x70, 10, SyntheticFrames(10), three);
  ASSERT_TRUE(AnalyseRecordFile(Input(file, 10, three), record, heartRate));
  EXPECT_EQ(record.m_rv5sv1Valid, 0) << "statements need all twelve leads";
  EXPECT_TRUE(record.m_minnesotaCodes.isEmpty());
  std::array<QString, kLeadCount> names;
  record.SplitQrsNames(names);
  const size_t beat = record.m_templates[0].size();
  // With a length of 0 the check of the hidden templates below would accept empty vectors.
  ASSERT_GT(beat, 0U);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  for (int c = 0; c < kLeadCount; ++c) {
    const bool shown = three.shown[c] != 0;
    // Holds in both directions: a hidden lead is named by a single blank, and a shown lead never
    // is.
    EXPECT_EQ(names[c] == QStringLiteral(" "), !shown) << c;
    if (shown) continue;
    // A hidden lead's template is not empty but filled with zeros to the length of lead I's.
    EXPECT_EQ(record.m_templates[c], std::vector<int16_t>(beat, 0)) << c;
    EXPECT_EQ(record.m_leadMarks[c].position, (std::array<int32_t, 5>{})) << c;
    EXPECT_EQ(contents.measures[c].word, (std::array<int16_t, kLeadMeasureWordCount>{})) << c;
    EXPECT_EQ(record.m_leadSpan[c], 0);
  }
  // V1 is the third lead shown, yet its span stands at its own index 6; index 2 was checked to be
  // 0 above.
  EXPECT_GT(record.m_leadSpan[6], 0);
}

TEST_F(RecordAnalysis, FixedLengthAnalysesTheLastTenSeconds) {
  SetAnlyFixedLengthSetting(1);
  // 20 s at 50 bpm, then 10 s at 100 bpm.
  const auto file = WriteRecord("thirty.tavrin", 0x70, 30, SyntheticFrames(30, {50.0, 50.0, 100.0}), AllLeadsShown());
  ASSERT_TRUE(AnalyseRecordFile(Input(file, 30, AllLeadsShown()), record, heartRate));
  // All 30 seconds together would average about 67 per minute, so a rate near 100 can come only
  // from the last part.
  EXPECT_NEAR(record.m_hr, 100, 3);
}

TEST_F(RecordAnalysis, FileWithoutResultBlocksIsLeftAsItIs) {
  const auto file = WriteRecord("old.tavrin", 0x40, 10, SyntheticFrames(10), AllLeadsShown());
  const std::string before = FileText(file);
  // The analysis still succeeds for this version; its results reach the record alone.
  EXPECT_TRUE(AnalyseRecordFile(Input(file, 10, AllLeadsShown()), record, heartRate));
  EXPECT_EQ(record.m_analysed, 1);
  EXPECT_EQ(FileText(file), before);
}

TEST_F(RecordAnalysis, TimeLimitOnlyStopsTheWaiting) {
  const auto file = WriteRecord("limit.tavrin", 0x70, 10, SyntheticFrames(10), AllLeadsShown());
  const std::string before = FileText(file);
  AnalysisInput input = Input(file, 10, AllLeadsShown());
  input.timeLimit = std::chrono::milliseconds(0);
  // The analysis is held until the caller has given up on it, however fast it would be.
  std::promise<void> release;
  // Sharing the future makes the lambda copyable, and holding it by value keeps the wait valid
  // inside the hook.
  SetAnalysisStartHook([held = release.get_future().share()] { held.wait(); });
  EXPECT_FALSE(AnalyseRecordFile(input, record, heartRate));
  // Released only after the call has returned; releasing earlier would let the analysis finish
  // within the wait.
  release.set_value();
  // The hook is cleared so that later analyses do not run it.
  SetAnalysisStartHook({});
  EXPECT_EQ(record.m_analysed, 0);
  EXPECT_EQ(FileText(file), before) << "a late result is dropped";
}

}  // namespace
