#pragma once
// One FTP server, spoken to with libcurl: plain FTP or explicit FTPS (AUTH
// TLS, protected data), passive or active. Every operation is one short
// session with fixed time-outs, so no caller waits longer than those.
// A name handed to an operation must be a plain file name of the login
// folder (paths::IsPlainFileName); any other is refused before a command is
// sent.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::ftp {

inline constexpr long kConnectTimeoutSeconds = 10;
inline constexpr long kResponseTimeoutSeconds = 20;
// A transfer that moves no byte for this long has stalled and ends.
inline constexpr long kStallSeconds = 30;

struct FtpServer {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  bool passive = true;
  bool tls = false;
  std::string certificateFile;  // trusted certificate for FTPS; empty: the system's
};

struct FtpResult {
  bool ok = false;
  std::string message;  // what failed, for the user
  int code = 0;         // the network library's result code (0: none)
};

// File names in the login folder, as the server lists them: callers refuse
// those that are not plain file names.
FtpResult ListNames(const FtpServer& server, std::vector<std::string>& names);

// Fetches a file of the login folder to a local path that must not exist
// yet. The bytes arrive beside it through the private-file writer (a new
// file's private mode) and take its name only when the transfer completed;
// a transfer cut off leaves nothing, and a file already under the name is
// never replaced (the download fails).
FtpResult Download(const FtpServer& server, const std::string& name, const std::filesystem::path& to);

FtpResult Delete(const FtpServer& server, const std::string& name);

// Stores the local file as name in the login folder: sent under a temporary
// name and renamed once complete, so the name never holds a partial file. A
// failed upload removes its temporary file when the server still answers
// (not after a failed connection or a time-out, so an unreachable server
// costs one connect time-out, not two; nor after a refused login, so a wrong
// password is tried once).
FtpResult Upload(const FtpServer& server, const std::filesystem::path& from, const std::string& name);

// The temporary name an upload of name uses.
std::string TemporaryUploadName(const std::string& name);

// True when the name ends with the extension (".tavrin"), letter case aside.
bool HasExtension(const std::string& name, const std::string& extension);

}  // namespace tavrin::ftp
