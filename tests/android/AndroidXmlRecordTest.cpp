#include "app/records/android/AndroidXmlRecord.h"
#include "app/xml/XmlDocument.h"
#include "tests/android/AndroidRecordBuilder.h"

#include <gtest/gtest.h>

namespace {

AndroidXmlReadResult Read(const AndroidRecordFields& fields, AndroidXmlRecord& record) {
  CXmlDocument document;
  EXPECT_TRUE(document.SetDocument(BuildAndroidXml(fields).c_str()));
  return ReadAndroidXmlRecord(document, record);
}

TEST(AndroidXmlRecord, FilterTranslation) {
  struct Case {
    int fhp, flp, notch;
    uint32_t high, low, mains;
  };
  const Case cases[] = {
      {14, 3, 1, 12, 11, 1}, {20, 3, 1, 20, 5, 1},  {13, 0, 0, 6, 11, 0},  {15, 1, 2, 8, 3, 2},
      {16, 2, 0, 13, 4, 0},  {17, 5, 0, 9, 3, 0},   {18, 7, 0, 14, 4, 0},  {19, 12, 0, 10, 5, 0},
      {19, 3, 0, 10, 11, 0}, {12, 3, 0, 12, 5, 0},  {13, 9, 3, 6, 9, 3},
  };
  for (const Case& c : cases) {
    const auto codes = TranslateAndroidFilters(c.fhp, c.flp, c.notch);
    EXPECT_EQ(codes[0], c.high) << c.fhp << "/" << c.flp;
    EXPECT_EQ(codes[1], c.low) << c.fhp << "/" << c.flp;
    EXPECT_EQ(codes[2], c.mains);
  }
}

TEST(AndroidXmlRecord, SamplesTemplatesAndShortChannels) {
  AndroidRecordFields fields;
  fields.samplesPerLead[5] = 4000;
  fields.samplesPerLead[7] = -2;  // missing channel
  AndroidXmlRecord record;
  ASSERT_EQ(Read(fields, record), AndroidXmlReadResult::Record);
  ASSERT_EQ(record.frames.size(), 10u * 500u * 12u);
  for (int lead : {0, 5, 7, 11}) {
    for (int index : {0, 1, 3999, 4000, 4999}) {
      int16_t expected = SampleValue(lead, index);
      if ((lead == 5 && index >= 4000) || lead == 7) expected = 0;
      EXPECT_EQ(record.frames[index * 12 + lead], expected) << lead << "/" << index;
    }
  }
  EXPECT_EQ(record.templateCount, 600);
  EXPECT_EQ(record.templates[3][999], TemplateValue(3, 999));  // 1200 values: the first 1000 kept
  EXPECT_EQ(record.templates[0][599], TemplateValue(0, 599));
  EXPECT_EQ(record.templates[0][600], 0);
  EXPECT_EQ(record.marks.position, (std::array<int32_t, 5>{101, 152, 190, 236, 402}));
  const RecordFileContents contents = AndroidRecordContents(record, LeadSetInfo{});
  EXPECT_EQ(contents.header.version, kRecordVersion60);
  EXPECT_EQ(contents.header.seconds, 10);
  EXPECT_EQ(contents.templates[3].size(), 600u);  // one count for all twelve
  EXPECT_EQ(contents.filterCodes, (std::array<uint32_t, 3>{12, 11, 1}));
}

TEST(AndroidXmlRecord, PatientDates) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool valid;
    int readYear, readMonth, readDay, readHour;
  };
  const Case cases[] = {
      {2024, 3, 9, 14, 5, 7, true, 2024, 3, 9, 14},   {2024, 3, 9, 24, 0, 0, false, 2024, 3, 9, 24},
      {1850, 3, 9, 1, 0, 0, true, 1900, 3, 9, 1},     {2024, 4, 31, 1, 0, 0, false, 2024, 4, 31, 1},
      {2024, 13, 0, 25, 61, -1, true, 2024, 1, 1, 0}, {2023, 2, 29, 0, 60, 0, false, 2023, 2, 29, 0},
      {2024, 2, 29, 0, 0, 60, false, 2024, 2, 29, 0},
  };
  for (const Case& c : cases) {
    AndroidRecordFields fields;
    fields.recordSecond = 1;
    fields.checkYear = c.year, fields.checkMonth = c.month, fields.checkDay = c.day;
    fields.checkHour = c.hour, fields.checkMinute = c.minute, fields.checkSecond = c.second;
    AndroidXmlRecord record;
    ASSERT_EQ(Read(fields, record), AndroidXmlReadResult::Record);
    EXPECT_EQ(record.checkTime.valid, c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
    EXPECT_EQ(record.checkTime.year, c.readYear);
    EXPECT_EQ(record.checkTime.month, c.readMonth);
    EXPECT_EQ(record.checkTime.day, c.readDay);
    EXPECT_EQ(record.checkTime.hour, c.readHour);
  }
}

TEST(AndroidXmlRecord, RecordsWithoutSamplesOrTooLong) {
  struct Case {
    const char* label;
    int recordSecond;
    bool withPatient;
    AndroidXmlReadResult result;
  };
  const Case cases[] = {
      {"zero seconds", 0, true, AndroidXmlReadResult::NoRecord},
      {"negative seconds", -3, true, AndroidXmlReadResult::NoRecord},
      {"no patient", 10, false, AndroidXmlReadResult::NoRecord},
      {"more seconds than a record file holds", 65536, true, AndroidXmlReadResult::TooLong},
  };
  for (const Case& c : cases) {
    AndroidRecordFields fields;
    fields.recordSecond = c.recordSecond;
    fields.withPatient = c.withPatient;
    fields.samplesPerLead.assign(12, 3);
    AndroidXmlRecord record;
    EXPECT_EQ(Read(fields, record), c.result) << c.label;
  }
  CXmlDocument noEcg;
  noEcg.SetDocument("<Other><Patient/></Other>");
  AndroidXmlRecord record;
  EXPECT_EQ(ReadAndroidXmlRecord(noEcg, record), AndroidXmlReadResult::NoRecord);
}

TEST(AndroidXmlRecord, CNumbers) {
  const std::pair<const char*, int> cases[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0},
                                               {"99999999999", 2147483647}, {"\n12", 12}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadCNumber(text), value) << text;
}

TEST(AndroidXmlRecord, RoundTripThroughAFile) {
  AndroidRecordFields fields;
  fields.name = "佐藤 花子 & <家族>";
  fields.recordSecond = 2;
  const std::string text = BuildAndroidXml(fields);
  const std::string path = (std::filesystem::temp_directory_path() / ("android-roundtrip-" + std::to_string(getpid()) + ".xml")).string();
  {
    CXmlDocument writer;
    ASSERT_TRUE(writer.SetDocument(text.c_str()));
    ASSERT_TRUE(writer.SaveFile(path.c_str()));
  }
  CXmlDocument reader;
  ASSERT_TRUE(reader.LoadFile(path.c_str())) << reader.ResultLog();
  std::filesystem::remove(path);
  EXPECT_EQ(reader.Text(), text);
  AndroidXmlRecord record;
  ASSERT_EQ(ReadAndroidXmlRecord(reader, record), AndroidXmlReadResult::Record);
  EXPECT_EQ(record.name, fields.name);
  EXPECT_EQ(record.id, fields.id);
  EXPECT_EQ(record.result, fields.resCode);
  EXPECT_EQ(record.minnesota, fields.minnesota);
  EXPECT_EQ(record.parameters.sV3, -1100);
  EXPECT_EQ(record.frames[999 * 12 + 11], SampleValue(11, 999));
}

}  // namespace
