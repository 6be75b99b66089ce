// The FTP upload through the helper program against a real FTP server:
// several files per run, plain and FTPS, and failures that leave nothing
// half-stored on the server and nothing deleted here.
#include "app/settings/TransferSettings.h"
#include "app/transfer/FTPUpload.h"
#include "tests/common/CaseNames.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using transfertest::FtpTestServer;

class FtpUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = TempProfile::Current().Root() / ("ftp-up-" + std::to_string(++serial_));
    root_ = base_ / "server";
    local_ = base_ / "local folder";
    fs::create_directories(root_);
    fs::create_directories(local_);
    certificate_ = transfertest::TestCertificate::MakeIn(TempProfile::Current().Root() / "certificate");
  }
  fs::path LocalFile(const std::string& name, size_t size) {
    const fs::path path = local_ / name;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + name.size()) % 26);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  FtpUploadDestination Destination(int port) const {
    return {"127.0.0.1", port, "tavrin", "s3cret", 0, false, ""};
  }
  std::vector<std::string> ServerNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path base_, root_, local_;
  transfertest::TestCertificate certificate_;
  static inline int serial_ = 0;
};

TEST_F(FtpUpload, SendsEveryFileWholeInOneRun) {
  FtpTestServer server(root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  const fs::path a = LocalFile("a.xml", 300000), b = LocalFile("b c.xml", 10);
  CFTPUpload upload(HAVLEN_FOLDER);
  ASSERT_TRUE(upload.IsReady());
  ASSERT_TRUE(upload.UploadFiles({a.string(), b.string()}, Destination(server.Port()))) << upload.Output();
  EXPECT_EQ(ServerNames(), (std::vector<std::string>{"a.xml", "b c.xml"})) << "no temporary name is left";
  EXPECT_EQ(transfertest::FileText(root_ / "a.xml"), transfertest::FileText(a));
  EXPECT_EQ(transfertest::FileText(root_ / "b c.xml"), transfertest::FileText(b));
}

TEST_F(FtpUpload, ActiveModeOnPlainFtp) {
  FtpTestServer server(root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(server.Started());
  FtpUploadDestination destination = Destination(server.Port());
  destination.transferMode = 1;
  CFTPUpload upload(HAVLEN_FOLDER);
  const fs::path local = LocalFile("act.xml", 5000);
  ASSERT_TRUE(upload.UploadFiles({local.string()}, destination)) << upload.Output();
  EXPECT_EQ(ServerNames(), (std::vector<std::string>{"act.xml"}));
  EXPECT_EQ(transfertest::FileText(root_ / "act.xml"), transfertest::FileText(local)) << "every byte arrives";
}

TEST_F(FtpUpload, FtpsWithTheServersCertificate) {
  FtpTestServer server(root_, FtpTestServer::Mode::Tls, certificate_.serverPem);
  ASSERT_TRUE(server.Started());
  FtpUploadDestination destination = Destination(server.Port());
  destination.ssl = true;
  destination.certificatePath = certificate_.certificate.string();
  CFTPUpload upload(HAVLEN_FOLDER);
  const fs::path local = LocalFile("tls.xml", 70000);
  ASSERT_TRUE(upload.UploadFiles({local.string()}, destination)) << upload.Output();
  EXPECT_EQ(ServerNames(), (std::vector<std::string>{"tls.xml"}));
  EXPECT_EQ(transfertest::FileText(root_ / "tls.xml"), transfertest::FileText(local)) << "every byte arrives";
}

// A server that takes the connection and never answers costs one reply
// time-out: the helper does not come back to clean up on a server that has
// stopped answering.
TEST_F(FtpUpload, ASilentServerIsAskedOnceAndTheFailureSaysWhy) {
  transfertest::SilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  CFTPUpload upload(HAVLEN_FOLDER);
  EXPECT_FALSE(upload.UploadFiles({LocalFile("quiet.xml", 100).string()}, Destination(silent.Port())));
  EXPECT_NE(upload.Output().find("1件中1件目のファイル quiet.xml を送信できませんでした: "), std::string::npos) << upload.Output();
  EXPECT_EQ(silent.Accepted(), 1) << "no second session for a clean-up";
}

struct FailureCase {
  const char* name;
  FtpTestServer::Mode mode;
  std::function<void(FtpUploadDestination&, int refusingPort)> change;
  int passwordsGiven;  // to the failing server: one login at most, no second one for a clean-up
};

class FtpUploadFailure : public FtpUpload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FtpUploadFailure, SaysWhyLeavesNothingAndTheNextTryWorks) {
  const fs::path file = LocalFile("rec.xml", 200000);
  const std::string before = transfertest::FileText(file);
  {
    FtpTestServer server(root_, GetParam().mode, certificate_.serverPem);
    ASSERT_TRUE(server.Started());
    const transfertest::RefusingPort refusing;
    ASSERT_GT(refusing.Port(), 0);
    FtpUploadDestination destination = Destination(server.Port());
    GetParam().change(destination, refusing.Port());
    CFTPUpload upload(HAVLEN_FOLDER);
    EXPECT_FALSE(upload.UploadFiles({file.string()}, destination));
    const std::string output = upload.Output();
    EXPECT_NE(output.find("1件中1件目のファイル rec.xml を送信できませんでした: "), std::string::npos)
        << "[" << output << "] " << upload.LastRunFault();
    EXPECT_EQ(output.find(destination.password.empty() ? "\x01" : destination.password), std::string::npos)
        << "the helper prints no argument or secret";
    EXPECT_EQ(output.find("tavrin"), std::string::npos) << "nor the user";
    if (GetParam().mode == FtpTestServer::Mode::StopDuringUpload) {
      EXPECT_TRUE(server.WaitForEnd());
    }
    EXPECT_EQ(server.StopAndCountPasswords(), GetParam().passwordsGiven);
  }
  EXPECT_FALSE(fs::exists(root_ / "rec.xml")) << "the record's name never holds a partial file";
  EXPECT_EQ(transfertest::FileText(file), before) << "nothing here is deleted or changed";
  FtpTestServer again(root_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(again.Started());
  CFTPUpload upload(HAVLEN_FOLDER);
  ASSERT_TRUE(upload.UploadFiles({file.string()}, Destination(again.Port()))) << upload.Output();
  EXPECT_EQ(transfertest::FileText(root_ / "rec.xml"), before);
}

TESTKIT_PRINT_CASES_BY_NAME(FailureCase)
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpUploadFailure,
    ::testing::Values(
        FailureCase{"WrongPassword", FtpTestServer::Mode::Plain,
                    [](FtpUploadDestination& d, int) { d.password = "wrong-secret"; }, 1},
        FailureCase{"UnreachableServer", FtpTestServer::Mode::Plain,
                    [](FtpUploadDestination& d, int refusingPort) { d.port = refusingPort; }, 0},
        FailureCase{"UntrustedCertificate", FtpTestServer::Mode::Tls,
                    [](FtpUploadDestination& d, int) {
                      d.ssl = true;
                      d.certificatePath = "/dev/null";
                    },
                    0},
        FailureCase{"ServerStopsDuringTheUpload", FtpTestServer::Mode::StopDuringUpload,
                    [](FtpUploadDestination&, int) {}, 1}),
    testkit::CaseNames());

TEST(FtpHelperArguments, FollowTheDestinationWithoutThePassword) {
  FtpUploadDestination destination{"ftp.example", 2121, "user", "secret", 1, false, "/etc/cert.pem"};
  const std::vector<std::string> plain = CFTPUpload::HelperArguments(destination, {"/a b/c.xml", "/d.xml"});
  EXPECT_EQ(plain, (std::vector<std::string>{"ftp.example", "2121", "user", "-", "1", "0", "none", "/a b/c.xml", "/d.xml"}));
  destination.ssl = true;
  EXPECT_EQ(CFTPUpload::HelperArguments(destination, {})[6], "/etc/cert.pem");
  EXPECT_EQ(CFTPUpload::HelperArguments(destination, {})[5], "1");
}

struct DestinationCase {
  const char* name;
  FtpUploadDestination destination;
  bool complete;
};

class FtpDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(FtpDestination, IsCompleteWhenItCanBeUsed) { EXPECT_EQ(GetParam().destination.Complete(), GetParam().complete); }

TESTKIT_PRINT_CASES_BY_NAME(DestinationCase)
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpDestination,
    ::testing::Values(DestinationCase{"Full", {"h", 21, "u", "p", 0, false, ""}, true},
                      DestinationCase{"EmptyPassword", {"h", 21, "u", "", 0, false, ""}, true},
                      DestinationCase{"NoHost", {"", 21, "u", "p", 0, false, ""}, false},
                      DestinationCase{"NoUser", {"h", 21, "", "p", 0, false, ""}, false},
                      DestinationCase{"FtpsWithoutCertificate", {"h", 21, "u", "p", 0, true, ""}, false},
                      DestinationCase{"FtpsWithCertificate", {"h", 21, "u", "p", 0, true, "/c.pem"}, true}),
    testkit::CaseNames());

TEST(FtpDestinationSettings, LoadDestinationOneFromTheSettings) {
  ASSERT_TRUE(SetLinkmanSettings(1, "10.0.0.5", 0, "tech", "pa ss", 1, true, "/c.pem", "Hospital FTP"));
  EXPECT_TRUE(CFTPUpload::LoadDestination());
  const FtpUploadDestination d = CFTPUpload::CurrentDestination();
  EXPECT_EQ(d.host, "10.0.0.5");
  EXPECT_EQ(d.port, 21);
  EXPECT_EQ(d.password, "pa ss");
  EXPECT_EQ(d.transferMode, 1);
  EXPECT_TRUE(d.ssl);
  ASSERT_TRUE(SetLinkmanSettings(1, "10.0.0.5", 21, "tech", "x", 0, true, "", "Hospital FTP"));
  EXPECT_FALSE(CFTPUpload::LoadDestination()) << "FTPS without a certificate is not usable";
  EXPECT_FALSE(CFTPUpload::IsConfigured());
}

TEST(FtpHelper, HostThatWouldChangeTheAddressIsRefused) {
  CFTPUpload upload(HAVLEN_FOLDER);
  const fs::path file = TempProfile::Current().Root() / "host-check.xml";
  std::ofstream(file) << "x";
  EXPECT_FALSE(upload.UploadFiles({file.string()}, FtpUploadDestination{"evil@127.0.0.1", 21, "u", "p", 0, false, ""}));
  EXPECT_NE(upload.Output().find("the server address is not usable"), std::string::npos) << upload.Output();
}

TEST(FtpHelper, MissingHelperRefusesWithoutOutput) {
  CFTPUpload upload(TempProfile::Current().Root() / "no-helper-here");
  EXPECT_FALSE(upload.IsReady());
  EXPECT_FALSE(upload.UploadFiles({"/x.xml"}, FtpUploadDestination{"h", 21, "u", "p", 0, false, ""}));
  EXPECT_EQ(upload.Output(), "");
}

}  // namespace
