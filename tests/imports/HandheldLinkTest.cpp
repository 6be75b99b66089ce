// The handheld link over a folder standing for the recorder's storage.
#include "platform/handheld/RemoteApi.h"
#include "tests/imports/ImportFilesSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HandheldLink, NoStorageFolderMeansNoConnection) {
  unsetenv(kHandheldFolderVariable);
  CRAPI::Disconnect();
  EXPECT_FALSE(CRAPI::Connect());
  setenv(kHandheldFolderVariable, (TempProfile::Current().Root() / "no-such-folder").c_str(), 1);
  EXPECT_FALSE(CRAPI::Connect());
  setenv(kHandheldFolderVariable, "relative/folder", 1);
  EXPECT_FALSE(CRAPI::Connect());
  unsetenv(kHandheldFolderVariable);
  EXPECT_FALSE(CRAPI::CopyFileFromDevice("\\ecg_data2\\a.tavrin", (TempProfile::Current().Root() / "x").string()));
  EXPECT_TRUE(CRAPI::FindFiles("\\ecg_data2\\*.tavrin").empty());
}

TEST(HandheldLink, ASecondConnectKeepsTheConnectionAndOneDisconnectEndsIt) {
  HandheldFolder handheld("handheld-connect");
  ASSERT_TRUE(CRAPI::Connect());
  unsetenv(kHandheldFolderVariable);
  EXPECT_TRUE(CRAPI::Connect()) << "already connected";
  CRAPI::Disconnect();
  EXPECT_FALSE(CRAPI::IsConnected());
  EXPECT_FALSE(CRAPI::Connect());
}

TEST(HandheldLink, ListsCopiesAndDeletesFilesOfAFolder) {
  HandheldFolder handheld("handheld-files");
  WriteBytesTo(handheld.root() / "ecg_print2" / "one.prtecg", {1, 2, 3});
  WriteBytesTo(handheld.root() / "ecg_print2" / "TWO.PRTECG", {});
  WriteBytesTo(handheld.root() / "ecg_print2" / "notes.txt", {9});
  std::filesystem::create_directories(handheld.root() / "ecg_print2" / "folder.prtecg");
  WriteBytesTo(handheld.root() / "ecg_print2" / "心電図.prtecg", {4});
  ASSERT_TRUE(CRAPI::Connect());
  std::vector<std::string> names = CRAPI::FindFiles("\\ecg_print2\\*.prtecg");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TWO.PRTECG", "one.prtecg", "心電図.prtecg"}));

  const auto local = TempProfile::Current().Root() / "handheld-local";
  std::filesystem::create_directories(local);
  EXPECT_TRUE(CRAPI::CopyFileFromDevice("\\ecg_print2\\one.prtecg", (local / "one.prtecg").string()));
  EXPECT_EQ(ReadBytesOf(local / "one.prtecg"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(CRAPI::CopyFileFromDevice("\\ecg_print2\\TWO.PRTECG", (local / "two").string())) << "an empty file copies";
  EXPECT_TRUE(std::filesystem::exists(local / "two"));
  EXPECT_TRUE(CRAPI::CopyFileFromDevice("\\ecg_print2\\心電図.prtecg", (local / "心電図.prtecg").string()));

  // A file that is not there leaves an empty local file; names never leave the storage folder.
  EXPECT_FALSE(CRAPI::CopyFileFromDevice("\\ecg_print2\\missing.prtecg", (local / "missing").string()));
  EXPECT_EQ(std::filesystem::file_size(local / "missing"), 0u);
  WriteBytesTo(TempProfile::Current().Root() / "outside.prtecg", {7});
  EXPECT_FALSE(CRAPI::CopyFileFromDevice("\\ecg_print2\\..\\..\\outside.prtecg", (local / "outside").string()));
  EXPECT_FALSE(CRAPI::DeleteFile("\\..\\outside.prtecg"));
  EXPECT_TRUE(std::filesystem::exists(TempProfile::Current().Root() / "outside.prtecg"));

  EXPECT_TRUE(CRAPI::DeleteFile("\\ecg_print2\\one.prtecg"));
  EXPECT_FALSE(std::filesystem::exists(handheld.root() / "ecg_print2" / "one.prtecg"));
  EXPECT_FALSE(CRAPI::DeleteFile("\\ecg_print2\\one.prtecg"));
  CRAPI::Disconnect();
}

}  // namespace
