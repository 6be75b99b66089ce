#pragma once
// The FTP download server of the settings ("FTP Download IP", " Port",
// " User", " Password"). An empty address means no server is configured:
// nothing connects until one is set.

#include "platform/ftp/FtpClient.h"

// False when no address is set.
bool ReadFtpDownloadServer(tavrin::ftp::FtpServer& server);
