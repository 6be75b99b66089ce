// export.ini as a profile file: binary values with their sum, names found in
// any case, CR LF lines in Shift_JIS, texts cut at 255 characters, and the
// other sections of an existing file kept.
#include "app/imports/PrivateProfile.h"
#include "tests/imports/ImportFilesSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::filesystem::path ProfilePath(const char* name) {
  const auto folder = TempProfile::Current().Root() / "profiles";
  std::filesystem::create_directories(folder);
  return folder / name;
}

std::string FileText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytesOf(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ProfileStruct, HexDigitsInMemoryOrderThenTheSum) {
  const int32_t value = 0x01020304;
  EXPECT_EQ(EncodeProfileStruct(&value, 4), "040302010A");
  const float one = 1.0F;
  EXPECT_EQ(EncodeProfileStruct(&one, 4), "0000803FBF");
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"040302010A", true}, {"040302010a", true}, {"040302010B", false},
                        {"0403020109", false}, {"04030201", false},   {"040302010A00", false},
                        {"0403020G0A", false}, {"", false}};
  for (const Case& c : cases) {
    int32_t read = -7;
    EXPECT_EQ(DecodeProfileStruct(c.text, &read, 4), c.accepted) << c.text;
    EXPECT_EQ(read, c.accepted ? 0x01020304 : -7) << c.text;
  }
}

TEST(PrivateProfile, WritesCrLfShiftJisAndReadsNamesInAnyCase) {
  const auto path = ProfilePath("layout.ini");
  std::filesystem::remove(path);
  PrivateProfile ini(path);
  ASSERT_TRUE(ini.Load()) << "a missing file reads as empty";
  ini.WriteString("rec1.tavrin", "patient_name", "山田 太郎");
  const int32_t hr = 72;
  ini.WriteStruct("rec1.tavrin", "ecg_hr", &hr, sizeof hr);
  ini.WriteString("rec2.tavrin", "patient_id", "  42  ");
  ASSERT_TRUE(ini.Save());
  const std::string expected = "[rec1.tavrin]\r\npatient_name=\x8E\x52\x93\x63 \x91\xBE\x98\x59\r\necg_hr=4800000048\r\n"
                               "[rec2.tavrin]\r\npatient_id=  42  \r\n";
  EXPECT_EQ(FileText(path), expected);

  PrivateProfile again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.GetString("REC1.TAVRIN", "Patient_Name"), "山田 太郎");
  int32_t read = 0;
  EXPECT_TRUE(again.GetStruct("Rec1.Tavrin", "ECG_HR", &read, sizeof read));
  EXPECT_EQ(read, 72);
  EXPECT_EQ(again.GetString("rec2.tavrin", "patient_id"), "42") << "blanks around a value are not kept";
  EXPECT_FALSE(again.GetString("rec2.tavrin", "patient_name").has_value());
  EXPECT_FALSE(again.GetString("rec3.tavrin", "patient_id").has_value());
  EXPECT_EQ(again.Sections(), (std::vector<std::string>{"rec1.tavrin", "rec2.tavrin"}));
}

TEST(PrivateProfile, AnExistingFileKeepsItsOtherSectionsAndRewritesKeysOfTheSameName) {
  const auto path = ProfilePath("existing.ini");
  { std::ofstream(path, std::ios::binary) << "; exported earlier\r\n[Old.tavrin]\r\necg_result=A\r\n\r\n[other.tavrin]\r\nx=1\r\n"; }
  PrivateProfile ini(path);
  ASSERT_TRUE(ini.Load());
  ini.WriteString("old.tavrin", "ECG_RESULT", "B");
  ini.WriteString("old.tavrin", "ecg_classify", "C");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(FileText(path),
            "; exported earlier\r\n[Old.tavrin]\r\nECG_RESULT=B\r\necg_classify=C\r\n\r\n[other.tavrin]\r\nx=1\r\n");
}

TEST(PrivateProfile, TextsAreCutAt255CharactersAndLineBreaksCannotStartALine) {
  const auto path = ProfilePath("long.ini");
  std::filesystem::remove(path);
  std::string japanese;
  for (int i = 0; i < 300; ++i) japanese += "心";
  PrivateProfile ini(path);
  ini.WriteString("r.tavrin", "patient_name", japanese);
  ini.WriteString("r.tavrin", "patient_item1", "first\r\n[evil]\r\nx=1");
  ASSERT_TRUE(ini.Save());
  PrivateProfile again(path);
  ASSERT_TRUE(again.Load());
  std::string cut;
  for (int i = 0; i < 255; ++i) cut += "心";
  EXPECT_EQ(again.GetString("r.tavrin", "patient_name"), cut);
  EXPECT_EQ(again.Sections(), (std::vector<std::string>{"r.tavrin"}));
  EXPECT_EQ(again.GetString("r.tavrin", "patient_item1"), "first  [evil]  x=1");
}

TEST(PrivateProfile, ACharacterShiftJisCannotHoldIsWrittenAsAQuestionMark) {
  const auto path = ProfilePath("emoji.ini");
  std::filesystem::remove(path);
  PrivateProfile ini(path);
  ini.WriteString("r.tavrin", "patient_name", "A\xF0\x9F\x98\x80" "B");
  ASSERT_TRUE(ini.Save());
  PrivateProfile again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.GetString("r.tavrin", "patient_name"), "A?B");
}

}  // namespace
