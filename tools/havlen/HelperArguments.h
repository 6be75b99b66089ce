#pragma once
// The upload helper's command line: host, port, user, "-" (the password
// comes on standard input, never on a command line, where other users could
// read it), transfer mode (1 active, 0 passive), FTPS flag (0 or 1),
// certificate file or "none", then one local file per argument.

#include "platform/ftp/FtpClient.h"

#include <string>
#include <vector>

struct HelperArguments {
  tavrin::ftp::FtpServer server;
  std::vector<std::string> files;
};

// False with a reason that names no argument's value.
bool ParseHelperArguments(const std::vector<std::string>& arguments, HelperArguments& parsed, std::string& error);

// The line that tells the workstation every file was stored.
inline constexpr const char* kUploadSuccessLine = "Upload Files Success";
