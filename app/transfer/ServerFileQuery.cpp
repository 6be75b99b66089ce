#include "app/transfer/ServerFileQuery.h"

#include "app/transfer/FtpDownloadServer.h"

#include <algorithm>

bool ServerHasRecordFiles() {
  tavrin::ftp::FtpServer server;
  if (!ReadFtpDownloadServer(server)) return false;
  std::vector<std::string> names;
  if (!tavrin::ftp::ListNames(server, names).ok) return false;
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return tavrin::ftp::HasExtension(name, ".tavrin") || tavrin::ftp::HasExtension(name, ".ini");
  });
}
