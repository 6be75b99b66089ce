#include "app/imports/HandheldTransfer.h"

#include "app/imports/DeviceRecordImport.h"
#include "app/imports/NotImportedEntry.h"
#include "app/review/StringTable.h"
#include "platform/handheld/RemoteApi.h"
#include "platform/paths/Paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kReadingText = 61477;       // "心電ファイルを読込中..."
constexpr int kTransferringText = 61478;  // "%d心電図ファイルを伝送中......"
constexpr int kDeletePrepareText = 61481;
constexpr int kDeletingText = 61482;      // "PDAの第%d個印刷ファイル削除しています....."

const QString kNotAPlainName = QStringLiteral("ファイル名として使えない名前です。PDAに残します。");

QString Numbered(int text, int n) { return LoadString(text).replace(QStringLiteral("%d"), QString::number(n)); }

// Copies each handheld file of the pattern into a private folder and acts on
// it (the action says why a file was not stored, or nothing); the count of
// copies and every file not stored, with why.
HandheldTransfer FetchEach(const char* pattern, const NoticeSink& notice,
                           const std::function<QString(const fs::path& local)>& act) {
  HandheldTransfer result;
  if (!CRAPI::Connect()) return result;
  result.connected = true;
  if (notice) notice(LoadString(kReadingText));
  const std::string folder = std::string(pattern).substr(0, std::string(pattern).find_last_of('\\') + 1);
  tavrin::paths::PrivateWorkFolder local("handheld-");
  for (const std::string& name : CRAPI::FindFiles(pattern)) {
    const auto notStored = [&](const QString& why) { result.notStored << NotImportedEntry(name, why); };
    if (!tavrin::paths::IsPlainFileName(name)) {
      notStored(kNotAPlainName);
      continue;
    }
    if (local.path().empty()) {
      notStored(QStringLiteral("作業フォルダを作成できませんでした。"));
      continue;
    }
    const fs::path copy = local.path() / name;
    if (!CRAPI::CopyFileFromDevice(folder + name, copy.string())) {
      notStored(QStringLiteral("PDAから読み込めませんでした。"));
      continue;
    }
    ++result.copied;
    if (notice) notice(Numbered(kTransferringText, result.copied));
    if (const QString why = act(copy); !why.isEmpty()) notStored(why);
    std::error_code error;
    fs::remove(copy, error);
  }
  if (notice) notice(QString());
  CRAPI::Disconnect();
  return result;
}

}  // namespace

HandheldTransfer ImportHandheldRecords(const NoticeSink& notice, const ListRowSink& addRow) {
  return FetchEach(kHandheldRecordPattern, notice,
                   [&addRow](const fs::path& local) { return DescribeDeviceImport(ImportDeviceRecord(local, addRow)); });
}

HandheldTransfer FetchHandheldPrintFiles(const fs::path& folder, const NoticeSink& notice,
                                         const std::function<void(const PrintFileEntry&)>& stored) {
  return FetchEach(kHandheldPrintPattern, notice, [&](const fs::path& local) {
    PrintFileEntry entry;
    if (!ImportPrintFile(local, folder, entry))
      return QStringLiteral("完全な印刷ファイルではないか、保存できませんでした。");
    if (stored) stored(entry);
    return QString();
  });
}

HandheldTransfer DeleteHandheldPrintFiles(const NoticeSink& notice) {
  HandheldTransfer result;
  if (!CRAPI::Connect()) return result;
  result.connected = true;
  if (notice) notice(LoadString(kDeletePrepareText));
  for (const std::string& name : CRAPI::FindFiles(kHandheldPrintPattern)) {
    // A name that is not plain would name another file, or none: it stays.
    if (!tavrin::paths::IsPlainFileName(name)) {
      result.notStored << NotImportedEntry(name, kNotAPlainName);
      continue;
    }
    if (notice) notice(Numbered(kDeletingText, result.copied + 1));
    ++result.copied;
    if (!CRAPI::DeleteFile(std::string("\\ecg_print2\\") + name))
      result.notStored << NotImportedEntry(name, QStringLiteral("PDAから削除できませんでした。"));
  }
  if (notice) notice(QString());
  CRAPI::Disconnect();
  return result;
}
