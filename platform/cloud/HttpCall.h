#pragma once
// One HTTPS request to a cloud service with fixed time-outs. The host names
// are the services' own; TAVRIN_CLOUD_SERVER ("http://127.0.0.1:5000" or
// "https://host:port") sends every connection to that server instead, with
// the same Host header and signature, so a local stand-in can answer.

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin::cloud {

inline constexpr long kConnectTimeoutSeconds = 15;
inline constexpr long kTransferTimeoutSeconds = 120;

struct HttpReply {
  bool sent = false;       // a reply came back (any status)
  long status = 0;
  std::string body;
  std::string transportError;  // libcurl's text when nothing came back
};

// Signing of a request with the service's keys (SigV4 by libcurl).
struct SigningKeys {
  std::string provider;  // "aws:amz:<region>:<service>"
  std::string accessKeyId;
  std::string secretKey;
};

struct HttpRequest {
  std::string method = "POST";
  std::string host;  // e.g. cognito-idp.ap-northeast-1.amazonaws.com
  std::string path = "/";
  std::vector<std::string> headers;
  std::string body;
  const SigningKeys* signing = nullptr;
};

// Applies the keys to a prepared handle: what every signed request does.
void ApplySigning(CURL* curl, const SigningKeys& keys);

// The URL the request goes to and the server override, applied to the handle.
std::string RequestUrl(CURL* curl, const std::string& host, const std::string& path,
                       curl_slist*& connectTo);

HttpReply Perform(const HttpRequest& request);

// While one lives, the requests its thread makes end by its deadline too
// (each keeps its own time-outs within it); one whose deadline has passed is
// not sent. Limits do not nest: the newest holds until it goes.
class RequestDeadline {
 public:
  explicit RequestDeadline(std::chrono::steady_clock::time_point deadline);
  ~RequestDeadline();
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;
};

}  // namespace tavrin::cloud
