#include "app/settings/PatientSettings.h"
#include "app/storage/ECGInfo.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

namespace {

void FillResults(CECGInfo& record) {
  record.m_analysed = 1;
  record.m_hr = 72;
  record.m_qtc = 410;
  record.m_tAxis = 45;
  record.m_rv5sv1 = 3.5F;
  record.m_rv5sv1Valid = 1;
  record.m_pPresent = 1;
  record.m_classification = "正常";
  record.m_statements = "a b ";
  record.m_statementCodes = "1100 ";
  record.m_minnesotaCodes = "1-1-1";
  record.m_qrsNames = "qR-";
  record.m_marks = WaveMarks{{1, 2, 3, 4, 5}};
  record.m_leadMarks[3] = WaveMarks{{6, 7, 8, 9, 10}};
  record.m_measures[4].word[2] = 96;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    record.m_windows[static_cast<size_t>(lead)] = std::vector<int16_t>(5000, static_cast<int16_t>(lead));
    record.m_templates[static_cast<size_t>(lead)] = std::vector<int16_t>(1000, 7);
    record.m_leadSpan[static_cast<size_t>(lead)] = 1200;
    record.m_qrsNet[static_cast<size_t>(lead)] = -300;
  }
}

}  // namespace

TEST(ECGInfo, NewRecordHoldsBlankPatientTextsAndStandardLeadNames) {
  const CECGInfo record;
  EXPECT_EQ(record.m_patientName, "     ");
  EXPECT_EQ(record.m_age, "    ");
  EXPECT_EQ(record.m_gender, "  ");
  EXPECT_TRUE(record.m_patientId.isEmpty());
  EXPECT_EQ(record.m_analysed, 0);
  EXPECT_EQ(record.m_fileId, -1);
  ASSERT_EQ(record.m_leadNames.size(), 12u);
  EXPECT_EQ(record.m_leadNames[3], "aVR");
  EXPECT_EQ(record.m_leadNames[11], "V6");
  EXPECT_EQ(record.m_windows.size(), 12u);
  EXPECT_EQ(record.m_templates.size(), 12u);
  EXPECT_EQ(record.m_leadSpan, std::vector<int16_t>(12, 0));
  EXPECT_EQ(record.m_qrsNet, std::vector<int16_t>(12, 0));
}

TEST(ECGInfo, ResetEmptiesThePatientAndTakesHospitalAndCaptionsFromTheSettings) {
  SetHospitalSetting("中央病院");
  SetOptionSettings("Ward", "Doctor");
  CECGInfo record;
  record.m_patientId = "P-1";
  record.m_clinicNo = "C";
  record.m_item1 = "x";
  record.m_genderIndex = 2;
  record.m_fileId = 17;
  FillResults(record);
  const QDateTime before = QDateTime::currentDateTime();
  record.Reset();
  EXPECT_TRUE(record.m_patientName.isEmpty());  // truly empty, not the blanks
  EXPECT_TRUE(record.m_age.isEmpty());
  EXPECT_TRUE(record.m_gender.isEmpty());
  EXPECT_TRUE(record.m_patientId.isEmpty());
  EXPECT_TRUE(record.m_clinicNo.isEmpty());
  EXPECT_TRUE(record.m_item1.isEmpty());
  EXPECT_EQ(record.m_hospital, "中央病院");
  EXPECT_EQ(record.m_item1Caption, "Ward");
  EXPECT_EQ(record.m_item2Caption, "Doctor");
  EXPECT_EQ(record.m_fileId, -1);
  EXPECT_EQ(record.m_genderIndex, 2);
  EXPECT_EQ(record.m_analysed, 0);
  EXPECT_GE(record.m_examTime, before);
  EXPECT_TRUE(record.m_birthday.isValid());
}

TEST(ECGInfo, ClearResultsEmptiesResultsButKeepsMarksAndMeasures) {
  CECGInfo record;
  FillResults(record);
  record.ClearResults();
  EXPECT_EQ(record.m_analysed, 0);
  EXPECT_EQ(record.m_hr, 0);
  EXPECT_EQ(record.m_qtc, 0);
  EXPECT_EQ(record.m_tAxis, 0);
  EXPECT_EQ(record.m_rv5sv1, 0.0F);
  EXPECT_EQ(record.m_rv5sv1Valid, 0);
  EXPECT_EQ(record.m_pPresent, 0);
  ASSERT_EQ(record.m_windows.size(), 12u);
  ASSERT_EQ(record.m_templates.size(), 12u);
  ASSERT_EQ(record.m_leadNames.size(), 12u);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    EXPECT_TRUE(record.m_windows[static_cast<size_t>(lead)].empty());
    EXPECT_TRUE(record.m_templates[static_cast<size_t>(lead)].empty());
    EXPECT_TRUE(record.m_leadNames[static_cast<size_t>(lead)].isEmpty());
  }
  EXPECT_EQ(record.m_leadSpan, std::vector<int16_t>(12, 0));
  EXPECT_EQ(record.m_qrsNet, std::vector<int16_t>(12, 0));
  EXPECT_TRUE(record.m_classification.isEmpty());
  EXPECT_TRUE(record.m_statements.isEmpty());
  EXPECT_TRUE(record.m_statementCodes.isEmpty());
  EXPECT_TRUE(record.m_minnesotaCodes.isEmpty());
  EXPECT_TRUE(record.m_qrsNames.isEmpty());
  EXPECT_EQ(record.m_marks.position[kTEnd], 5);
  EXPECT_EQ(record.m_leadMarks[3].position[kPOnset], 6);
  EXPECT_EQ(record.m_measures[4].word[2], 96);
}

TEST(ECGInfo, ACopyIsDeep) {
  CECGInfo original;
  FillResults(original);
  CECGInfo copy(original);
  CECGInfo assigned;
  assigned = original;
  for (CECGInfo* changed : {&copy, &assigned}) {
    changed->m_windows[0][0] = 999;
    changed->m_templates[1].push_back(5);
    changed->m_leadNames[2] = "changed";
    changed->m_classification = "changed";
    changed->m_marks.position[0] = -1;
    changed->m_measures[4].word[2] = -1;
    changed->m_leadSpan[0] = -1;
  }
  EXPECT_EQ(original.m_windows[0][0], 0);
  EXPECT_EQ(original.m_templates[1].size(), 1000u);
  EXPECT_EQ(original.m_leadNames[2], "III");
  EXPECT_EQ(original.m_classification, "正常");
  EXPECT_EQ(original.m_marks.position[0], 1);
  EXPECT_EQ(original.m_measures[4].word[2], 96);
  EXPECT_EQ(original.m_leadSpan[0], 1200);
  EXPECT_EQ(copy.m_windows[5], original.m_windows[5]);
}

TEST(ECGInfo, QrsNamesAreJoinedByDashesWithBlanksForEmptyNames) {
  CECGInfo record;
  record.AppendQrsName("");
  EXPECT_EQ(record.m_qrsNames, " -");
  record.m_qrsNames.clear();
  const char* names[12] = {"qR", "Rs", "", "QS", "rS", "R", "rSr'", "RS", "Rs", "qRs", "qR", "R"};
  for (const char* name : names) record.AppendQrsName(name);
  EXPECT_EQ(record.m_qrsNames.count('-'), 12);
  std::array<QString, kLeadCount> split;
  record.SplitQrsNames(split);
  EXPECT_EQ(split[0], "qR");
  EXPECT_EQ(split[2], " ");
  EXPECT_EQ(split[6], "rSr'");
  EXPECT_EQ(split[11], "R");
}

TEST(ECGInfo, SplitQrsNamesFillsMissingNamesWithEmptyTexts) {
  CECGInfo record;
  record.m_qrsNames = "qR-Rs-";
  std::array<QString, kLeadCount> split;
  split.fill("stale");
  record.SplitQrsNames(split);
  EXPECT_EQ(split[0], "qR");
  EXPECT_EQ(split[1], "Rs");
  for (int i = 2; i < kLeadCount; ++i) EXPECT_TRUE(split[static_cast<size_t>(i)].isEmpty()) << i;
  EXPECT_EQ(record.m_qrsNames, "qR-Rs-");
  record.m_qrsNames = "no dash";
  record.SplitQrsNames(split);
  for (const QString& name : split) EXPECT_TRUE(name.isEmpty());
}
