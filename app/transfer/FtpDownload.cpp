#include "app/transfer/FtpDownload.h"

#include "app/settings/FolderSettings.h"
#include "app/transfer/FtpDownloadServer.h"
#include "app/transfer/TransferTexts.h"
#include "platform/paths/Paths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace ftp = tavrin::ftp;

namespace {

void Show(const std::function<void(const QString&)>& notice, const QString& text) {
  if (notice) notice(text);
}

std::vector<std::string> WithExtension(const std::vector<std::string>& names, const char* extension) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    const std::string safe = tavrin::paths::FinalComponent(name);
    if (!safe.empty() && safe == name && ftp::HasExtension(safe, extension)) out.push_back(safe);
  }
  return out;
}

void RemoveLocal(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
}

}  // namespace

FtpDownloadResult DownloadServerRecords(RecordImporter& importer, const fs::path& temporaryFolder,
                                        const std::function<void(const QString&)>& notice) {
  FtpDownloadResult result;
  Show(notice, FormatString(kStringConnecting, {kFtpTargetName}));
  ftp::FtpServer server;
  std::vector<std::string> names;
  if (!ReadFtpDownloadServer(server) || !ftp::ListNames(server, names).ok) {
    result.failure = FormatString(kStringConnectFailed, {kFtpTargetName});
    return result;
  }
  result.connected = true;
  int counter = 1;

  for (const std::string& name : WithExtension(names, ".tavrin")) {
    Show(notice, FormatString(kStringReceivingNumber, {QString::number(counter++)}));
    const fs::path local = temporaryFolder / name;
    if (!ftp::Download(server, name, local).ok) break;  // the rest stays on the server
    if (importer.ImportDeviceRecordFile(local)) {
      ++result.imported;
      ftp::Delete(server, name);
    }
    RemoveLocal(local);
  }

  QString records;
  GetDataPathSetting(records);
  const fs::path recordsFolder = records.toStdString();
  for (const std::string& iniName : WithExtension(names, ".ini")) {
    Show(notice, FormatString(kStringReceivingNumber, {QString::number(counter++)}));
    const std::string base = iniName.substr(0, iniName.find('.'));
    if (base.empty()) continue;
    const fs::path localIni = recordsFolder / iniName;
    if (!ftp::Download(server, iniName, localIni).ok) break;
    const std::string recordName = base + ".tavrin";
    std::error_code error;
    const bool recordExisted = fs::exists(recordsFolder / recordName, error);
    // Without its record file the pair stays on the server for a later try.
    const bool fetched = ftp::Download(server, base + ".qelb", recordsFolder / recordName).ok;
    if (fetched && importer.ImportRecordIniSection(localIni, recordName)) {
      ++result.imported;
      ftp::Delete(server, base + ".qelb");
      ftp::Delete(server, iniName);
    } else if (fetched && !recordExisted) {
      RemoveLocal(recordsFolder / recordName);  // no row refers to it
    }
    RemoveLocal(localIni);
  }
  return result;
}
