#include "app/controls/TextConversions.h"
#include "app/controls/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextConversions, ShiftJisRoundTripsThroughUtf8) {
  const std::string utf8 = "山田 太郎 ①髙 ｱｲｳ abc";
  const std::optional<std::string> sjis = Utf8ToCp932(utf8);
  ASSERT_TRUE(sjis);
  EXPECT_NE(*sjis, utf8);
  EXPECT_EQ(sjis->substr(0, 2), std::string("\x8E\x52", 2));  // 山
  const std::optional<std::string> back = Cp932ToUtf8(*sjis);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, utf8);
}

TEST(TextConversions, InvalidInputGivesNothing) {
  EXPECT_FALSE(Cp932ToUtf8(std::string("\x82", 1)));     // a lead byte alone
  EXPECT_FALSE(Utf8ToCp932("\xC3\x28"));                 // broken UTF-8
  EXPECT_FALSE(Utf8ToCp932("emoji 😀 has no Shift_JIS form"));
  EXPECT_TRUE(Cp932ToUtf8(""));
}

TEST(TextConversions, Utf16RoundTripsLongText) {
  std::string utf8;
  for (int i = 0; i < 3000; ++i) utf8 += "心電図";  // longer than one conversion chunk
  const std::optional<std::u16string> wide = Utf8ToUtf16(utf8);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), 9000u);
  EXPECT_EQ((*wide)[0], u'心');
  EXPECT_EQ(Utf16ToUtf8(*wide), utf8);
  EXPECT_EQ(AnsiToWide("aé心"), u"aé心");
  EXPECT_TRUE(AnsiToWide("\xFF").empty());
}

TEST(TextConversions, AnsiToUtf8NeverWritesPastTheBuffer) {
  char buffer[8];
  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_TRUE(AnsiToUtf8(buffer, 4, "abc"));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'Z');

  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_FALSE(AnsiToUtf8(buffer, 7, "山田太郎"));  // cut after a whole character
  EXPECT_STREQ(buffer, "山田");
  EXPECT_EQ(buffer[7], 'Z');

  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_FALSE(AnsiToUtf8(buffer, 1, "a"));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'Z');
  EXPECT_FALSE(AnsiToUtf8(buffer, 0, "a"));
  EXPECT_EQ(buffer[1], 'Z');

  EXPECT_FALSE(AnsiToUtf8(buffer, sizeof(buffer), "\xC3\x28"));
  EXPECT_STREQ(buffer, "");
}

TEST(TextHelpers, FileBaseName) {
  struct Case {
    const char* path;
    bool strip;
    const char* expected;
  } cases[] = {
      {"C:\\TavrinData\\001-20240101.tavrin", false, "001-20240101.tavrin"},
      {"C:\\TavrinData\\001-20240101.tavrin", true, "001-20240101"},
      {"/home/u/TavrinData/a.b.xml", true, "a.b"},
      {"plain.tavrin", false, "plain.tavrin"},
      {"noextension", true, "noextension"},
      {"folder\\", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileBaseName(c.path, c.strip), c.expected) << c.path;
}

TEST(TextHelpers, MinnesotaCodeDigitsJoinedByDashes) {
  EXPECT_EQ(FormatMinnesotaCode(111), "1-1-1");
  EXPECT_EQ(FormatMinnesotaCode(123), "1-2-3");
  EXPECT_EQ(FormatMinnesotaCode(10), "1-0");
  EXPECT_EQ(FormatMinnesotaCode(7), "7");
  EXPECT_EQ(FormatMinnesotaCode(0), "");
  EXPECT_EQ(FormatMinnesotaCode(-12), "");
}
