// The batch worker against real servers: stored records exported and sent
// by FTP and to the cloud store, progress in order, cancel that stops before
// the next item, and the record manager's end handling.
#include "app/settings/FolderSettings.h"
#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/FTPUpload.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/RecordUpload.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/TransferTexts.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"
#include "tests/transfer/UploadServersTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

// The record manager's stand-in: receives the batch end message.
class Owner : public QWidget {
 public:
  bool event(QEvent* e) override {
    if (const auto* end = acquisition::AcquisitionEvent::From(e, kBatchEndMessage)) {
      ends.push_back({static_cast<int>(end->wParam()), static_cast<int>(end->lParam())});
      return true;
    }
    return QWidget::event(e);
  }
  std::vector<std::pair<int, int>> ends;
};

// Every status line the progress window shows, in order.
class StatusRecorder : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const auto* posted = acquisition::AcquisitionEvent::From(e, 0x0400 + 17);
    if (posted == nullptr) return false;
    auto* window = static_cast<CProgressDlg*>(watched);
    window->removeEventFilter(this);
    QCoreApplication::sendEvent(window, e);
    window->installEventFilter(this);
    if (posted->wParam() == kProgressShowPending) {
      lines << window->StatusText();
      shown.fetch_add(1);
    }
    return true;
  }
  // Window thread only.
  QStringList lines;
  // How many lines were shown; read by the worker thread.
  std::atomic<int> shown{0};
};

// The window shows only the latest line it was handed, so a worker that runs
// ahead of a busy window thread rightly skips lines. A stage hook that holds
// the worker at each stage until the window has shown the line of every
// stage before it makes each line show. The bound is a failure guard only.
std::function<void(BatchStage, int)> WaitForEachLineShown(const StatusRecorder& recorder) {
  return [&recorder, stagesBefore = 0](BatchStage, int) mutable {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorder.shown.load() < stagesBefore && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++stagesBefore;
  };
}

// A failure guard only; nothing here depends on how long a batch takes.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > 300000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Whether a process runs the FTP helper with this argument (the port of its
// destination, say).
bool HelperRunsWith(const std::string& argument) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(file, word, '\0');) words.push_back(word);
    if (words.empty() || fs::path(words[0]).filename() != kFtpHelperProgram) continue;
    for (const std::string& word : words)
      if (word == argument) return true;
  }
  return false;
}

class BatchWorker : public UploadServersTest {
 protected:
  void SetUp() override {
    StartServers("batch");
    if (HasFatalFailure()) return;
    worker_.helperFolder = HAVLEN_FOLDER;
    worker_.stageHook = nullptr;
    for (int i = 1; i <= 3; ++i) {
      RowValues values;
      values.name = QStringLiteral("患者%1").arg(i);
      paths_.push_back(StoreRecord(records_, "r" + std::to_string(serial_) + "-" + std::to_string(i) + ".tavrin", values));
    }
  }
  void TearDown() override {
    if (worker_.IsRunning()) worker_.Cancel(true);
  }
  bool UseCloud() {
    if (moto_ == nullptr || !moto_->Ready()) return false;
    const CloudAccount& a = moto_->Account();
    setenv("TAVRIN_CLOUD_SERVER", moto_->Endpoint().toUtf8().constData(), 1);
    return SetAwsCognitoSettings(QString::fromStdString(a.userId), QString::fromStdString(a.password),
                                 QString::fromStdString(a.region), QString::fromStdString(a.clientId),
                                 QString::fromStdString(a.userPoolId), QString::fromStdString(a.identityPoolId),
                                 QString::fromStdString(a.bucket));
  }
  void Fill() {
    worker_.Files().clear();
    worker_.ResultText().clear();
    for (size_t i = 0; i < paths_.size(); ++i) worker_.Files().push_back({paths_[i].string(), static_cast<int>(i), 0, {}});
  }
  // Runs a batch to its end message; the end's two results.
  std::pair<int, int> Run(int targets) {
    Fill();
    recorder_.lines.clear();
    recorder_.shown = 0;
    EXPECT_TRUE(worker_.StartUpload(&owner_, targets)) << worker_.ResultText().toStdString();
    EXPECT_FALSE(owner_.isEnabled()) << "the owner waits while the batch runs";
    if (worker_.ProgressWindow() != nullptr) worker_.ProgressWindow()->installEventFilter(&recorder_);
    const size_t before = owner_.ends.size();
    EXPECT_TRUE(WaitFor([&] { return owner_.ends.size() > before; }));
    return owner_.ends.empty() ? std::pair{-1, -1} : owner_.ends.back();
  }
  std::string XmlName(int i) const { return paths_[i].stem().string() + ".xml"; }
  // The closing lines that name the records not sent.
  QString Unsent(const std::vector<int>& items) const {
    QString text = QStringLiteral("次の記録は送信されていません:");
    for (int i : items) text += QStringLiteral("\r\n  ") + QString::fromStdString(paths_[i].filename().string());
    return text;
  }
  fs::path XmlPathFor(int i) const { return records_ / XmlName(i); }
  std::set<std::string> CloudKeys() const {
    std::set<std::string> keys;
    for (const auto& [key, size] : moto_->Objects(moto_->Account().bucket))
      if (key.find("/r" + std::to_string(serial_) + "-") != std::string::npos) keys.insert(key);
    return keys;
  }

  std::vector<fs::path> paths_;
  CProgressModual worker_;
  Owner owner_;
  StatusRecorder recorder_;
};

TEST_F(BatchWorker, ExportsUploadsByFtpAndReportsInOrder) {
  worker_.stageHook = WaitForEachLineShown(recorder_);
  EXPECT_EQ(Run(kTargetFtp), (std::pair{1, 0}));
  EXPECT_EQ(recorder_.lines,
            (QStringList{FormatString(61495, {QString::fromStdString(XmlName(0))}),
                         FormatString(61495, {QString::fromStdString(XmlName(1))}),
                         FormatString(61495, {QString::fromStdString(XmlName(2))}), FormatString(61480, {"FTP"})}));
  EXPECT_EQ(worker_.ProgressWindow()->Position(), 3) << "one step per export";
  EXPECT_EQ(worker_.ProgressWindow()->Maximum(), 6);
  EXPECT_EQ(FtpNames(), (std::set<std::string>{XmlName(0), XmlName(1), XmlName(2)}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 1, 0);
  EXPECT_TRUE(report.show);
  EXPECT_TRUE(report.success);
  EXPECT_EQ(report.text, FormatString(113, {"FTP"}));
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_EQ(worker_.ProgressWindow(), nullptr);
  for (const UploadFileItem& item : worker_.Files()) {
    EXPECT_EQ(item.state, kItemExported);
    EXPECT_FALSE(fs::exists(item.path)) << "the exported XML files are deleted at the end";
  }
  for (const fs::path& record : paths_) EXPECT_TRUE(fs::exists(record));
}

TEST_F(BatchWorker, RecordWithoutARowIsPassedOver) {
  tavrin::database::CDatabase db;
  ASSERT_TRUE(db.Open());
  ASSERT_TRUE(db.ExecuteSQL("DELETE FROM ecg_file WHERE ecg_file_path = ?", {QString::fromStdString(paths_[1].string())}));
  EXPECT_EQ(Run(kTargetFtp), (std::pair{1, 0}));
  EXPECT_EQ(worker_.ProgressWindow()->Position(), 2);
  const BatchEndReport report = FinishRecordUpload(&worker_, 1, 0);
  EXPECT_EQ(report.text, FormatString(113, {"FTP"}) + "\r\n" + QString::fromStdString(paths_[1].filename().string()) +
                             ": XMLファイルに書き出せませんでした（記録がデータベースに見つかりません）\r\n" + Unsent({1}))
      << "the record that could not be exported is named, with the reason: " << report.text.toStdString();
  EXPECT_EQ(worker_.Files()[1].state, kItemNotExported);
  EXPECT_EQ(worker_.Files()[1].path, paths_[1].string());
  EXPECT_EQ(FtpNames(), (std::set<std::string>{XmlName(0), XmlName(2)}));
}

TEST_F(BatchWorker, BareStoredNamesAreFoundInTheRecordsFolder) {
  tavrin::database::CDatabase db;
  ASSERT_TRUE(db.Open());
  ASSERT_TRUE(db.ExecuteSQL("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_path = ?",
                            {QString::fromStdString(paths_[0].filename().string()), QString::fromStdString(paths_[0].string())}));
  const std::vector<CheckedRecord> checked{{0, QString::fromStdString(paths_[0].filename().string())}};
  EXPECT_EQ(StoredRecordPath(checked[0].storedPath), paths_[0]);
  SetValidModeSettings(true, false, kUploadTargetFtp);
  SetValidModeSettings(false, false, kUploadTargetCloud);
  ASSERT_EQ(StartRecordUpload(&worker_, &owner_, checked), "");
  ASSERT_TRUE(WaitFor([&] { return !owner_.ends.empty(); }));
  EXPECT_EQ(owner_.ends.back(), (std::pair{1, 0}));
  EXPECT_EQ(FtpNames(), (std::set<std::string>{XmlName(0)}));
  FinishRecordUpload(&worker_, 1, 0);
}

TEST_F(BatchWorker, RefusedStartsSayWhy) {
  worker_.Files().clear();
  EXPECT_FALSE(worker_.StartUpload(&owner_, kTargetFtp)) << "an empty list";
  Fill();
  EXPECT_FALSE(worker_.StartUpload(nullptr, kTargetFtp)) << "no owner";
  ASSERT_TRUE(SetLinkmanSettings(1, "", 21, "tavrin", "s3cret", 0, false, "", "FTP"));
  EXPECT_FALSE(worker_.StartUpload(&owner_, kTargetFtp));
  EXPECT_EQ(worker_.ResultText(), FormatString(61448, {"FTP"}));
  worker_.ResultText().clear();
  EXPECT_FALSE(worker_.StartUpload(&owner_, kTargetFtp | kTargetCloud)) << "neither target is usable";
  EXPECT_EQ(worker_.ResultText(), FormatString(61448, {"FTP"}) + "\r\n" + FormatString(61448, {"Amazon S3"}));
  SetValidModeSettings(false, false, kUploadTargetFtp);
  SetValidModeSettings(false, false, kUploadTargetCloud);
  EXPECT_EQ(StartRecordUpload(&worker_, &owner_, {{0, QString::fromStdString(paths_[0].string())}}), FormatString(114, {}));
  EXPECT_TRUE(owner_.ends.empty());
  EXPECT_TRUE(owner_.isEnabled());
}

TEST_F(BatchWorker, CancelDuringTheExportStopsBeforeTheNextItem) {
  worker_.stageHook = [this](BatchStage stage, int index) {
    if (stage == BatchStage::Export && index == 1) worker_.RequestCancel();
  };
  EXPECT_EQ(Run(kTargetFtp), (std::pair{0, 0}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 0);
  EXPECT_EQ(report.text, Unsent({0, 1, 2})) << "no upload ran: every record is named as not sent";
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_TRUE(FtpNames().empty());
  EXPECT_EQ(worker_.Files()[1].state, kItemExported) << "the export under way ends";
  EXPECT_EQ(worker_.Files()[2].state, kItemNotExported) << "the next one does not start";
  EXPECT_FALSE(fs::exists(XmlPathFor(1))) << "its XML file is removed at the end";
}

TEST_F(BatchWorker, CancelButtonWaitsForTheWorkerAndReenablesTheOwner) {
  std::atomic<bool> pressed{false};
  worker_.stageHook = [&](BatchStage stage, int index) {
    if (stage == BatchStage::Export && index == 0) pressed.wait(false);
  };
  Fill();
  ASSERT_TRUE(worker_.StartUpload(&owner_, kTargetFtp));
  ASSERT_NE(worker_.ProgressWindow(), nullptr);
  EXPECT_TRUE(worker_.ProgressWindow()->isVisible());
  EXPECT_TRUE(worker_.ProgressWindow()->CancelEnabled());
  // The user presses the cancel button while the first export waits.
  worker_.stageHook = nullptr;
  std::thread release([&] {
    pressed = true;
    pressed.notify_all();
  });
  worker_.ProgressWindow()->findChild<QPushButton*>("cancel2")->click();
  release.join();
  EXPECT_FALSE(worker_.IsRunning());
  EXPECT_TRUE(owner_.isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !owner_.ends.empty(); }));
  EXPECT_EQ(owner_.ends.back(), (std::pair{0, 0}));
  FinishRecordUpload(&worker_, 0, 0);
  EXPECT_TRUE(FtpNames().empty());
}

// The cancel's wait runs out while the worker is held in the export of the
// second record: the user is told that no record was sent, and the worker,
// once it ends, removes the XML files it exported.
TEST_F(BatchWorker, ACancelThatLetsTheWorkerGoNamesTheRecordsAndItsFilesGo) {
  std::atomic<bool> released{false};
  worker_.cancelWait = std::chrono::milliseconds(100);
  worker_.stageHook = [&](BatchStage stage, int index) {
    if (stage == BatchStage::Export && index == 1) released.wait(false);
  };
  Fill();
  ASSERT_TRUE(worker_.StartUpload(&owner_, kTargetFtp));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(XmlPathFor(0)); }));
  worker_.ProgressWindow()->findChild<QPushButton*>("cancel2")->click();
  EXPECT_FALSE(worker_.IsRunning()) << "let go";
  ASSERT_TRUE(WaitFor([&] { return !owner_.ends.empty(); }));
  const BatchEndReport report = FinishRecordUpload(&worker_, owner_.ends.back().first, owner_.ends.back().second);
  EXPECT_TRUE(report.show);
  EXPECT_FALSE(report.success);
  EXPECT_EQ(report.text, Unsent({0, 1, 2}));
  released = true;
  released.notify_all();
  // It removes them one after the other: the wait is for both (the second
  // one is written after the release, before the first goes).
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(XmlPathFor(0)) && !fs::exists(XmlPathFor(1)); }))
      << "the worker removes its exports as it ends";
  EXPECT_TRUE(FtpNames().empty());
  for (const fs::path& record : paths_) EXPECT_TRUE(fs::exists(record));
}

TEST_F(BatchWorker, SendsToTheCloudUnderTheUserName) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  EXPECT_EQ(Run(kTargetFtp | kTargetCloud), (std::pair{1, 1}));
  EXPECT_EQ(CloudKeys(), (std::set<std::string>{"tech01/" + XmlName(0), "tech01/" + XmlName(1), "tech01/" + XmlName(2)}));
  EXPECT_EQ(worker_.ProgressWindow()->Position(), 6);
  const BatchEndReport report = FinishRecordUpload(&worker_, 1, 1);
  EXPECT_TRUE(report.success);
  EXPECT_EQ(report.text, FormatString(113, {"FTP"}) + "\r\n" + FormatString(113, {"Amazon S3"}));
  for (const UploadFileItem& item : worker_.Files()) EXPECT_EQ(item.state, kItemInCloud);
}

TEST_F(BatchWorker, CloudFailureAtALaterItemIsAFailure) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  worker_.stageHook = [this](BatchStage stage, int index) {
    if (stage == BatchStage::CloudItem && index == 1) fs::remove(XmlPathFor(1));
  };
  EXPECT_EQ(Run(kTargetCloud), (std::pair{0, 1})) << "the cloud part got past its first item";
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 1);
  EXPECT_FALSE(report.success) << "one record did not arrive: not the success box";
  EXPECT_EQ(report.text, FormatString(61593, {"3", "2"}) + "\nError: file is not exist\r\n" + Unsent({1, 2}));
  EXPECT_EQ(worker_.Files()[0].state, kItemInCloud);
  EXPECT_EQ(worker_.Files()[2].state, kItemExported);
  EXPECT_EQ(CloudKeys(), (std::set<std::string>{"tech01/" + XmlName(0)}));
}

TEST_F(BatchWorker, CancelDuringTheCloudUploadStopsBeforeTheNextItem) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  worker_.stageHook = [this](BatchStage stage, int index) {
    if (stage == BatchStage::CloudItem && index == 1) worker_.RequestCancel();
  };
  EXPECT_EQ(Run(kTargetCloud), (std::pair{0, 1}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 1);
  EXPECT_EQ(report.text, FormatString(61593, {"3", "1"}) + "\r\n" + Unsent({2}));
  EXPECT_FALSE(report.success);
  EXPECT_EQ(CloudKeys(), (std::set<std::string>{"tech01/" + XmlName(0), "tech01/" + XmlName(1)}))
      << "the item under way is put whole, the next is not started";
}

TEST_F(BatchWorker, CancelAsTheFtpUploadBeginsSendsNothingAndSkipsTheCloud) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  worker_.stageHook = [this](BatchStage stage, int) {
    if (stage == BatchStage::FtpUpload) worker_.RequestCancel();
  };
  EXPECT_EQ(Run(kTargetFtp | kTargetCloud), (std::pair{0, 0})) << "the helper does not start";
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 0);
  EXPECT_EQ(report.text, Unsent({0, 1, 2}));
  EXPECT_TRUE(FtpNames().empty());
  EXPECT_TRUE(CloudKeys().empty());
}

// The helper waits on a server that accepted its connection and never
// answers; the cancel button ends the helper (with whatever it started)
// instead of waiting for its time-outs, and the worker ends within the
// cancel's wait, which here stays below the helper's connect time-out.
TEST_F(BatchWorker, CancelEndsTheFtpHelperRunUnderWay) {
  SilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", silent.Port(), "tavrin", "s3cret", 0, false, "", "FTP"));
  worker_.cancelWait = std::chrono::seconds(8);
  Fill();
  ASSERT_TRUE(worker_.StartUpload(&owner_, kTargetFtp));
  ASSERT_TRUE(WaitFor([&] { return silent.OpenConnections() > 0; })) << "the helper never connected";
  ASSERT_TRUE(HelperRunsWith(std::to_string(silent.Port())));
  worker_.ProgressWindow()->findChild<QPushButton*>("cancel2")->click();
  EXPECT_FALSE(HelperRunsWith(std::to_string(silent.Port()))) << "the helper still waits on the server";
  EXPECT_FALSE(worker_.IsRunning());
  EXPECT_EQ(worker_.Files()[0].state, kItemExported) << "the worker ended and handed its list back, it was not let go";
  ASSERT_TRUE(WaitFor([&] { return !owner_.ends.empty(); }));
  EXPECT_EQ(owner_.ends.back(), (std::pair{0, 0}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 0);
  EXPECT_EQ(report.text, Unsent({0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(XmlPathFor(i)));
}

// While a batch runs the network counts as in use, so the window's periodic
// server query waits; once the batch is taken back the mark is gone.
TEST_F(BatchWorker, MarksTheNetworkInUseUntilTheBatchIsTakenBack) {
  std::atomic<bool> held{false}, released{false};
  worker_.stageHook = [&](BatchStage stage, int) {
    if (stage != BatchStage::FtpUpload) return;
    held = true;
    held.notify_all();
    released.wait(false);
  };
  EXPECT_FALSE(IsTransferUnderWay());
  Fill();
  ASSERT_TRUE(worker_.StartUpload(&owner_, kTargetFtp));
  held.wait(false);
  EXPECT_TRUE(IsTransferUnderWay()) << "held at the FTP upload";
  released = true;
  released.notify_all();
  ASSERT_TRUE(WaitFor([&] { return !owner_.ends.empty(); }));
  EXPECT_EQ(FinishRecordUpload(&worker_, owner_.ends.back().first, owner_.ends.back().second).text,
            FormatString(113, {"FTP"}));
  EXPECT_FALSE(IsTransferUnderWay());
}

TEST_F(BatchWorker, CloudSignInFailureCountsEveryItem) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  const CloudAccount& a = moto_->Account();
  SetAwsCognitoSettings(QString::fromStdString(a.userId), "Wrong-pass9!", QString::fromStdString(a.region),
                        QString::fromStdString(a.clientId), QString::fromStdString(a.userPoolId),
                        QString::fromStdString(a.identityPoolId), QString::fromStdString(a.bucket));
  EXPECT_EQ(Run(kTargetCloud), (std::pair{0, 0}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 0);
  EXPECT_TRUE(report.text.startsWith(FormatString(61593, {"3", "3"}) + "\nAuthentication failed: ")) << report.text.toStdString();
  for (const UploadFileItem& item : worker_.Files()) EXPECT_EQ(item.state, kItemExported);
}

TEST_F(BatchWorker, BothTargetsWithoutAnFtpDestinationStillSendToTheCloud) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  ASSERT_TRUE(SetLinkmanSettings(1, "", 21, "tavrin", "s3cret", 0, false, "", "FTP"));
  EXPECT_EQ(Run(kTargetFtp | kTargetCloud), (std::pair{0, 1}));
  const BatchEndReport report = FinishRecordUpload(&worker_, 0, 1);
  EXPECT_EQ(report.text, FormatString(113, {"Amazon S3"})) << "the FTP part is skipped without a text";
  EXPECT_TRUE(FtpNames().empty());
}

}  // namespace
