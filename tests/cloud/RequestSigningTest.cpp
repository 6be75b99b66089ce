// Request signing checked against the published worked examples of the
// signing process (fixed date, keys and request, known signature): moto
// accepts any signature, so this is where a signing fault shows.
#include "platform/cloud/HttpCall.h"
#include "tests/cloud/RecordingServer.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace tavrin::cloud;

std::string HeaderValue(const std::string& head, const std::string& name) {
  size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (head.compare(at, name.size() + 1, name + ":") == 0) {
      size_t start = at + name.size() + 1;
      while (start < head.size() && head[start] == ' ') ++start;
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return {};
}

struct WorkedExample {
  const char* name;
  const char* host;
  const char* path;
  std::vector<std::string> headers;
  SigningKeys keys;
  const char* authorization;
};

class RequestSigning : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(RequestSigning, GivesThePublishedSignature) {
  const WorkedExample& example = GetParam();
  RecordingServer server;
  setenv("TAVRIN_CLOUD_SERVER", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  HttpRequest request;
  request.method = "GET";
  request.host = example.host;
  request.path = example.path;
  request.headers = example.headers;
  request.signing = &example.keys;
  const HttpReply reply = Perform(request);
  unsetenv("TAVRIN_CLOUD_SERVER");
  ASSERT_TRUE(reply.sent) << reply.transportError;
  const std::string head = server.Head();
  EXPECT_EQ(HeaderValue(head, "Authorization"), example.authorization) << head;
  EXPECT_EQ(HeaderValue(head, "Host"), example.host) << "the request keeps the service's own host name";
}

TESTKIT_PRINT_CASES_BY_NAME(WorkedExample)
INSTANTIATE_TEST_SUITE_P(
    PublishedExamples, RequestSigning,
    ::testing::Values(
        WorkedExample{"IamListUsers", "iam.amazonaws.com", "/?Action=ListUsers&Version=2010-05-08",
                      {"Content-Type: application/x-www-form-urlencoded; charset=utf-8", "X-Amz-Date: 20150830T123600Z"},
                      {"aws:amz:us-east-1:iam", "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"},
                      "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/iam/aws4_request, "
                      "SignedHeaders=content-type;host;x-amz-date, "
                      "Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7"},
        WorkedExample{"S3GetObjectRange", "examplebucket.s3.amazonaws.com", "/test.txt",
                      {"Range: bytes=0-9",
                       "x-amz-content-sha256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                       "x-amz-date: 20130524T000000Z"},
                      {"aws:amz:us-east-1:s3", "AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
                      "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
                      "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
                      "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"}),
    testkit::CaseNames());

}  // namespace
