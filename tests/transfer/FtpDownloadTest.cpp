// The FTP download against a real FTP server: device records and record
// pairs are fetched and imported, and a server file goes only after its
// import stored it. The imports are a test implementation that stores real
// record files and rows. Also the query for waiting files.
#include "app/settings/SettingsStore.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/FtpDownload.h"
#include "app/transfer/ServerFileQuery.h"
#include "app/transfer/TransferActivity.h"
#include "app/transfer/TransferTexts.h"
#include "platform/ftp/FtpClient.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/common/CaseNames.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QSettings>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

// Why a file whose server name cannot be a file name here stays on the server.
const QString kNotAFileName = QStringLiteral("ファイル名として使えない名前です。サーバに残します。");

// Stores what it is given, never over a file: device files copied into the
// records folder with a row, pairs as their record file under the section's
// name with a row. Names listed in refuse fail, as an import that could not
// store its record.
class StoringImporter : public RecordImporter {
 public:
  explicit StoringImporter(fs::path records) : records_(std::move(records)) {}
  ImportAnswer ImportDeviceRecordFile(const fs::path& file) override {
    const std::string name = file.filename().string();
    if (refuse.count(name) || fs::exists(records_ / name)) return {false, "refused by the test"};
    std::error_code error;
    fs::copy_file(file, records_ / name, error);
    RowValues row;
    row.path = QString::fromStdString(name);
    return {!error && AddRow(row) > 0, "not stored"};
  }
  ImportAnswer ImportRecordPair(const fs::path& recordFile, const fs::path& ini, const std::string& section) override {
    if (refuse.count(section) || fs::exists(records_ / section) || !fs::exists(ini)) return {false, "refused by the test"};
    std::error_code error;
    fs::copy_file(recordFile, records_ / section, error);
    QSettings file(QString::fromStdString(ini.string()), QSettings::IniFormat);
    RowValues row;
    row.path = QString::fromStdString(section);
    row.name = file.value(QString::fromStdString(section) + "/patient_name").toString();
    sections.push_back(section);
    return {!error && AddRow(row) > 0, "not stored"};
  }
  std::set<std::string> refuse;
  std::vector<std::string> sections;

 private:
  fs::path records_;
};

class FtpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = FreshRecordsFolder("download-records-" + std::to_string(++serial_));
    server_root_ = TempProfile::Current().Root() / ("download-server-" + std::to_string(serial_));
    fs::create_directories(server_root_);
  }
  void ServerFile(const std::string& name, const std::string& text) {
    std::ofstream(server_root_ / name, std::ios::binary) << text;
  }
  void DeviceFile(const std::string& name) {
    std::string bytes(880 + 2000, '\0');
    bytes[618] = '@';
    ServerFile(name, bytes);
  }
  void Pair(const std::string& iniName, const std::string& base, bool withRecord = true) {
    ServerFile(iniName, "[" + base + ".tavrin]\npatient_name=pair-" + base + "\n");
    if (withRecord) {
      ASSERT_TRUE(WriteRecord(server_root_ / (base + ".qelb"), 10));
    }
  }
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  void UseServer(int port, const QString& password = "s3cret") {
    ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", port, "tavrin", password));
  }
  FtpDownloadResult Download(RecordImporter& importer) {
    notices_.clear();
    return DownloadServerRecords(importer, [this](const QString& text) { notices_ << text; });
  }
  // Starts the server on the server folder, points the settings at it and runs the download.
  FtpDownloadResult DownloadFrom(RecordImporter& importer, FtpTestServer::Mode mode = FtpTestServer::Mode::Plain) {
    FtpTestServer server(server_root_, mode);
    if (!server.Started()) {
      ADD_FAILURE() << "the FTP server did not start";
      return {};
    }
    UseServer(server.Port());
    return Download(importer);
  }
  // The download's private folders left in the working folder.
  int WorkFoldersLeft() const {
    int left = 0;
    for (const auto& entry : fs::directory_iterator(tavrin::paths::WorkingFolder()))
      left += entry.path().filename().string().rfind("ftp-download-", 0) == 0 ? 1 : 0;
    return left;
  }
  // Files of the folder whose name is a partial file's.
  static int PartialFiles(const fs::path& folder) {
    int partial = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      partial += tavrin::paths::IsPartialFileName(entry.path().filename().string()) ? 1 : 0;
    return partial;
  }
  int RowCount() const { return QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(); }

  fs::path records_, server_root_;
  QStringList notices_;
  static inline int serial_ = 0;
};

TEST_F(FtpDownload, FetchesImportsAndEmptiesTheServer) {
  DeviceFile("A.tavrin");
  DeviceFile("B.tavrin");
  Pair("C.ini", "C");
  StoringImporter importer(records_);
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_TRUE(result.connected);
  EXPECT_EQ(result.imported, 3);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"A.tavrin", "B.tavrin", "C.tavrin"}));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_TRUE(Names(server_root_).empty());
  EXPECT_EQ(WorkFoldersLeft(), 0) << "the fetched copies are removed";
  const QStringList counted = notices_.filter(QStringLiteral("心電図ファイルを伝送中"));
  EXPECT_EQ(counted, (QStringList{FormatString(61478, {"1"}), FormatString(61478, {"2"}), FormatString(61478, {"3"})}));
  EXPECT_EQ(notices_.first(), FormatString(61480, {"FTP"}));
}

// The download's wait keeps the window's timers running, so the network
// counts as in use through every server operation, and no longer after.
TEST_F(FtpDownload, MarksTheNetworkInUseForEveryServerOperation) {
  DeviceFile("A.tavrin");
  Pair("C.ini", "C");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  StoringImporter importer(records_);
  std::vector<bool> marked;
  const FtpDownloadResult result = DownloadServerRecords(
      importer, [](const QString&) {},
      [&](const std::function<void()>& operation) {
        marked.push_back(IsTransferUnderWay());
        operation();
      });
  EXPECT_EQ(result.imported, 2);
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(std::count(marked.begin(), marked.end(), false), 0) << "of " << marked.size() << " operations";
  EXPECT_FALSE(IsTransferUnderWay());
}

TEST_F(FtpDownload, PairNameIsThePartBeforeTheFirstDot) {
  Pair("R.2024.ini", "R");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  StoringImporter importer(records_);
  EXPECT_EQ(Download(importer).imported, 1);
  EXPECT_EQ(importer.sections, (std::vector<std::string>{"R.tavrin"}));
  EXPECT_TRUE(fs::exists(records_ / "R.tavrin"));
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file").toString(), "pair-R");
}

TEST_F(FtpDownload, FilesWhoseImportFailedStayOnTheServer) {
  DeviceFile("A.tavrin");
  DeviceFile("bad.tavrin");
  Pair("P.ini", "P");
  Pair("Q.ini", "Q", false);
  StoringImporter importer(records_);
  importer.refuse = {"bad.tavrin", "P.tavrin"};
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(Names(server_root_), (std::set<std::string>{"bad.tavrin", "P.ini", "P.qelb", "Q.ini"}));
  EXPECT_EQ(Names(records_), (std::set<std::string>{"A.tavrin"})) << "a refused pair leaves no record without a row";
  EXPECT_EQ(RowCount(), 1);
  ASSERT_EQ(result.notImported.size(), 3) << result.notImported.join('\n').toStdString();
  EXPECT_EQ(result.notImported[0], "bad.tavrin：refused by the test");
  EXPECT_EQ(result.notImported[1], "P.ini：refused by the test");
  EXPECT_TRUE(result.notImported[2].startsWith("Q.ini：Q.qelbを受信できませんでした。サーバに残します。\n  ")) << result.notImported[2].toStdString();
  EXPECT_TRUE(DescribeDownloadFailures(result).endsWith(result.notImported.join('\n')));
}

TEST_F(FtpDownload, AFailedFileIsNamedAndTheNextOneStillComes) {
  DeviceFile("bad.tavrin");
  DeviceFile("good.tavrin");
  Pair("P.ini", "P");
  Pair("S.ini", "S");
  StoringImporter importer(records_);
  importer.refuse = {"bad.tavrin", "P.tavrin"};
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_EQ(result.imported, 2);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"good.tavrin", "S.tavrin"}));
  EXPECT_EQ(Names(server_root_), (std::set<std::string>{"bad.tavrin", "P.ini", "P.qelb"}));
  EXPECT_EQ(result.notImported, (QStringList{"bad.tavrin：refused by the test", "P.ini：refused by the test"}));
}

TEST_F(FtpDownload, ACutTransferLeavesNothingAndTheNextFileStillComes) {
  DeviceFile("cut-A.tavrin");
  DeviceFile("B.tavrin");
  Pair("cutT.ini", "cutT");
  StoringImporter importer(records_);
  const FtpDownloadResult result = DownloadFrom(importer, FtpTestServer::Mode::CutDownloads);
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"B.tavrin"})) << "nothing half-fetched is handed on";
  EXPECT_EQ(PartialFiles(records_), 0);
  EXPECT_EQ(WorkFoldersLeft(), 0);
  EXPECT_EQ(Names(server_root_), (std::set<std::string>{"cut-A.tavrin", "cutT.ini", "cutT.qelb"}));
  ASSERT_EQ(result.notImported.size(), 2) << result.notImported.join('\n').toStdString();
  EXPECT_TRUE(result.notImported[0].startsWith("cut-A.tavrin：cut-A.tavrinを受信できませんでした。サーバに残します。\n  "));
  EXPECT_TRUE(result.notImported[1].startsWith("cutT.ini：cutT.qelbを受信できませんでした。サーバに残します。\n  "));
}

TEST_F(FtpDownload, ServerNamesAreOnlyFinalComponents) {
  DeviceFile("..\\escape.tavrin");
  Pair("..\\up.ini", "..\\up");
  StoringImporter importer(records_);
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_EQ(result.imported, 0);
  EXPECT_TRUE(Names(records_).empty());
  EXPECT_FALSE(fs::exists(records_.parent_path() / "escape.tavrin"));
  EXPECT_EQ(Names(server_root_).size(), 3U) << "nothing was taken from the server";
  EXPECT_EQ(result.notImported, (QStringList{"..\\escape.tavrin：" + kNotAFileName,
                                             "..\\up.ini：" + kNotAFileName}));
}

struct HostileName {
  const char* label;
  std::string name;
  const char* shown;  // as the end message names it
};

void PrintTo(const HostileName& name, std::ostream* out) { *out << name.label; }

class HostileServerNames : public FtpDownload, public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileServerNames, AreRefusedNamedAndLeftOnTheServer) {
  const std::string& name = GetParam().name;
  DeviceFile(name + ".tavrin");
  Pair(name + ".ini", name);
  DeviceFile("good.tavrin");
  StoringImporter importer(records_);
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"good.tavrin"}));
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path <> 'good.tavrin'").toInt(), 0);
  EXPECT_EQ(Names(server_root_).size(), 3U) << "the hostile files stay on the server";
  const QString shown = QString::fromUtf8(GetParam().shown);
  EXPECT_EQ(result.notImported,
            (QStringList{shown + ".tavrin：" + kNotAFileName,
                         shown + ".ini：" + kNotAFileName}));
}

INSTANTIATE_TEST_SUITE_P(Names, HostileServerNames,
                         ::testing::Values(HostileName{"Tab", "a\tb", "a\\x09b"},
                                           HostileName{"ControlA", "a\x01" "b", "a\\x01b"},
                                           HostileName{"Escape", "a\x1b" "b", "a\\x1Bb"}),
                         [](const ::testing::TestParamInfo<HostileName>& info) { return std::string(info.param.label); });

// A line break inside a name breaks the listing itself: what it shows is
// named, and nothing reaches a stored name.
class LineBreakServerNames : public FtpDownload, public ::testing::WithParamInterface<HostileName> {};

TEST_P(LineBreakServerNames, NeverReachAStoredName) {
  DeviceFile(GetParam().name + ".tavrin");
  StoringImporter importer(records_);
  const FtpDownloadResult result = DownloadFrom(importer);
  EXPECT_EQ(result.imported, 0);
  EXPECT_TRUE(Names(records_).empty());
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Names(server_root_).size(), 1U);
  EXPECT_FALSE(result.notImported.isEmpty()) << "what the listing showed is named";
}

INSTANTIATE_TEST_SUITE_P(Names, LineBreakServerNames,
                         ::testing::Values(HostileName{"LineFeed", "evil\nname", ""},
                                           HostileName{"CarriageReturn", "evil\rname", ""}),
                         [](const ::testing::TestParamInfo<HostileName>& info) { return std::string(info.param.label); });

TEST_F(FtpDownload, NoServerOrARefusedLoginFetchesNothing) {
  DeviceFile("A.tavrin");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  const RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  StoringImporter importer(records_);
  for (const auto& configure : std::vector<std::function<void()>>{
           [&] { SetFtpDownloadSettings("FTP Download", "", server.Port(), "tavrin", "s3cret"); },
           [&] { UseServer(server.Port(), "wrong"); },
           [&] { UseServer(refusing.Port()); }}) {
    configure();
    const FtpDownloadResult result = Download(importer);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.failure, FormatString(61448, {"FTP"}));
  }
  EXPECT_EQ(Names(server_root_), (std::set<std::string>{"A.tavrin"}));
  EXPECT_EQ(RowCount(), 0);
}

TEST(FtpDownloadSettings, AddressDefaultsToNone) {
  QString ip, user, password;
  int32_t port = 0;
  {
    QSettings profile(tavrin::settings::ProfileFileName(), QSettings::IniFormat);
    profile.remove("Settings/FTP Download IP");
  }
  GetFtpDownloadSettings("FTP Download", ip, port, user, password);
  EXPECT_EQ(ip, "");
}

struct QueryCase {
  const char* name;
  std::vector<std::string> files;
  bool waiting;
};

class ServerFileQuery : public FtpDownload, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ServerFileQuery, FindsRecordFilesOnly) {
  for (const std::string& name : GetParam().files) ServerFile(name, "x");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  EXPECT_EQ(ServerHasRecordFiles(), GetParam().waiting);
}

TESTKIT_PRINT_CASES_BY_NAME(QueryCase)
INSTANTIATE_TEST_SUITE_P(Folders, ServerFileQuery,
                         ::testing::Values(QueryCase{"Empty", {}, false},
                                           QueryCase{"OtherFiles", {"a.txt", "b.qelb"}, false},
                                           QueryCase{"OnlyIni", {"a.ini"}, true},
                                           QueryCase{"DeviceRecord", {"a.txt", "X.TAVRIN"}, true}),
                         testkit::CaseNames());

TEST_F(FtpDownload, QueryOfAnUnreachableOrUnsetServerFindsNothing) {
  const RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  UseServer(refusing.Port());
  EXPECT_FALSE(ServerHasRecordFiles());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "", 21, "tavrin", "s3cret"));
  EXPECT_FALSE(ServerHasRecordFiles());
}

}  // namespace

namespace {

using transfertest::FtpTestServer;

// The client's download on its own: the file appears whole, private, and
// never in place of another.
class FtpClientDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = TempProfile::Current().Root() / ("client-download-" + std::to_string(++serial));
    serverRoot_ = root_ / "server";
    local_ = root_ / "local";
    fs::create_directories(serverRoot_);
    fs::create_directories(local_);
    fs::permissions(local_, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(serverRoot_ / "R.qelb", std::ios::binary) << std::string(5000, 'r');
    std::ofstream(serverRoot_ / "cut-R.qelb", std::ios::binary) << std::string(5000, 'c');
    oldMask_ = umask(022);
  }
  void TearDown() override { umask(oldMask_); }
  tavrin::ftp::FtpServer Server(int port) const {
    tavrin::ftp::FtpServer server;
    server.host = "127.0.0.1";
    server.port = port;
    server.user = "tavrin";
    server.password = "s3cret";
    return server;
  }
  static std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int Mode(const fs::path& file) { return static_cast<int>(fs::status(file).permissions() & fs::perms::mask); }

  fs::path root_, serverRoot_, local_;
  mode_t oldMask_ = 0;
};

TEST_F(FtpClientDownload, ANewFileTakesThePrivateModeWhateverTheUmask) {
  FtpTestServer server(serverRoot_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(tavrin::ftp::Download(Server(server.Port()), "R.qelb", local_ / "R.tavrin").ok);
  EXPECT_EQ(Text(local_ / "R.tavrin"), std::string(5000, 'r'));
  EXPECT_EQ(Mode(local_ / "R.tavrin"), 0600);
  // A folder shared with a group passes its group bits on, as every new file.
  const fs::path shared = local_ / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
  ASSERT_TRUE(tavrin::ftp::Download(Server(server.Port()), "R.qelb", shared / "R.tavrin").ok);
  EXPECT_EQ(Mode(shared / "R.tavrin"), 0660);
}

TEST_F(FtpClientDownload, AnExistingFileIsNeverReplaced) {
  std::ofstream(local_ / "R.tavrin", std::ios::binary) << "another record";
  FtpTestServer server(serverRoot_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  const tavrin::ftp::FtpResult result = tavrin::ftp::Download(Server(server.Port()), "R.qelb", local_ / "R.tavrin");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("R.tavrin"), std::string::npos) << result.message;
  EXPECT_EQ(Text(local_ / "R.tavrin"), "another record");
  EXPECT_EQ(std::distance(fs::directory_iterator(local_), fs::directory_iterator()), 1) << "nothing beside it";
}

TEST_F(FtpClientDownload, ACutTransferLeavesNothingUnderTheName) {
  FtpTestServer server(serverRoot_, FtpTestServer::Mode::CutDownloads);
  ASSERT_TRUE(server.Started());
  const tavrin::ftp::FtpResult result = tavrin::ftp::Download(Server(server.Port()), "cut-R.qelb", local_ / "R.tavrin");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.message.empty());
  EXPECT_TRUE(fs::is_empty(local_)) << "no file and no partial file";
}

TEST_F(FtpClientDownload, NamesWithControlCharactersOrFoldersSendNoCommand) {
  FtpTestServer server(serverRoot_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  for (const std::string name : {"R.qelb\r\nDELE R.qelb", "../R.qelb", "R\tx.qelb"}) {
    EXPECT_FALSE(tavrin::ftp::Download(Server(server.Port()), name, local_ / "x").ok) << name;
    EXPECT_FALSE(tavrin::ftp::Delete(Server(server.Port()), name).ok) << name;
  }
  EXPECT_TRUE(fs::exists(serverRoot_ / "R.qelb"));
  EXPECT_TRUE(fs::is_empty(local_));
}

}  // namespace
