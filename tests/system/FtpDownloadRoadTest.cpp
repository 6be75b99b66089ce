// The record manager's FTP download against pyftpdlib, with the real
// imports and record database: records already in the records folder stay
// as they were, a garbage pair, a taken device name and a transfer cut off
// stay on the server and are named, what is stored is whole and private.
// And the window keeps painting while a server keeps silent.
#include "tests/system/RoadSupport.h"

#include "app/records/DocManageDlg.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/TransferTexts.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QTimer>
#include <QTreeWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using transfertest::FtpTestServer;

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class FtpDownloadRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    static int serial = 0;
    records_ = TempProfile::Current().Root() / ("ftp-road-records-" + std::to_string(++serial));
    serverRoot_ = TempProfile::Current().Root() / ("ftp-road-server-" + std::to_string(serial));
    fs::create_directories(records_);
    fs::permissions(records_, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(serverRoot_);
    SetDataPathSetting(QString::fromStdString(records_.string()));
    ASSERT_TRUE(EmptyRecordTable());
    oldMask_ = umask(022);
    StartApplication();
    manager_ = std::make_unique<CDocManageDlg>(&record_);
    manager_->showMessage = [this](const QString& text) { messages << text; };
    manager_->notice = [](const QString&) {};
  }
  void TearDown() override { umask(oldMask_); }
  void ServerFile(const std::string& name, const std::string& bytes) {
    std::ofstream(serverRoot_ / name, std::ios::binary) << bytes;
  }
  void ServerDeviceFile(const std::string& name) {
    const std::vector<uint8_t> bytes = DeviceFileBytes(DeviceFileContent{});
    ServerFile(name, std::string(bytes.begin(), bytes.end()));
  }
  void ServerPair(const std::string& base, const std::string& patient) {
    ServerFile(base + ".ini", "[" + base + ".tavrin]\npatient_name=" + patient + "\n");
    ASSERT_TRUE(transfertest::WriteRecord(serverRoot_ / (base + ".qelb"), 10));
  }
  int Rows() const { return QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(); }
  static int Mode(const fs::path& file) { return static_cast<int>(fs::status(file).permissions() & fs::perms::mask); }

  fs::path records_, serverRoot_;
  CECGInfo record_;
  std::unique_ptr<CDocManageDlg> manager_;
  mode_t oldMask_ = 0;
};

TEST_F(FtpDownloadRoad, NothingReplacedNothingHalfStoredEveryFailureNamed) {
  // Two records of the workstation whose names the server's files take.
  ASSERT_TRUE(transfertest::WriteRecord(records_ / "E.tavrin", 5));
  ASSERT_TRUE(transfertest::WriteRecord(records_ / "D.tavrin", 5));
  for (const char* name : {"E.tavrin", "D.tavrin"}) {
    transfertest::RowValues row;
    row.path = QString::fromStdString((records_ / name).string());
    ASSERT_GT(transfertest::AddRow(row), 0);
  }
  const std::string existingE = FileText(records_ / "E.tavrin"), existingD = FileText(records_ / "D.tavrin");

  ServerDeviceFile("N.tavrin");                   // a good device record
  ServerDeviceFile("D.tavrin");                   // its name is taken here
  ServerFile("X.tavrin", std::string(90, 'x'));   // not a device record
  ServerPair("E", "pair-E");                      // its name is taken here
  ServerFile("G.ini", "[G.tavrin]\npatient_name=garbage\n");
  ServerFile("G.qelb", std::string(90, 'g'));     // not a record file
  ServerPair("cutP", "cut-off");                  // its record file is cut off on the way
  ServerDeviceFile("bad\x01name.tavrin");         // a control character in the name

  FtpTestServer server(serverRoot_, FtpTestServer::Mode::CutDownloads);
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", server.Port(), "tavrin", "s3cret"));
  manager_->OnFtpDownload();

  EXPECT_TRUE(FileText(records_ / "E.tavrin") == existingE) << "an existing record is never replaced";
  EXPECT_TRUE(FileText(records_ / "D.tavrin") == existingD);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"D.tavrin", "E.tavrin", "E-2.tavrin", "N.tavrin"}))
      << "nothing half-stored, no partial file";
  EXPECT_EQ(Mode(records_ / "N.tavrin"), 0600);
  EXPECT_EQ(Mode(records_ / "E-2.tavrin"), 0600);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file WHERE ecg_file_path = 'E-2.tavrin'").toString(), "pair-E");
  EXPECT_EQ(manager_->List()->topLevelItemCount(), 2) << "the two stored records are listed";
  EXPECT_EQ(Names(serverRoot_), (std::set<std::string>{"D.tavrin", "X.tavrin", "G.ini", "G.qelb", "cutP.ini",
                                                       "cutP.qelb", "bad\x01name.tavrin"}))
      << "what was not stored stays on the server";

  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  QStringList lines = messages[0].split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.takeFirst(), "FTPサーバの次のファイルは取り込めませんでした：");
  // Each file's reason follows its name; a cause (the file's fault, the
  // server's answer) is indented on the line after.
  const std::vector<std::pair<QString, bool>> expected{
      {"D.tavrin：同じ名前の心電図ファイルがすでにあります。", false},
      {"X.tavrin：完全な心電計の記録ファイルではありません。", false},
      {"G.ini：完全な心電図ファイルではありません。", true},
      {"cutP.ini：cutP.qelbを受信できませんでした。サーバに残します。", true},
      {"bad\\x01name.tavrin：ファイル名として使えない名前です。サーバに残します。", false},
  };
  ASSERT_EQ(lines.size(), 7) << messages[0].toStdString();
  for (const auto& [entry, withCause] : expected) {
    const qsizetype at = lines.indexOf(entry);
    ASSERT_GE(at, 0) << entry.toStdString() << "\n" << messages[0].toStdString();
    if (!withCause) continue;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_TRUE(lines[at + 1].startsWith("  ") && !lines[at + 1].trimmed().isEmpty()) << messages[0].toStdString();
  }
}

// A record file that no row lists (what an import cut off between the file
// and its row used to leave) is left alone, and never keeps the server's
// record of that name out: the record is stored beside it and leaves the server.
TEST_F(FtpDownloadRoad, AFileNoRowListsNeverKeepsTheServersRecordOut) {
  std::ofstream(records_ / "N.tavrin") << "left without a row";
  ServerDeviceFile("N.tavrin");
  FtpTestServer server(serverRoot_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", server.Port(), "tavrin", "s3cret"));
  manager_->OnFtpDownload();

  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(Names(serverRoot_).empty());
  EXPECT_EQ(Names(records_), (std::set<std::string>{"N.tavrin", "N-2.tavrin"}));
  EXPECT_EQ(FileText(records_ / "N.tavrin"), "left without a row");
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(QueryValue("SELECT ecg_file_path FROM ecg_file").toString(), "N-2.tavrin");
  EXPECT_EQ(manager_->List()->topLevelItemCount(), 1);
}

// A server that takes the connection and never says a word.
class SilentServer {
 public:
  SilentServer() {
    listener_ = transfertest::LoopbackListener(4, port_);
    thread_ = std::thread([this] {
      const int client = accept(listener_, nullptr, nullptr);
      if (client >= 0) {
        client_ = client;
        connected_ = true;
      }
    });
  }
  ~SilentServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    if (client_ >= 0) close(client_);
    close(listener_);
  }
  int Port() const { return port_; }
  bool Connected() const { return connected_; }

 private:
  int listener_ = -1, port_ = 0;
  std::atomic<int> client_{-1};
  std::atomic<bool> connected_{false};
  std::thread thread_;
};

// Counts the paints of a widget that happen while the silent server holds a connection.
class PaintsWhileConnected : public QObject {
 public:
  explicit PaintsWhileConnected(const SilentServer& server) : server_(server) {}
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && server_.Connected()) ++paints;
    return QObject::eventFilter(watched, event);
  }

 private:
  const SilentServer& server_;
};

TEST_F(FtpDownloadRoad, TheWindowPaintsWhileTheServerKeepsSilent) {
  SilentServer server;
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", server.Port(), "tavrin", "s3cret"));
  manager_->show();
  PaintsWhileConnected counter(server);
  manager_->installEventFilter(&counter);
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, manager_.get(), [this] { manager_->update(); });
  repaint.start(50);
  manager_->OnFtpDownload();
  repaint.stop();
  EXPECT_GT(counter.paints, 0) << "the window painted while the download waited for the server";
  EXPECT_EQ(messages, QStringList{FormatString(kStringConnectFailed, {kFtpTargetName})});
  manager_->removeEventFilter(&counter);
}

}  // namespace
