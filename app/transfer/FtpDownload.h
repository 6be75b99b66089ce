#pragma once
// The record manager's FTP download: every device record ("*.tavrin") and
// every record pair ("<base>.ini" with "<base>.qelb") waiting in the login
// folder of the FTP download server is fetched into a private work folder
// and handed to the imports, which alone place records in the records
// folder. A server file is deleted only after its import stored it. A file
// that fails (a name that is not a plain file name, a transfer cut off, an
// import that refused it) stays on the server and is named with the reason;
// the download goes on with the next file.
//
// Runs on the caller's thread, except that each server operation goes
// through the caller's network wait: the record manager runs it on a worker
// while the window keeps painting. Each operation is bounded by the FTP
// time-outs. The network counts as in use (TransferUnderWay) for the whole
// download.

#include "app/transfer/WindowPaintingWait.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

// What an import made of a fetched file.
struct ImportAnswer {
  bool stored = false;
  QString why;  // for the user when not stored
};

// The two imports the download hands its files to. The fetched files lie in
// the download's private work folder and are removed after the call.
class RecordImporter {
 public:
  virtual ~RecordImporter() = default;
  // A device record file.
  virtual ImportAnswer ImportDeviceRecordFile(const std::filesystem::path& file) = 0;
  // A record pair: the record file (the fetched "<base>.qelb") and the
  // export.ini-style file whose section (named "<base>.tavrin") carries its row.
  virtual ImportAnswer ImportRecordPair(const std::filesystem::path& recordFile, const std::filesystem::path& iniFile,
                                        const std::string& section) = 0;
};

struct FtpDownloadResult {
  bool connected = false;
  int imported = 0;
  QString failure;          // for the user when not connected; empty otherwise
  QStringList notImported;  // "<server file>：<why>" (a cause indented on the lines after), in the order met
};

// notice shows the connecting and per-file texts (may be empty); wait runs
// each server operation (empty: on this thread).
FtpDownloadResult DownloadServerRecords(RecordImporter& importer, const std::function<void(const QString&)>& notice,
                                        const NetworkWait& wait = {});

// The end message naming every file that was not imported; empty when none.
QString DescribeDownloadFailures(const FtpDownloadResult& result);
