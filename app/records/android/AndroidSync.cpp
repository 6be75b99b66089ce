#include "app/records/android/AndroidSync.h"

#include "app/records/android/AndroidAdb.h"
#include "app/records/android/AndroidImport.h"
#include "app/records/android/FolderTools.h"
#include "app/records/android/PatientInfoList.h"
#include "app/review/StringTable.h"
#include "app/settings/TransferSettings.h"
#include "platform/paths/Paths.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>

namespace {

constexpr int kSyncFailedText = 61506;  // "同期できませんでした"
constexpr const char* kPatientListName = "PatientInfo_List.xml";

std::atomic<bool> syncRunning{false};

// The caller's progress window, closed once whichever way the sync ends.
class ClosingOnce : public AndroidSyncProgress {
 public:
  explicit ClosingOnce(AndroidSyncProgress& window) : window_(window) {}
  void PostPosition(int position) override {
    if (!closed_) window_.PostPosition(position);
  }
  void Close() override {
    if (!closed_) window_.Close();
    closed_ = true;
  }

 private:
  AndroidSyncProgress& window_;
  bool closed_ = false;
};

// The pulled files' own private folder; the XML and text files go first, as
// the sync's clean-up step says, then the folder with whatever is left.
class PullFolder {
 public:
  PullFolder() : folder_(kTabletPullFolderPrefix) {}
  ~PullFolder() {
    if (!folder_.path().empty()) DeleteXmlAndTxtFiles(folder_.path());
  }
  const std::filesystem::path& Path() const { return folder_.path(); }

 private:
  tavrin::paths::PrivateWorkFolder folder_;
};

const char* Reason(AndroidImportResult result) {
  switch (result) {
    case AndroidImportResult::Discarded: return "心電図の記録がありません";
    case AndroidImportResult::Unreadable: return "ファイルを読み込めませんでした";
    case AndroidImportResult::Failed: return "保存できませんでした";
    case AndroidImportResult::TooLong: return "記録時間が長すぎます";
    case AndroidImportResult::ShortOfSamples: return "波形データが記録時間に足りません";
    case AndroidImportResult::Stored: break;
  }
  return "";
}

// The store's own words where it gave them (all free names used up, say),
// on the entry's one line.
std::string ReasonOf(const AndroidImportOutcome& outcome) {
  if (outcome.failure.isEmpty()) return Reason(outcome.result);
  return QString(outcome.failure).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
}

// A name as the tablet wrote it, its control characters shown as '?'.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

QString FailureText(const char* detail) {
  return LoadString(kSyncFailedText) + QStringLiteral("\n") + QString::fromUtf8(detail);
}

// A heading and its lines, or nothing when there are no lines.
QString Block(const QString& heading, const std::vector<std::string>& lines) {
  if (lines.empty()) return QString();
  QString text = heading;
  for (const std::string& line : lines) text += QStringLiteral("\n") + QString::fromUtf8(line.c_str());
  return text;
}

const QString kNotStoredHeading = QStringLiteral("次の記録は取り込まれませんでした（タブレットでは未転送のままです）:");

// What a sync whose list could not be written back stored all the same:
// the records are kept, and the next sync marks their entries on the tablet.
QString StoredDespiteTheList(const AndroidSyncReport& report) {
  QString text = Block(QStringLiteral("\n\n次の記録は保存しました。タブレットでは未転送のままですが、"
                                      "次の同期で転送済みになります（もう一度取り込まれることはありません）:"),
                       report.storedLines);
  if (!report.notStored.empty()) text += QStringLiteral("\n\n") + Block(kNotStoredHeading, report.notStored);
  return text;
}

void RunSteps(AndroidSyncProgress& progress, AndroidSyncMessages& messages, const AndroidSyncOptions& options,
              AndroidSyncReport& report) {
  const PullFolder folder;
  if (folder.Path().empty()) {
    progress.Close();
    messages.Show(FailureText("作業フォルダを作成できませんでした"), AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::Failed;
    return;
  }
  int32_t markDeleted = 0;
  int32_t sendPatients = 0;
  GetAndroidDelSetting(markDeleted);
  GetAndroidTranmitSetting(sendPatients);
  progress.PostPosition(2);

  CAndroidAdb adb(options.programFolder, options.adbSilenceLimit);
  // A hung adb ends the sync with its failure message; nothing more is sent to the tablet.
  const auto fellSilent = [&](const QString& afterwards = QString()) {
    if (!adb.FellSilent()) return false;
    progress.Close();
    messages.Show(FailureText("adb が応答しなくなりました（タブレットとの接続を確認してください）") + afterwards,
                  AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::Failed;
    return true;
  };
  if (!adb.Init(folder.Path(), markDeleted != 0)) {
    progress.Close();
    messages.Show(FailureText("adb がプログラムフォルダにありません"), AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::NotConnected;
    return;
  }
  const int devices = adb.CountDevices();
  if (fellSilent()) return;
  if (devices != 1) {
    progress.Close();
    messages.Show(FailureText(devices == CAndroidAdb::kTabletNotAllowed
                                  ? "タブレットがこのコンピュータからの USB デバッグを許可していません。\n"
                                    "タブレットに表示される「USB デバッグを許可しますか？」で「許可」を選んでから、"
                                    "もう一度同期してください"
                              : devices < 0 ? "タブレットが接続されていません"
                                            : "複数のタブレットが接続されています"),
                  AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::NotConnected;
    return;
  }
  if (sendPatients != 0) {
    const std::filesystem::path list = folder.Path() / kPatientListName;
    WritePatientInfoList(list, options.database);
    adb.PushToTablet(list);
    std::error_code error;
    std::filesystem::remove(list, error);
  }
  progress.PostPosition(10);
  const bool listRead = adb.ReadFileList();
  if (fellSilent()) return;
  if (!listRead) {
    progress.Close();
    report.status = AndroidSyncStatus::NoList;
    return;
  }
  // New entries that an earlier sync stored but could not mark on the
  // tablet are marked now, never stored twice.
  report.alreadyStored = adb.SkipStoredEntries(
      [&](const std::string& name) { return TabletEntryStored(adb.TabletSerial(), name, options.database); });
  progress.PostPosition(15);
  report.pulled = adb.PullNewFiles();
  if (fellSilent()) return;
  progress.PostPosition(50);
  const std::vector<AndroidImportOutcome> outcomes =
      ImportAndroidFolder(adb.ReplaceNames(), folder.Path(), adb.TabletSerial(), 50, &progress, options.database);

  // The tablet's list is written only now, marking what was stored.
  std::vector<std::string> storedNames;
  for (const AndroidImportOutcome& outcome : outcomes) {
    if (outcome.result == AndroidImportResult::Stored) {
      storedNames.push_back(outcome.name);
      report.storedLines.push_back(outcome.name + " → " +
                                   std::filesystem::path(outcome.recordPath.toStdString()).filename().string());
    } else
      report.notStored.push_back(outcome.name + ": " + ReasonOf(outcome));
  }
  report.stored = static_cast<int>(storedNames.size());
  for (const AndroidListEntry& entry : adb.Entries()) {
    if (!entry.wanted || entry.alreadyStored) continue;
    if (entry.name.empty())
      report.notStored.push_back("\"" + Printable(entry.status + entry.rawName) + "\": ファイル名が正しくありません");
    else if (!entry.pulled)
      report.notStored.push_back(entry.name + ": タブレットから取得できませんでした");
  }
  const bool listWritten = adb.WriteFileList(storedNames);
  if (fellSilent(StoredDespiteTheList(report))) return;
  if (!listWritten) {
    progress.Close();
    messages.Show(FailureText("タブレットの記録一覧を更新できませんでした") + StoredDespiteTheList(report),
                  AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::Failed;
    return;
  }
  progress.PostPosition(100);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  progress.Close();
  report.status = AndroidSyncStatus::Done;
  if (!report.notStored.empty()) messages.Show(Block(kNotStoredHeading, report.notStored), AndroidSyncIcon::Information);
}

}  // namespace

AndroidSyncReport RunAndroidSync(AndroidSyncProgress& progress, AndroidSyncMessages& messages,
                                 const AndroidSyncOptions& options) {
  AndroidSyncReport report;
  bool expected = false;
  if (!syncRunning.compare_exchange_strong(expected, true)) {
    report.status = AndroidSyncStatus::Busy;
    return report;
  }
  ClosingOnce window(progress);
  try {
    RunSteps(window, messages, options, report);
  } catch (const std::exception&) {
    window.Close();
    messages.Show(LoadString(kSyncFailedText), AndroidSyncIcon::Stop);
    report.status = AndroidSyncStatus::Failed;
  }
  syncRunning = false;
  return report;
}
