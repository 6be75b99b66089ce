// The FTP download against a real FTP server: device records and record
// pairs are fetched and imported, and a server file goes only after its
// import stored it. The imports are a test implementation that stores real
// record files and rows. Also the query for waiting files.
#include "app/settings/SettingsStore.h"
#include "app/settings/TransferSettings.h"
#include "app/transfer/FtpDownload.h"
#include "app/transfer/ServerFileQuery.h"
#include "app/transfer/TransferTexts.h"
#include "tests/common/CaseNames.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QSettings>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

// Stores what it is given: device files copied into the records folder with
// a row, pairs as a row for the record already placed there. Names listed
// in refuse fail.
class StoringImporter : public RecordImporter {
 public:
  explicit StoringImporter(fs::path records) : records_(std::move(records)) {}
  bool ImportDeviceRecordFile(const fs::path& file) override {
    const std::string name = file.filename().string();
    if (refuse.count(name) || fs::exists(records_ / name)) return false;
    std::error_code error;
    fs::copy_file(file, records_ / name, error);
    RowValues row;
    row.path = QString::fromStdString(name);
    return !error && AddRow(row) > 0;
  }
  bool ImportRecordIniSection(const fs::path& ini, const std::string& recordName) override {
    if (refuse.count(recordName) || !fs::exists(records_ / recordName) || !fs::exists(ini)) return false;
    QSettings file(QString::fromStdString(ini.string()), QSettings::IniFormat);
    RowValues row;
    row.path = QString::fromStdString(recordName);
    row.name = file.value(QString::fromStdString(recordName) + "/patient_name").toString();
    sections.push_back(recordName);
    return AddRow(row) > 0;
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
    temporary_ = TempProfile::Current().Root() / ("download-temp-" + std::to_string(serial_));
    fs::create_directories(server_root_);
    fs::create_directories(temporary_);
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
    return DownloadServerRecords(importer, temporary_, [this](const QString& text) { notices_ << text; });
  }
  int RowCount() const { return QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(); }

  fs::path records_, server_root_, temporary_;
  QStringList notices_;
  static inline int serial_ = 0;
};

TEST_F(FtpDownload, FetchesImportsAndEmptiesTheServer) {
  DeviceFile("A.tavrin");
  DeviceFile("B.tavrin");
  Pair("C.ini", "C");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  StoringImporter importer(records_);
  const FtpDownloadResult result = Download(importer);
  EXPECT_TRUE(result.connected);
  EXPECT_EQ(result.imported, 3);
  EXPECT_EQ(Names(records_), (std::set<std::string>{"A.tavrin", "B.tavrin", "C.tavrin"}));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_TRUE(Names(server_root_).empty());
  EXPECT_TRUE(Names(temporary_).empty()) << "the local copies of device files are removed";
  const QStringList counted = notices_.filter(QStringLiteral("心電図ファイルを伝送中"));
  EXPECT_EQ(counted, (QStringList{FormatString(61478, {"1"}), FormatString(61478, {"2"}), FormatString(61478, {"3"})}));
  EXPECT_EQ(notices_.first(), FormatString(61480, {"FTP"}));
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
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  StoringImporter importer(records_);
  importer.refuse = {"bad.tavrin", "P.tavrin"};
  EXPECT_EQ(Download(importer).imported, 1);
  EXPECT_EQ(Names(server_root_), (std::set<std::string>{"bad.tavrin", "P.ini", "P.qelb", "Q.ini"}));
  EXPECT_EQ(Names(records_), (std::set<std::string>{"A.tavrin"})) << "a refused pair leaves no record without a row";
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(FtpDownload, ServerNamesAreOnlyFinalComponents) {
  DeviceFile("..\\escape.tavrin");
  Pair("..\\up.ini", "..\\up");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  UseServer(server.Port());
  StoringImporter importer(records_);
  EXPECT_EQ(Download(importer).imported, 0);
  EXPECT_TRUE(Names(records_).empty());
  EXPECT_TRUE(Names(temporary_).empty());
  EXPECT_FALSE(fs::exists(records_.parent_path() / "escape.tavrin"));
  EXPECT_EQ(Names(server_root_).size(), 3U) << "nothing was taken from the server";
}

TEST_F(FtpDownload, NoServerOrARefusedLoginFetchesNothing) {
  DeviceFile("A.tavrin");
  FtpTestServer server(server_root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  StoringImporter importer(records_);
  for (const auto& configure : std::vector<std::function<void()>>{
           [&] { SetFtpDownloadSettings("FTP Download", "", server.Port(), "tavrin", "s3cret"); },
           [&] { UseServer(server.Port(), "wrong"); },
           [&] { UseServer(UnusedPort()); }}) {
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
  UseServer(UnusedPort());
  EXPECT_FALSE(ServerHasRecordFiles());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "", 21, "tavrin", "s3cret"));
  EXPECT_FALSE(ServerHasRecordFiles());
}

}  // namespace
