#pragma once
// The record manager's FTP download: every device record ("*.tavrin") and
// every record pair ("<base>.ini" with "<base>.qelb") waiting in the login
// folder of the FTP download server is fetched and imported; a server file
// is deleted only after its import stored it. Runs on the UI thread; each
// server operation is bounded by the FTP time-outs.

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

// The two imports the download hands its files to. Each returns whether the
// record was stored (record file and row).
class RecordImporter {
 public:
  virtual ~RecordImporter() = default;
  // A device record file (a local copy; the caller deletes it afterwards).
  virtual bool ImportDeviceRecordFile(const std::filesystem::path& file) = 0;
  // The section named recordName of the export.ini-style file, for the
  // record file recordName already placed in the records folder.
  virtual bool ImportRecordIniSection(const std::filesystem::path& iniFile, const std::string& recordName) = 0;
};

struct FtpDownloadResult {
  bool connected = false;
  int imported = 0;
  QString failure;  // for the user when not connected; empty otherwise
};

// notice shows the connecting and per-file texts (may be empty). Device
// files are fetched into temporaryFolder; pairs into the records folder.
FtpDownloadResult DownloadServerRecords(RecordImporter& importer, const std::filesystem::path& temporaryFolder,
                                        const std::function<void(const QString&)>& notice);
