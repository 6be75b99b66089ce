#include "app/imports/HandheldTransfer.h"

#include "app/imports/DeviceRecordImport.h"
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

QString Numbered(int text, int n) { return LoadString(text).replace(QStringLiteral("%d"), QString::number(n)); }

// Copies each handheld file of the pattern into a private folder and acts on
// it; the count of copies and the names whose action failed.
HandheldTransfer FetchEach(const char* pattern, const NoticeSink& notice,
                           const std::function<bool(const fs::path& local)>& act) {
  HandheldTransfer result;
  if (!CRAPI::Connect()) return result;
  result.connected = true;
  if (notice) notice(LoadString(kReadingText));
  const std::string folder = std::string(pattern).substr(0, std::string(pattern).find_last_of('\\') + 1);
  tavrin::paths::PrivateWorkFolder local("handheld-");
  for (const std::string& found : CRAPI::FindFiles(pattern)) {
    const std::string name = tavrin::paths::FinalComponent(found);
    if (name.empty() || local.path().empty()) continue;
    const fs::path copy = local.path() / name;
    if (!CRAPI::CopyFileFromDevice(folder + name, copy.string())) continue;
    ++result.copied;
    if (notice) notice(Numbered(kTransferringText, result.copied));
    if (!act(copy)) result.notStored << QString::fromStdString(name);
    std::error_code error;
    fs::remove(copy, error);
  }
  if (notice) notice(QString());
  CRAPI::Disconnect();
  return result;
}

}  // namespace

HandheldTransfer ImportHandheldRecords(const NoticeSink& notice, const ListRowSink& addRow) {
  return FetchEach(kHandheldRecordPattern, notice, [&addRow](const fs::path& local) {
    const DeviceImport result = ImportDeviceRecord(local, addRow);
    return result == DeviceImport::Imported || result == DeviceImport::AlreadyImported;
  });
}

HandheldTransfer FetchHandheldPrintFiles(const fs::path& folder, const NoticeSink& notice,
                                         const std::function<void(const PrintFileEntry&)>& stored) {
  return FetchEach(kHandheldPrintPattern, notice, [&](const fs::path& local) {
    PrintFileEntry entry;
    if (!ImportPrintFile(local, folder, entry)) return false;
    if (stored) stored(entry);
    return true;
  });
}

HandheldTransfer DeleteHandheldPrintFiles(const NoticeSink& notice) {
  HandheldTransfer result;
  if (!CRAPI::Connect()) return result;
  result.connected = true;
  if (notice) notice(LoadString(kDeletePrepareText));
  for (const std::string& found : CRAPI::FindFiles(kHandheldPrintPattern)) {
    const std::string name = tavrin::paths::FinalComponent(found);
    if (name.empty()) continue;
    if (notice) notice(Numbered(kDeletingText, result.copied + 1));
    ++result.copied;
    if (!CRAPI::DeleteFile(std::string("\\ecg_print2\\") + name)) result.notStored << QString::fromStdString(name);
  }
  if (notice) notice(QString());
  CRAPI::Disconnect();
  return result;
}
