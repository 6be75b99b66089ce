#include "app/transfer/FtpDownload.h"

#include "app/imports/NotImportedEntry.h"
#include "app/transfer/FtpDownloadServer.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/TransferTexts.h"
#include "platform/paths/Paths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace ftp = tavrin::ftp;

namespace {

const QString kNotAFileName = QStringLiteral("ファイル名として使えない名前です。サーバに残します。");

class Download {
 public:
  Download(RecordImporter& importer, const std::function<void(const QString&)>& notice, const NetworkWait& wait)
      : importer_(importer), notice_(notice), wait_(wait) {}

  FtpDownloadResult Run() {
    Show(FormatString(kStringConnecting, {kFtpTargetName}));
    std::vector<std::string> names;
    if (!ReadFtpDownloadServer(server_) || !Network([&] { return ftp::ListNames(server_, names); }).ok) {
      result_.failure = FormatString(kStringConnectFailed, {kFtpTargetName});
      return result_;
    }
    result_.connected = true;
    const tavrin::paths::PrivateWorkFolder work("ftp-download-");
    if (work.path().empty()) {
      result_.failure = QStringLiteral("ダウンロード用の作業フォルダを作成できませんでした。\n%1")
                            .arg(QString::fromStdString(tavrin::paths::WorkingFolder().string()));
      return result_;
    }
    work_ = work.path();
    for (const std::string& name : names)
      if (ftp::HasExtension(name, ".tavrin")) DeviceRecord(name);
    for (const std::string& name : names)
      if (ftp::HasExtension(name, ".ini")) RecordPair(name);
    return result_;
  }

 private:
  void Show(const QString& text) {
    if (notice_) notice_(text);
  }
  void ShowNextFile() { Show(FormatString(kStringReceivingNumber, {QString::number(counter_++)})); }

  ftp::FtpResult Network(const std::function<ftp::FtpResult()>& operation) {
    ftp::FtpResult answer;
    const std::function<void()> run = [&] { answer = operation(); };
    if (wait_) wait_(run);
    else run();
    return answer;
  }

  // One entry of the end message: the server's name and why.
  void NotImported(const std::string& serverName, const QString& why) {
    result_.notImported << NotImportedEntry(serverName, why);
  }

  bool Fetch(const std::string& name, const fs::path& to, const std::string& listedName) {
    const ftp::FtpResult fetched = Network([&] { return ftp::Download(server_, name, to); });
    if (!fetched.ok)
      NotImported(listedName, QStringLiteral("%1を受信できませんでした。サーバに残します。\n%2")
                                  .arg(QString::fromStdString(name), QString::fromStdString(fetched.message)));
    return fetched.ok;
  }

  // The server's copies go once their record is stored; one that stays would
  // be fetched again by the next download.
  void DeleteOnServer(const std::string& name, const std::string& listedName) {
    const ftp::FtpResult deleted = Network([&] { return ftp::Delete(server_, name); });
    if (!deleted.ok)
      NotImported(listedName, QStringLiteral("取り込みましたが、サーバの%1を削除できませんでした。\n%2")
                                  .arg(QString::fromStdString(name), QString::fromStdString(deleted.message)));
  }

  static void RemoveLocal(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
  }

  void DeviceRecord(const std::string& name) {
    if (!tavrin::paths::IsPlainFileName(name)) {
      NotImported(name, kNotAFileName);
      return;
    }
    ShowNextFile();
    const fs::path local = work_ / name;
    if (!Fetch(name, local, name)) return;
    const ImportAnswer answer = importer_.ImportDeviceRecordFile(local);
    RemoveLocal(local);
    if (!answer.stored) {
      NotImported(name, answer.why);
      return;
    }
    ++result_.imported;
    DeleteOnServer(name, name);
  }

  void RecordPair(const std::string& iniName) {
    if (!tavrin::paths::IsPlainFileName(iniName)) {
      NotImported(iniName, kNotAFileName);
      return;
    }
    ShowNextFile();
    // The pair's name is the part of the INI file's name before its first ".".
    const std::string base = iniName.substr(0, iniName.find('.'));
    if (base.empty()) {
      NotImported(iniName, QStringLiteral("心電図ファイルの名前がありません。サーバに残します。"));
      return;
    }
    const std::string recordName = base + ".qelb";
    const fs::path localIni = work_ / iniName, localRecord = work_ / recordName;
    if (Fetch(iniName, localIni, iniName) && Fetch(recordName, localRecord, iniName)) {
      const ImportAnswer answer = importer_.ImportRecordPair(localRecord, localIni, base + ".tavrin");
      if (answer.stored) {
        ++result_.imported;
        DeleteOnServer(recordName, iniName);
        DeleteOnServer(iniName, iniName);
      } else {
        NotImported(iniName, answer.why);
      }
    }
    RemoveLocal(localIni);
    RemoveLocal(localRecord);
  }

  RecordImporter& importer_;
  const std::function<void(const QString&)>& notice_;
  const NetworkWait& wait_;
  ftp::FtpServer server_;
  fs::path work_;
  int counter_ = 1;
  FtpDownloadResult result_;
};

}  // namespace

FtpDownloadResult DownloadServerRecords(RecordImporter& importer, const std::function<void(const QString&)>& notice,
                                        const NetworkWait& wait) {
  // The caller's wait keeps the window's timers running: the server query
  // must not meet the download on the same server.
  TransferUnderWay underWay;
  return Download(importer, notice, wait).Run();
}

QString DescribeDownloadFailures(const FtpDownloadResult& result) {
  if (result.notImported.isEmpty()) return QString();
  return QStringLiteral("FTPサーバの次のファイルは取り込めませんでした：\n") +
         result.notImported.join(QLatin1Char('\n'));
}
