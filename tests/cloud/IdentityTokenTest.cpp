// The identity token's user name claim, read without a signature check.
#include "platform/cloud/IdentityToken.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavrin::cloud::DecodeBase64Url;
using tavrin::cloud::ReadTokenClaim;

std::string Base64Url(const std::string& bytes) {
  static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (const unsigned char c : bytes) {
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += alphabet[(buffer >> bits) & 63];
    }
  }
  if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
  return out;
}

std::string Token(const std::string& payload) {
  return Base64Url(R"({"typ":"JWT","alg":"RS256"})") + "." + Base64Url(payload) + ".c2lnbmF0dXJl";
}

struct ClaimCase {
  const char* name;
  std::string token;
  bool ok;
  std::string value;  // the user name, or a piece of the reason
};

class TokenClaim : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(TokenClaim, ReadsTheUserNameOrSaysWhyNot) {
  const ClaimCase& c = GetParam();
  std::string value = "unchanged", error;
  EXPECT_EQ(ReadTokenClaim(c.token, "cognito:username", value, error), c.ok);
  if (c.ok) {
    EXPECT_EQ(value, c.value);
  } else {
    EXPECT_EQ(value, "unchanged");
    EXPECT_NE(error.find(c.value), std::string::npos) << error;
  }
}

TESTKIT_PRINT_CASES_BY_NAME(ClaimCase)
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenClaim,
    ::testing::Values(
        ClaimCase{"PoolUserName", Token(R"({"sub":"1","cognito:username":"tech01","email":"a@b"})"), true, "tech01"},
        ClaimCase{"JapaneseName", Token(R"({"cognito:username":"山田"})"), true, "山田"},
        ClaimCase{"PaddedPayload", Token(R"({"cognito:username":"ab"})") , true, "ab"},
        ClaimCase{"MissingClaim", Token(R"({"sub":"1"})"), false, "no claim"},
        ClaimCase{"NumberClaim", Token(R"({"cognito:username":42})"), false, "not a string"},
        ClaimCase{"PayloadNotJson", Token("not json"), false, "not JSON"},
        ClaimCase{"EmptyToken", "", false, "not a JSON web token"},
        ClaimCase{"TwoParts", "abc.def", false, "not a JSON web token"},
        ClaimCase{"FourParts", "a.b.c.d", false, "not a JSON web token"},
        ClaimCase{"BadBase64", "eyJ0.!!!.sig", false, "not base64url"}),
    testkit::CaseNames());

TEST(Base64Url, DecodesWithAndWithoutPadding) {
  std::string bytes;
  ASSERT_TRUE(DecodeBase64Url("aGVsbG8", bytes));
  EXPECT_EQ(bytes, "hello");
  ASSERT_TRUE(DecodeBase64Url("aGVsbG8=", bytes));
  EXPECT_EQ(bytes, "hello");
  ASSERT_TRUE(DecodeBase64Url("-_8", bytes));
  EXPECT_EQ(bytes, std::string("\xfb\xff"));
  EXPECT_FALSE(DecodeBase64Url("a", bytes));
}

}  // namespace
