// The shared vocabulary, text forms, filter numbering and text fields.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "formats/common/SampleRing.h"
#include "formats/common/TextField.h"
#include "formats/common/UtilityClass.h"
#include "tests/formats/FormatTestSupport.h"

namespace {

TEST(FormatUtilities, CodesAndTextsBothWays) {
    struct Case {
        Vocabulary table;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {Vocabulary::AgeUnit, 7, "UN"},           {Vocabulary::AgeUnit, -1, "UN"},
        {Vocabulary::AgeUnit, 4, "D"},            {Vocabulary::HeightUnit, 4, "m"},
        {Vocabulary::HeightUnit, 3, "mm"},        {Vocabulary::Sex, 3, "UN"},
        {Vocabulary::Race, 3, "Oriental"},        {Vocabulary::WeightUnit, 4, "ounce"},
        {Vocabulary::PressureUnit, 1, "mm/Hg"},   {Vocabulary::PacemakerType, 3, "DDD"},
        {Vocabulary::WaveMorphology, 8, "notched W-shaped"},
        {Vocabulary::WaveMorphology, 9, "unknown"},
        {Vocabulary::DeviceKind, 3, "Multi-channel ECG linux"},
        {Vocabulary::DeviceKind, 4, "TABLET"},    {Vocabulary::LowPassFilter, 12, "OFF"},
        {Vocabulary::LowPassFilter, 3, "20"},     {Vocabulary::LowPassFilter, 2, "20"},
        {Vocabulary::HighPassFilter, 13, "0.05"}, {Vocabulary::HighPassFilter, 19, "OFF"},
        {Vocabulary::MainsFilter, 1, "60"},       {Vocabulary::LeadName, 11, "Lead_V6"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, CUtilityClass::CodeToText(c.table, c.code)) << static_cast<int>(c.table) << " " << c.code;

    const Case back[] = {
        {Vocabulary::AgeUnit, 4, "D"},         {Vocabulary::HeightUnit, 4, "m"},   {Vocabulary::HeightUnit, 3, "mm"},
        {Vocabulary::Sex, -1, "X"},            {Vocabulary::Sex, 0, "M"},          {Vocabulary::LowPassFilter, 12, "OFF"},
        {Vocabulary::LowPassFilter, 2, "33"},  {Vocabulary::HighPassFilter, 17, "0.50"},
        {Vocabulary::HighPassFilter, 12, "0.5"}, {Vocabulary::MainsFilter, 2, "OFF"},
        {Vocabulary::MainsFilter, -1, "55"},   {Vocabulary::PacemakerType, -1, "aai"},
    };
    for (const Case& c : back)
        EXPECT_EQ(c.code, CUtilityClass::TextToCode(c.table, c.text)) << static_cast<int>(c.table) << " " << c.text;
}

TEST(FormatUtilities, FilterCodesAndNumbers) {
    const int32_t toNumber[][2] = {{0, 50},  {1, 60},  {2, 29999}, {3, 20},  {8, 45},  {9, 75},    {11, 150},
                                   {12, 29999}, {13, 5}, {15, 25}, {18, 67}, {19, 29999}, {-4, 29999}};
    for (const auto& pair : toNumber) EXPECT_EQ(pair[1], CUtilityClass::FilterCodeToNumber(pair[0])) << pair[0];

    struct Back {
        int32_t number;
        FilterKind kind;
        int32_t code;
    };
    const Back back[] = {{29999, FilterKind::LowPass, 12}, {29999, FilterKind::HighPass, 19},
                         {29999, FilterKind::Mains, 2},    {25, FilterKind::LowPass, 4},
                         {25, FilterKind::HighPass, 15},   {50, FilterKind::HighPass, 17},
                         {50, FilterKind::Mains, 0},       {60, FilterKind::Mains, 1},
                         {5, FilterKind::HighPass, 13},    {150, FilterKind::LowPass, 11}};
    for (const Back& b : back) EXPECT_EQ(b.code, CUtilityClass::NumberToFilterCode(b.number, b.kind)) << b.number;
}

TEST(FormatUtilities, DateAndTimeTexts) {
    const DateTimeInfo when{2024, 3, 5, 14, 7, 9};
    EXPECT_STREQ("2024-03-05 14:07:09", CUtilityClass::FormatDateTime(when));
    EXPECT_STREQ("20240305140709", CUtilityClass::FormatDateTime(when, true));
    EXPECT_STREQ("2024-03-05", CUtilityClass::FormatDate(2024, 3, 5));
    EXPECT_STREQ("20240305", CUtilityClass::FormatDate(2024, 3, 5, DateForm::Compact));
    EXPECT_STREQ("05032024", CUtilityClass::FormatDate(2024, 3, 5, DateForm::DayFirst));
    EXPECT_STREQ("14:07:09", CUtilityClass::FormatTime(14, 7, 9));
    EXPECT_STREQ("140709", CUtilityClass::FormatTime(14, 7, 9, true));
    EXPECT_EQ(19u, std::strlen(CUtilityClass::FormatDateTime()));

    DateTimeInfo parsed{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(6, CUtilityClass::ParseDateTime("2024-03-05 14:07:09", parsed));
    EXPECT_EQ(14, parsed.hour);
    EXPECT_EQ(9, parsed.second);
    DateTimeInfo partly{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(2, CUtilityClass::ParseDateTime("1999-12", partly));
    EXPECT_EQ(1999, partly.year);
    EXPECT_EQ(1, partly.day) << "fields not read keep their values";
    int32_t y = 0, m = 0, d = 0;
    EXPECT_EQ(3, CUtilityClass::ParseDate("09041956", y, m, d, DateForm::DayFirst));
    EXPECT_EQ(1956, y);
    EXPECT_EQ(4, m);
    EXPECT_EQ(9, d);

    const DateTimeInfo later = CUtilityClass::AddSeconds({2024, 12, 31, 23, 59, 55}, 10);
    EXPECT_EQ(2025, later.year);
    EXPECT_EQ(1, later.month);
    EXPECT_EQ(1, later.day);
    EXPECT_EQ(5, later.second);
}

TEST(FormatUtilities, NumbersAndNames) {
    int32_t even = 0;
    EXPECT_STREQ("1.1.0.1", CUtilityClass::VersionText(1, &even));
    EXPECT_EQ(8, even);
    EXPECT_STREQ("2a1", CUtilityClass::HexText(0x2a1));
    EXPECT_STREQ("-01", CUtilityClass::ThreeDigitText(-1));
    EXPECT_STREQ("045Y", CUtilityClass::ThreeDigitUnitText(45, "Y"));
    EXPECT_STREQ("-1.234", CUtilityClass::MillivoltText(-1234));
    EXPECT_EQ(0, CUtilityClass::ParseDecimal("abc"));
    EXPECT_EQ(INT32_MAX, CUtilityClass::ParseDecimal("99999999999"));
    EXPECT_EQ(0x2a, CUtilityClass::ParseHex("2a"));
    EXPECT_EQ(0u, CUtilityClass::EvenLength(""));
    EXPECT_EQ(4u, CUtilityClass::EvenLength("abc"));
    EXPECT_STREQ("c.xml", CUtilityClass::FileName("a\\b/c.xml"));
    EXPECT_STREQ("d.xml", CUtilityClass::FileName("C:\\x\\d.xml"));
    EXPECT_STREQ("plain.xml", CUtilityClass::FileName("plain.xml"));
    char text[16] = "ab  ";
    CUtilityClass::TrimTrailingBlanks(text);
    EXPECT_STREQ("ab", text);
}

TEST(FormatUtilities, MillivoltsRoundHalfAwayFromZero) {
    struct Case {
        const char* text;
        int32_t microvolts;
    };
    const Case cases[] = {
        {"1.234", 1234},     {"-1.234", -1234},  {"-0.900", -900},     {"0.900", 900},
        {"-0.001", -1},      {"0.0005", 1},      {"-0.0005", -1},      {"-0.0004", 0},
        {"0.0004", 0},       {"-32.768", -32768}, {" -2.5", -2500},    {"abc", 0},
        {"", 0},             {"nan", 0},         {"-inf", 0},          {"1e9", INT32_MAX},
        {"-1e9", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.microvolts, CUtilityClass::ParseMillivolts(c.text)) << c.text;
    EXPECT_EQ(0, CUtilityClass::ParseMillivolts(nullptr));
    // Every amplitude a record can hold survives its own millivolt text.
    for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value)
        ASSERT_EQ(value, CUtilityClass::ParseMillivolts(CUtilityClass::MillivoltText(value)));
}

TEST(FormatUtilities, ScaledDecimalsRoundOrTruncateTowardZero) {
    EXPECT_EQ(-1, CUtilityClass::ParseScaledDecimal("-0.010", 100.0, DecimalRounding::HalfAwayFromZero));
    EXPECT_EQ(170, CUtilityClass::ParseScaledDecimal("1.702", 100.0, DecimalRounding::HalfAwayFromZero));
    EXPECT_EQ(68, CUtilityClass::ParseScaledDecimal("68.999", 1.0, DecimalRounding::TowardZero));
    EXPECT_EQ(-1, CUtilityClass::ParseScaledDecimal("-1.999", 1.0, DecimalRounding::TowardZero));
    EXPECT_EQ(0, CUtilityClass::ParseScaledDecimal("kg", 1.0, DecimalRounding::TowardZero));
}

TEST(FormatUtilities, WholeFileIsWrittenOrReportedAsNotWritten) {
    formattest::TempDir dir;
    const std::string path = dir.file("whole.bin");
    const std::vector<uint8_t> content = {0, 1, 0xFF, 'D', 'I', 'C', 'M', 0};
    ASSERT_TRUE(CUtilityClass::WriteWholeFile(path.c_str(), content));
    std::vector<uint8_t> back;
    ASSERT_TRUE(CUtilityClass::ReadWholeFile(path.c_str(), back));
    EXPECT_EQ(content, back);
    // A shorter content replaces the file whole.
    ASSERT_TRUE(CUtilityClass::WriteWholeFile(path.c_str(), {7}));
    ASSERT_TRUE(CUtilityClass::ReadWholeFile(path.c_str(), back));
    EXPECT_EQ(std::vector<uint8_t>{7}, back);

    EXPECT_FALSE(CUtilityClass::WriteWholeFile(dir.file("no/folder/whole.bin").c_str(), content));
    EXPECT_FALSE(CUtilityClass::WriteWholeFile(nullptr, content));
    // A full disk shows only when the buffered bytes are flushed at the close.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(CUtilityClass::WriteWholeFile("/dev/full", content));
    }
}

TEST(FormatUtilities, TextFieldsAreCutAtCharacterBoundaries) {
    char field[8];
    CopyTextField(field, "日本語です");  // 3 bytes a character
    EXPECT_STREQ("日本", field);
    CopyTextField(field, "abcdefghij");
    EXPECT_STREQ("abcdefg", field);
    const char unterminated[4] = {'w', 'x', 'y', 'z'};
    CopyTextField(field, sizeof field, unterminated, sizeof unterminated);
    EXPECT_STREQ("wxyz", field);
    EXPECT_EQ(3u, Utf8PrefixLength("aé日", 6, 4));
    EXPECT_EQ(1u, Utf8PrefixLength("aé日", 6, 2));
    EXPECT_EQ(6u, Utf8PrefixLength("aé日", 6, 6));
}

TEST(FormatUtilities, RingAddressesStayInsideTheBuffer) {
    const DataStoreInfo interleaved{5, 24, 0};
    const SampleRing frames(&interleaved, 12);
    EXPECT_EQ(5 + 1 + 12, frames.wrapped(1, 1));
    EXPECT_EQ((5 + 1 + 24) % 24, frames.wrapped(1, 2));
    EXPECT_EQ(-1, frames.straight(1, 2));
    EXPECT_EQ(-1, frames.wrapped(12, 0));

    const DataStoreInfo blocks{2, 25, 1};  // not a multiple of the lead count
    const SampleRing perLead(&blocks, 2);
    EXPECT_EQ(12 + (2 + 11) % 12, perLead.wrapped(1, 11));
    EXPECT_EQ(-1, perLead.straight(1, 10));
    EXPECT_EQ(12 + 2 + 9, perLead.straight(1, 9));

    const DataStoreInfo tooSmall{0, 3, 0};
    EXPECT_FALSE(SampleRing(&tooSmall, 12).usable());
    EXPECT_FALSE(SampleRing(nullptr, 12).usable());
    const DataStoreInfo negative{-7, 24, 0};
    const SampleRing shifted(&negative, 12);
    EXPECT_EQ(17, shifted.wrapped(0, 0));
}

}  // namespace
