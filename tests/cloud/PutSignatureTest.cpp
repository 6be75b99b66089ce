// The object store's put carries its own signature: computed here from the
// request as it arrived, step by step from the signing process (canonical
// request, string to sign, derived key), with OpenSSL rather than the
// client's signer. moto accepts any signature, so this is where a fault in
// the put's signing (the session token, the unsigned payload) shows.
#include "platform/cloud/CloudClient.h"
#include "tests/cloud/RecordingServer.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace tavrin::cloud;

std::string Hex(const unsigned char* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return Hex(digest, sizeof digest);
}

std::string Hmac(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

struct ArrivedRequest {
  std::string method, target;
  std::map<std::string, std::string> headers;  // lower-case names, trimmed values
};

ArrivedRequest Parse(const std::string& head) {
  ArrivedRequest request;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  std::istringstream first(line);
  first >> request.method >> request.target;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    request.headers[name] = value;
  }
  return request;
}

// The signature of the arrived request over the named headers.
std::string ExpectedSignature(const ArrivedRequest& request, const std::string& signedHeaders, const std::string& secret,
                              const std::string& region) {
  std::string canonicalHeaders;
  std::istringstream names(signedHeaders);
  for (std::string name; std::getline(names, name, ';');) canonicalHeaders += name + ":" + request.headers.at(name) + "\n";
  const size_t query = request.target.find('?');
  const std::string path = request.target.substr(0, query);
  const std::string canonical = request.method + "\n" + path + "\n" +
                                (query == std::string::npos ? "" : request.target.substr(query + 1)) + "\n" +
                                canonicalHeaders + "\n" + signedHeaders + "\n" + request.headers.at("x-amz-content-sha256");
  const std::string when = request.headers.at("x-amz-date");
  const std::string day = when.substr(0, 8);
  const std::string scope = day + "/" + region + "/s3/aws4_request";
  const std::string toSign = "AWS4-HMAC-SHA256\n" + when + "\n" + scope + "\n" + Sha256Hex(canonical);
  const std::string key = Hmac(Hmac(Hmac(Hmac("AWS4" + secret, day), region), "s3"), "aws4_request");
  const std::string signature = Hmac(key, toSign);
  return Hex(reinterpret_cast<const unsigned char*>(signature.data()), signature.size());
}

TEST(PutSignature, MatchesOneComputedFromTheArrivedRequest) {
  RecordingServer server;
  setenv("TAVRIN_CLOUD_SERVER", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  const StorageCredentials credentials{"ASIAEXAMPLEKEY", "s3cret/Key+With/Signs", "token/with+signs=="};
  const CallResult result =
      PutObject("ap-northeast-1", "ecg-bucket", "tech01/001-20240305 0915.xml", "<x/>", "text/xml", credentials);
  unsetenv("TAVRIN_CLOUD_SERVER");
  ASSERT_TRUE(result.ok) << result.message;
  const ArrivedRequest request = Parse(server.Head());
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.target, "/tech01/001-20240305%200915.xml");
  EXPECT_EQ(request.headers.at("host"), "ecg-bucket.s3.ap-northeast-1.amazonaws.com");
  EXPECT_EQ(request.headers.at("x-amz-content-sha256"), "UNSIGNED-PAYLOAD");
  EXPECT_EQ(request.headers.at("x-amz-security-token"), credentials.sessionToken);

  const std::string authorization = request.headers.at("authorization");
  const std::string credentialPart = "Credential=" + credentials.accessKeyId + "/" +
                                     request.headers.at("x-amz-date").substr(0, 8) + "/ap-northeast-1/s3/aws4_request";
  EXPECT_EQ(authorization.rfind("AWS4-HMAC-SHA256 " + credentialPart + ", ", 0), 0U) << authorization;
  const size_t signedAt = authorization.find("SignedHeaders=");
  const size_t signatureAt = authorization.find("Signature=");
  ASSERT_NE(signedAt, std::string::npos);
  ASSERT_NE(signatureAt, std::string::npos);
  const std::string signedHeaders = authorization.substr(signedAt + 14, authorization.find(',', signedAt) - signedAt - 14);
  EXPECT_EQ(signedHeaders, "content-type;host;x-amz-content-sha256;x-amz-date;x-amz-security-token")
      << "the session token and the payload rule are signed";
  EXPECT_EQ(authorization.substr(signatureAt + 10),
            ExpectedSignature(request, signedHeaders, credentials.secretKey, "ap-northeast-1"));
}

}  // namespace
