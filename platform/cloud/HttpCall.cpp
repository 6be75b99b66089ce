#include "platform/cloud/HttpCall.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace tavrin::cloud {

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

using Clock = std::chrono::steady_clock;
thread_local Clock::time_point threadDeadline = Clock::time_point::max();

// Milliseconds left before the thread's deadline, at most limitMs.
long MillisecondsWithin(long limitMs) {
  if (threadDeadline == Clock::time_point::max()) return limitMs;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(threadDeadline - Clock::now()).count();
  return static_cast<long>(std::min<long long>(limitMs, std::max<long long>(left, 0)));
}

struct Override {
  std::string scheme;    // "http" or "https"
  std::string hostPort;  // "127.0.0.1:5000"
};

// TAVRIN_CLOUD_SERVER, read at each call so tests can set it per test.
bool ServerOverride(Override& out) {
  const char* text = std::getenv("TAVRIN_CLOUD_SERVER");
  if (text == nullptr || *text == '\0') return false;
  const std::string value(text);
  const size_t separator = value.find("://");
  if (separator == std::string::npos) return false;
  out.scheme = value.substr(0, separator);
  out.hostPort = value.substr(separator + 3);
  while (!out.hostPort.empty() && out.hostPort.back() == '/') out.hostPort.pop_back();
  return (out.scheme == "http" || out.scheme == "https") && !out.hostPort.empty();
}

}  // namespace

RequestDeadline::RequestDeadline(Clock::time_point deadline) { threadDeadline = deadline; }
RequestDeadline::~RequestDeadline() { threadDeadline = Clock::time_point::max(); }

void ApplySigning(CURL* curl, const SigningKeys& keys) {
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, keys.provider.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, keys.accessKeyId.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, keys.secretKey.c_str());
}

std::string RequestUrl(CURL* curl, const std::string& host, const std::string& path,
                       curl_slist*& connectTo) {
  Override server;
  if (!ServerOverride(server)) return "https://" + host + path;
  const std::string defaultPort = server.scheme == "https" ? "443" : "80";
  connectTo = curl_slist_append(connectTo, ("::" + server.hostPort).c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
  return server.scheme + "://" + host + path;
}

HttpReply Perform(const HttpRequest& request) {
  HttpReply reply;
  // Host names are built from settings (region, bucket): nothing in them may
  // send the request, and the password in it, anywhere else.
  const bool usableHost = !request.host.empty() && std::all_of(request.host.begin(), request.host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
  if (!usableHost) {
    reply.transportError = "the service address made from the settings is not usable: " + request.host;
    return reply;
  }
  const long transferMs = MillisecondsWithin(kTransferTimeoutSeconds * 1000);
  if (transferMs <= 0) {
    reply.transportError = "the time for the transfer has run out";
    return reply;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    reply.transportError = "cannot start a network request";
    return reply;
  }
  CURL* c = curl.get();
  curl_slist* connectTo = nullptr;
  curl_slist* headers = nullptr;
  const std::string url = RequestUrl(c, request.host, request.path, connectTo);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutSeconds * 1000, transferMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, transferMs);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method != "GET") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
  }
  for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (request.signing != nullptr) ApplySigning(c, *request.signing);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) {
    reply.sent = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  } else {
    reply.transportError = curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_slist_free_all(connectTo);
  return reply;
}

}  // namespace tavrin::cloud
