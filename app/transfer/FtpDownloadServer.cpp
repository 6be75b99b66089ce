#include "app/transfer/FtpDownloadServer.h"

#include "app/settings/TransferSettings.h"

bool ReadFtpDownloadServer(tavrin::ftp::FtpServer& server) {
  QString host, user, password;
  int32_t port = 21;
  GetFtpDownloadSettings(QStringLiteral("FTP Download"), host, port, user, password);
  server = {};
  server.host = host.trimmed().toStdString();
  server.port = port;
  server.user = user.toStdString();
  server.password = password.toStdString();
  server.passive = true;
  return !server.host.empty();
}
