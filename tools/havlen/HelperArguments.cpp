#include "tools/havlen/HelperArguments.h"

#include <charconv>

namespace {

bool ReadNumber(const std::string& text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseHelperArguments(const std::vector<std::string>& arguments, HelperArguments& parsed, std::string& error) {
  if (arguments.size() < 7) {
    error = "usage: havlen host port user - mode(1 active, 0 passive) ftps(0/1) certificate|none file...";
    return false;
  }
  int port = 0;
  int mode = 0;
  int tls = 0;
  if (!ReadNumber(arguments[1], port) || port <= 0 || port > 65535) {
    error = "the port is not a number from 1 to 65535";
    return false;
  }
  if (arguments[3] != "-") {
    error = "the password is read from standard input: the fourth argument must be -";
    return false;
  }
  if (!ReadNumber(arguments[4], mode) || (mode != 0 && mode != 1)) {
    error = "the transfer mode is not 0 or 1";
    return false;
  }
  if (!ReadNumber(arguments[5], tls) || (tls != 0 && tls != 1)) {
    error = "the FTPS flag is not 0 or 1";
    return false;
  }
  parsed.server.host = arguments[0];
  parsed.server.port = port;
  parsed.server.user = arguments[2];
  parsed.server.passive = mode == 0;
  parsed.server.tls = tls == 1;
  parsed.server.certificateFile = parsed.server.tls && arguments[6] != "none" ? arguments[6] : std::string();
  parsed.files.assign(arguments.begin() + 7, arguments.end());
  return true;
}
