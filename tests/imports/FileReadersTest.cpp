// The readers of the handheld's files and of CSE files: what they accept,
// what they refuse, and the text rules of CSE files.
#include "app/imports/files/CseFile.h"
#include "app/imports/files/DeviceRecordFile.h"
#include "tests/imports/ImportFilesSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceRecordFile, HeaderFieldsAndSamplesAreReadAtTheirOffsets) {
  DeviceFileContent content;
  content.printFormat = 8;
  content.leadSet = 0x00010002;
  content.shown[4] = false;
  content.samples.assign(500 * 10 * 12, 0);
  for (size_t i = 0; i < content.samples.size(); ++i) content.samples[i] = static_cast<int16_t>(i % 2000 - 1000);
  DeviceRecordHeader header;
  std::vector<int16_t> samples;
  ASSERT_EQ(ParseDeviceRecord(DeviceFileBytes(content), header, samples), DeviceFileError::None);
  EXPECT_EQ(header.texts[kDevicePatientName], u"山田 太郎");
  EXPECT_EQ(header.texts[kDeviceAge], u"45");
  EXPECT_EQ(header.texts[kDeviceHospitalNo], u"H9");
  EXPECT_EQ(header.examTime[0], 2024);
  EXPECT_EQ(header.examTime[3], 15);
  EXPECT_EQ(header.printFormat, 8);
  EXPECT_EQ(header.sampleRate, 500);
  EXPECT_EQ(header.seconds, 10);
  EXPECT_EQ(header.leadSetIndex, 0x00010002u);
  EXPECT_EQ(header.leadNames[9], u"V4");
  EXPECT_EQ(header.shown[4], 0);
  EXPECT_EQ(header.shown[5], 1);
  EXPECT_EQ(samples, content.samples);
}

TEST(DeviceRecordFile, RefusesWhatItCannotReadWholeAndLeavesTheCallersData) {
  struct Case {
    const char* what;
    DeviceFileContent content;
    size_t cutTo;  // 0: whole file
    DeviceFileError expected;
  };
  auto with = [](auto change) {
    DeviceFileContent content;
    content.samples.assign(500 * 12, 1);
    content.seconds = 1;
    change(content);
    return content;
  };
  const Case cases[] = {
      {"no '@' mark", with([](DeviceFileContent& s) { s.mark = 'A'; }), 0, DeviceFileError::NotADeviceFile},
      {"shorter than a header", with([](DeviceFileContent&) {}), 879, DeviceFileError::NotADeviceFile},
      {"rate 0", with([](DeviceFileContent& s) { s.rate = 0; }), 0, DeviceFileError::BadSize},
      {"negative seconds", with([](DeviceFileContent& s) { s.seconds = -1; }), 0, DeviceFileError::BadSize},
      {"seconds with the lead-in past 16 bits", with([](DeviceFileContent& s) { s.seconds = 32767; s.rate = 1; }), 0,
       DeviceFileError::Truncated},
      {"one sample short", with([](DeviceFileContent& s) { s.dropSamples = 1; }), 0, DeviceFileError::Truncated},
      {"a header announcing 32767 s at 32767 per second", with([](DeviceFileContent& s) { s.rate = 32767; s.seconds = 32767; }),
       0, DeviceFileError::Truncated},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = DeviceFileBytes(c.content);
    if (c.cutTo != 0) bytes.resize(c.cutTo);
    DeviceRecordHeader header;
    header.sampleRate = 123;
    std::vector<int16_t> samples{7, 7};
    EXPECT_EQ(ParseDeviceRecord(bytes, header, samples), c.expected) << c.what;
    EXPECT_EQ(header.sampleRate, 123) << c.what;
    EXPECT_EQ(samples, (std::vector<int16_t>{7, 7})) << c.what;

    const auto path = TempProfile::Current().Root() / "device-cases" / "case.tavrin";
    WriteBytesTo(path, bytes);
    EXPECT_EQ(ReadDeviceRecordFile(path, header, samples), c.expected) << c.what << " (file)";
    EXPECT_EQ(samples, (std::vector<int16_t>{7, 7})) << c.what << " (file)";
  }
  DeviceRecordHeader header;
  std::vector<int16_t> samples;
  EXPECT_EQ(ReadDeviceRecordFile(TempProfile::Current().Root() / "missing.tavrin", header, samples),
            DeviceFileError::CannotOpen);
}

TEST(DeviceRecordFile, TheSixteenBitSecondsOfTheRecordMustHoldTheLeadIn) {
  DeviceRecordHeader header;
  header.sampleRate = 1;
  header.seconds = 32767;
  EXPECT_EQ(AnnouncedSampleCount(header), 32767u * 12);
  header.sampleRate = 500;
  header.seconds = 10;
  EXPECT_EQ(AnnouncedSampleCount(header), 60000u);
  header.seconds = 0;
  EXPECT_EQ(AnnouncedSampleCount(header), 0u);
}

TEST(CseText, NumbersSignsAndRowsFollowTheFileRules) {
  struct Case {
    const char* text;
    std::vector<int16_t> firstValues;  // of the first row
    int rows;
  };
  const std::string fifteen = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ";
  const Case cases[] = {
      {"-12 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", {-12, 0}, 1},
      {"5-3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", {5, 3}, 1},      // the '-' only ends the 5
      {"--7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", {0, 7}, 1},      // "-" then "-" gives 0
      {"1\n2\r\n3;4,5\t6x7 8 9 10 11 12 13 14 15\n", {1, 2, 3, 4, 5, 6, 7}, 1},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", {}, 0},       // the last number is still open
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 ", {}, 0},         // a short row is dropped
      {"40000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", {-25536}, 1},  // 16-bit arithmetic
  };
  for (const Case& c : cases) {
    std::vector<CseRow> table;
    EXPECT_EQ(ParseCseText(c.text, table, kCseRowLimit), c.rows) << c.text;
    for (size_t i = 0; i < c.firstValues.size() && !table.empty(); ++i)
      EXPECT_EQ(table[0][i], c.firstValues[i]) << c.text << " value " << i;
  }
  std::string many;
  for (int i = 0; i < 10; ++i) many += fifteen;
  std::vector<CseRow> table;
  EXPECT_EQ(ParseCseText(many, table, 4), 4) << "reading stops at the row limit";
  EXPECT_EQ(table[3][14], 15);
}

TEST(CseText, FilesOfFiveThousandRowsAndTheLimitWhateverTheLineLength) {
  const auto path = TempProfile::Current().Root() / "cse" / "long.txt";
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream file(path);
    // 15 values spread over two lines of 7 and 8 values.
    for (int row = 0; row < 5000; ++row) {
      for (int v = 0; v < 15; ++v) file << (row % 100) - 50 << (v == 6 || v == 14 ? "\n" : " ");
    }
  }
  std::vector<CseRow> table;
  EXPECT_EQ(ReadCseTextFile(path, table, kCseRowLimit), 5000);
  EXPECT_EQ(table[4999][0], 49);
  EXPECT_EQ(table[0][11], -50);
  EXPECT_EQ(ReadCseTextFile(TempProfile::Current().Root() / "cse" / "missing.txt", table, kCseRowLimit), 0);
}

TEST(CseBinary, RowsOfTwelveValuesUpToTheLimitAndAShortLastRow) {
  std::string bytes;
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 12; ++k) {
      const int16_t v = static_cast<int16_t>(row * 100 - k);
      bytes.push_back(static_cast<char>(v & 0xFF));
      bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
  bytes += std::string("\x05\x00\x06", 3);  // a last row the file ends inside
  std::vector<CseRow> table;
  ASSERT_EQ(ParseCseBinary(bytes, table, kCseRowLimit), 4);
  EXPECT_EQ(table[2][11], 189);
  EXPECT_EQ(table[1][3], 97);
  EXPECT_EQ(table[3][0], 5);
  EXPECT_EQ(table[3][1], 0) << "a value the file does not hold reads 0";
  EXPECT_EQ(table[0][12], 0) << "the three unused values stay 0";

  // 301 s at 500 per second: only the limit's rows are read.
  const auto path = TempProfile::Current().Root() / "cse" / "long.DAT";
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream(path, std::ios::binary) << std::string(301 * 500 * 24, '\x01'); }
  EXPECT_EQ(ReadCseBinaryFile(path, table, kCseRowLimit), kCseRowLimit);
  EXPECT_EQ(table.back()[11], 0x0101);
}

TEST(CseFiles, BinaryByTheLastThreeCharactersInAnyCase) {
  EXPECT_TRUE(IsCseBinaryPath("/a/b/rec.dat"));
  EXPECT_TRUE(IsCseBinaryPath("REC.DAT"));
  EXPECT_TRUE(IsCseBinaryPath("recdat"));
  EXPECT_FALSE(IsCseBinaryPath("rec.txt"));
  EXPECT_FALSE(IsCseBinaryPath("at"));
}

}  // namespace
