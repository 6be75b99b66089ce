// Havlen: uploads files to an FTP server for the workstation, which starts
// it with the destination and the files as arguments and the password on
// standard input, and reads what it prints. It prints no argument's value.

#include "tools/havlen/HelperArguments.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  HelperArguments parsed;
  std::string error;
  if (!ParseHelperArguments(arguments, parsed, error)) {
    std::cout << error << '\n';
    return 2;
  }
  std::getline(std::cin, parsed.server.password);
  if (!parsed.server.password.empty() && parsed.server.password.back() == '\r') parsed.server.password.pop_back();
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::cout << "the network library did not start\n";
    return 1;
  }
  const size_t count = parsed.files.size();
  bool allStored = true;
  for (size_t i = 0; i < count && allStored; ++i) {
    const std::filesystem::path file = parsed.files[i];
    const tavrin::ftp::FtpResult result = tavrin::ftp::Upload(parsed.server, file, file.filename().string());
    if (!result.ok) {
      std::cout << count << "件中" << i + 1 << "件目のファイル " << file.filename().string()
                << " を送信できませんでした: " << result.message << '\n';
      allStored = false;
    }
  }
  curl_global_cleanup();
  if (!allStored) return 1;
  std::cout << kUploadSuccessLine << '\n';
  return 0;
}
