/*
 * Drives text protection with a key kept in a file and checks three things: the form of a
 * protected block, the state a key file must be in to be accepted, and the blocks that come back
 * as NotOurs. Every test begins with the key file removed, so the first ProtectText in a test
 * makes a new one. Tests then spoil that file or the block and look at the status from
 * UnprotectText. The key's path is shared by all tests, so they depend on running one after
 * another.
 */
#include "platform/protect/Protect.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace tavrin::protect;

namespace {

class Protection : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    fs::remove(KeyFilePath(), error);
  }
};

// Puts 32 other bytes (1, 8, 15 up to 218) in the key's place, with the length and mode of a real
// key, so that only its content can make a block fail.
void WriteForeignKey() {
  fs::remove(KeyFilePath());
  std::ofstream out(KeyFilePath(), std::ios::binary);
  for (int i = 0; i < 32; ++i) out.put(static_cast<char>(i * 7 + 1));
  out.close();
  chmod(KeyFilePath().c_str(), 0600);
}

}  // namespace

TEST_F(Protection, RoundTripsUtf8Text) {
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("パスワード-pw", block), ProtectStatus::Ok);
  // The size counts UTF-8 bytes, not characters: 18 for this text, so 58 with the fixed 40.
  EXPECT_EQ(block.size(), 24u + 16u + std::string("パスワード-pw").size());
  std::string plain;
  ASSERT_EQ(UnprotectText(block, plain), ProtectStatus::Ok);
  EXPECT_EQ(plain, "パスワード-pw");
}

TEST_F(Protection, KeyFileIsCreatedOwnerOnlyEvenUnderAnOpenUmask) {
  // A cleared umask masks no permission bits, so the 0600 below must come from the code that makes
  // the file.
  const mode_t old = umask(0);
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("x", block), ProtectStatus::Ok);
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(KeyFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  EXPECT_EQ(KeyFilePath().parent_path(), TempProfile::Current().Config() / "vestmoran");
}

TEST_F(Protection, SameTextProtectsDifferentlyEachTime) {
  std::vector<uint8_t> first, second;
  ASSERT_EQ(ProtectText("same", first), ProtectStatus::Ok);
  ASSERT_EQ(ProtectText("same", second), ProtectStatus::Ok);
  EXPECT_NE(first, second);
}

TEST_F(Protection, KeyReadableByOthersIsRefused) {
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("secret", block), ProtectStatus::Ok);
  chmod(KeyFilePath().c_str(), 0644);
  std::vector<uint8_t> again;
  EXPECT_EQ(ProtectText("secret", again), ProtectStatus::KeyRefused);
  std::string plain;
  EXPECT_EQ(UnprotectText(block, plain), ProtectStatus::KeyRefused);
  EXPECT_TRUE(plain.empty());
  EXPECT_NE(std::string(DescribeStatus(ProtectStatus::KeyRefused)).find("0600"), std::string::npos);
}

TEST_F(Protection, KeyThatIsALinkIsRefused) {
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("secret", block), ProtectStatus::Ok);
  // The link leads to the same bytes with the same mode, so only being a link can cause the
  // refusal.
  const fs::path real = KeyFilePath().string() + ".real";
  fs::rename(KeyFilePath(), real);
  fs::create_symlink(real, KeyFilePath());
  std::string plain;
  EXPECT_EQ(UnprotectText(block, plain), ProtectStatus::KeyRefused);
  fs::remove(KeyFilePath());
  fs::remove(real);
}

TEST_F(Protection, AnotherUsersBlockIsNotOurs) {
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("secret", block), ProtectStatus::Ok);
  WriteForeignKey();
  std::string plain;
  EXPECT_EQ(UnprotectText(block, plain), ProtectStatus::NotOurs);
  EXPECT_TRUE(plain.empty());
}

TEST_F(Protection, DamagedOrShortBlocksAreNotOurs) {
  std::vector<uint8_t> block;
  ASSERT_EQ(ProtectText("secret", block), ProtectStatus::Ok);
  std::string plain;
  block.back() ^= 0x01;
  EXPECT_EQ(UnprotectText(block, plain), ProtectStatus::NotOurs);
  // One byte less than the 24 + 16 that even an empty text takes.
  EXPECT_EQ(UnprotectText(std::vector<uint8_t>(39, 0), plain), ProtectStatus::NotOurs);
  EXPECT_EQ(UnprotectText({}, plain), ProtectStatus::NotOurs);
}

TEST_F(Protection, WithoutAKeyNothingCanBeUnprotectedAndNoKeyIsMade) {
  std::string plain;
  // Sixty bytes are long enough for a block, so here the length is not the reason.
  EXPECT_EQ(UnprotectText(std::vector<uint8_t>(60, 1), plain), ProtectStatus::NotOurs);
  EXPECT_FALSE(fs::exists(KeyFilePath()));
}
