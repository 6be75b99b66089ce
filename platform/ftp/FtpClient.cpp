#include "platform/ftp/FtpClient.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace tavrin::ftp {

namespace {

namespace fs = std::filesystem;

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

size_t AppendText(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

size_t WriteFile(char* data, size_t size, size_t count, void* target) {
  const int fd = *static_cast<int*>(target);
  return paths::WriteAllBytes(fd, data, size * count) ? size * count : 0;
}

size_t ReadFile(char* data, size_t size, size_t count, void* source) {
  return std::fread(data, size, count, static_cast<std::FILE*>(source)) * size;
}

// A host that could change what the URL means is refused.
bool UsableHost(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host)
    if (c == '/' || c == '@' || c == '?' || c == '#' || c == '\\' || c == ' ' || c == '[' || c == ']' ||
        static_cast<unsigned char>(c) < 0x20)
      return false;
  return true;
}

std::string Escape(CURL* curl, const std::string& name) {
  char* escaped = curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

struct Session {
  Handle curl{curl_easy_init(), curl_easy_cleanup};
  std::string error;
};

bool RefusedName(const std::string& name, FtpResult& result) {
  if (paths::IsPlainFileName(name)) return false;
  result.message = "not a usable file name: " + name;
  return true;
}

// A handle set up for the server and the name (empty: the login folder).
bool Prepare(Session& session, const FtpServer& server, const std::string& name, FtpResult& result) {
  if (!session.curl) {
    result.message = "cannot start a network request";
    return false;
  }
  if (!UsableHost(server.host) || server.port <= 0 || server.port > 65535) {
    result.message = "the server address is not usable";
    return false;
  }
  CURL* c = session.curl.get();
  const bool literalIpv6 = server.host.find(':') != std::string::npos;
  const std::string host = literalIpv6 ? "[" + server.host + "]" : server.host;
  const std::string url = "ftp://" + host + ":" + std::to_string(server.port) + "/" + Escape(c, name);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
  if (!server.passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  if (server.tls) {
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    if (!server.certificateFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, server.certificateFile.c_str());
  }
  return true;
}

// True when the failed session had a reply from the server and did not end
// by a connection failure or a time-out.
bool ServerStillAnswers(Session& session, CURLcode code) {
  long reply = 0;
  curl_easy_getinfo(session.curl.get(), CURLINFO_RESPONSE_CODE, &reply);
  return reply != 0 && code != CURLE_COULDNT_CONNECT && code != CURLE_COULDNT_RESOLVE_HOST &&
         code != CURLE_OPERATION_TIMEDOUT && code != CURLE_FTP_ACCEPT_TIMEOUT && code != CURLE_RECV_ERROR &&
         code != CURLE_SEND_ERROR && code != CURLE_GOT_NOTHING;
}

FtpResult Run(Session& session) {
  FtpResult result;
  const CURLcode code = curl_easy_perform(session.curl.get());
  result.code = code;
  result.ok = code == CURLE_OK;
  if (!result.ok) {
    long reply = 0;
    curl_easy_getinfo(session.curl.get(), CURLINFO_RESPONSE_CODE, &reply);
    result.message = curl_easy_strerror(code);
    if (reply != 0) result.message += " (server reply " + std::to_string(reply) + ")";
  }
  return result;
}

}  // namespace

bool HasExtension(const std::string& name, const std::string& extension) {
  if (name.size() <= extension.size()) return false;
  const std::string tail = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(extension[i])))
      return false;
  return true;
}

std::string TemporaryUploadName(const std::string& name) { return name + ".part"; }

FtpResult ListNames(const FtpServer& server, std::vector<std::string>& names) {
  Session session;
  FtpResult result;
  if (!Prepare(session, server, "", result)) return result;
  std::string listing;
  curl_easy_setopt(session.curl.get(), CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(session.curl.get(), CURLOPT_WRITEFUNCTION, AppendText);
  curl_easy_setopt(session.curl.get(), CURLOPT_WRITEDATA, &listing);
  result = Run(session);
  names.clear();
  if (!result.ok) return result;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
    start = end + 1;
  }
  return result;
}

FtpResult Download(const FtpServer& server, const std::string& name, const fs::path& to) {
  Session session;
  FtpResult result;
  if (RefusedName(name, result) || !Prepare(session, server, name, result)) return result;
  int error = 0;
  const bool placed = paths::WriteFileBeside(
      to, paths::Placement::KeepExisting,
      [&](int fd) {
        curl_easy_setopt(session.curl.get(), CURLOPT_WRITEFUNCTION, WriteFile);
        curl_easy_setopt(session.curl.get(), CURLOPT_WRITEDATA, &fd);
        result = Run(session);
        return result.ok;
      },
      error);
  if (!placed && (result.ok || result.message.empty())) result = {false, "cannot store " + to.string() + ": " + std::strerror(error)};
  return result;
}

FtpResult Delete(const FtpServer& server, const std::string& name) {
  Session session;
  FtpResult result;
  if (RefusedName(name, result) || !Prepare(session, server, "", result)) return result;
  curl_slist* commands = curl_slist_append(nullptr, ("DELE " + name).c_str());
  curl_easy_setopt(session.curl.get(), CURLOPT_QUOTE, commands);
  curl_easy_setopt(session.curl.get(), CURLOPT_NOBODY, 1L);
  result = Run(session);
  curl_slist_free_all(commands);
  return result;
}

FtpResult Upload(const FtpServer& server, const fs::path& from, const std::string& name) {
  FtpResult result;
  if (RefusedName(name, result)) return result;
  std::FILE* file = std::fopen(from.c_str(), "rb");
  if (file == nullptr) {
    result.message = "ファイルを読めません: " + from.string();
    return result;
  }
  std::error_code error;
  const auto size = fs::file_size(from, error);
  const std::string temporary = TemporaryUploadName(name);
  Session session;
  if (!Prepare(session, server, temporary, result)) {
    std::fclose(file);
    return result;
  }
  curl_slist* rename = curl_slist_append(nullptr, ("RNFR " + temporary).c_str());
  rename = curl_slist_append(rename, ("RNTO " + name).c_str());
  CURL* c = session.curl.get();
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFile);
  curl_easy_setopt(c, CURLOPT_READDATA, file);
  if (!error) curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename);
  result = Run(session);
  curl_slist_free_all(rename);
  std::fclose(file);
  // Best effort, and only on a server that still answers: one that could
  // not be reached, or stopped answering, would only make the caller wait
  // for another time-out. A refused login stored nothing, and trying the
  // same password again would only cost the server's penalty delay once
  // more and count as another failed login. The final name was never
  // written either way.
  const auto code = static_cast<CURLcode>(result.code);
  if (!result.ok && code != CURLE_LOGIN_DENIED && ServerStillAnswers(session, code)) Delete(server, temporary);
  return result;
}

}  // namespace tavrin::ftp
