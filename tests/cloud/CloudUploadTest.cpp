// Sign-in, credentials and puts against a local moto_server: the objects
// land under "<user name>/<file>", and each failure has its own text.
#include "app/transfer/AWSUpload.h"
#include "tests/common/CaseNames.h"
#include "tests/paths/TempProfile.h"
#include "tests/transfer/TestServers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using transfertest::MotoServer;

class CloudUpload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (transfertest::MotoAvailable()) server_ = new MotoServer();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    SKIP_WITHOUT_MOTO();
    ASSERT_TRUE(server_->Ready());
    setenv("TAVRIN_CLOUD_SERVER", server_->Endpoint().toUtf8().constData(), 1);
    folder_ = TempProfile::Current().Root() / ("cloud-" + std::to_string(++serial_));
    fs::create_directories(folder_);
  }
  fs::path File(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static MotoServer* server_;
  static int serial_;
  fs::path folder_;
};
MotoServer* CloudUpload::server_ = nullptr;
int CloudUpload::serial_ = 0;

TEST_F(CloudUpload, SignsInAndPutsTheFileUnderThePoolUserName) {
  CAWSUpload upload(server_->Account());
  ASSERT_TRUE(upload.Login()) << upload.ErrorText();
  EXPECT_EQ(upload.UserName(), "tech01");
  const std::string name = "r" + std::to_string(serial_) + ".xml";
  const fs::path file = File(name, "<ecg>one</ecg>");
  ASSERT_TRUE(upload.UploadFile(file.string(), name)) << upload.ErrorText();
  EXPECT_EQ(server_->Object(server_->Account().bucket, "tech01/" + name), QByteArray("<ecg>one</ecg>"));
  EXPECT_TRUE(upload.ErrorText().empty());
}

TEST_F(CloudUpload, ListSkipsMissingFilesAndReportsWhetherAnythingWasPut) {
  CAWSUpload upload(server_->Account());
  ASSERT_TRUE(upload.Login()) << upload.ErrorText();
  const std::string name = "list" + std::to_string(serial_) + ".xml";
  EXPECT_TRUE(upload.UploadFiles({(folder_ / "missing.xml").string(), File(name, "x").string()}));
  EXPECT_EQ(server_->Objects(server_->Account().bucket).count("tech01/" + name), 1U);
  CAWSUpload fresh(server_->Account());
  ASSERT_TRUE(fresh.Login());
  EXPECT_FALSE(fresh.UploadFiles({(folder_ / "a.xml").string(), (folder_ / "b.xml").string()}));
  EXPECT_EQ(fresh.ErrorText(), "") << "missing files leave the text as it was";
  EXPECT_FALSE(fresh.UploadFiles({}));
}

struct FailureCase {
  const char* name;
  std::function<void(CloudAccount&)> change;
  bool signInFails;
  const char* textStart;
};

class CloudFailure : public CloudUpload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CloudFailure, HasItsOwnText) {
  CloudAccount account = server_->Account();
  GetParam().change(account);
  CAWSUpload upload(account);
  const bool signedIn = upload.Login();
  EXPECT_EQ(signedIn, !GetParam().signInFails);
  std::string text = upload.ErrorText();
  if (signedIn) {
    EXPECT_FALSE(upload.UploadFile(File("f.xml", "x").string(), "f.xml"));
    text = upload.ErrorText();
  }
  EXPECT_EQ(text.rfind(GetParam().textStart, 0), 0U) << text;
  EXPECT_GT(text.size(), std::string(GetParam().textStart).size()) << "the service's own message follows";
}

TESTKIT_PRINT_CASES_BY_NAME(FailureCase)
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudFailure,
    ::testing::Values(
        FailureCase{"WrongPassword", [](CloudAccount& a) { a.password = "Wrong-pass9!"; }, true, "\nAuthentication failed: "},
        FailureCase{"UnknownUser", [](CloudAccount& a) { a.userId = "nobody"; }, true, "\nAuthentication failed: "},
        FailureCase{"NewPasswordChallenge",
                    [](CloudAccount& a) {
                      a.userId = "tech02";
                      a.password = "Temp-pass2!";
                    },
                    true, "\nException:"},
        FailureCase{"RegionThatWouldLeaveTheService", [](CloudAccount& a) { a.region = "x.example.org/"; }, true,
                    "\nAuthentication failed: the service address made from the settings is not usable"},
        FailureCase{"MissingBucket", [](CloudAccount& a) { a.bucket = "no-such-bucket"; }, false,
                    "\nFailed to upload file to S3: "}),
    testkit::CaseNames());

TEST_F(CloudUpload, MissingFileIsNamedAsSuch) {
  CAWSUpload upload(server_->Account());
  ASSERT_TRUE(upload.Login());
  EXPECT_FALSE(upload.UploadFile((folder_ / "gone.xml").string(), "gone.xml"));
  EXPECT_EQ(upload.ErrorText(), "\nError: file is not exist");
}

TEST_F(CloudUpload, UnreachableEndpointFailsTheSignIn) {
  const transfertest::RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  setenv("TAVRIN_CLOUD_SERVER", ("http://127.0.0.1:" + std::to_string(refusing.Port())).c_str(), 1);
  CAWSUpload upload(server_->Account());
  EXPECT_FALSE(upload.Login());
  EXPECT_EQ(upload.ErrorText().rfind("\nAuthentication failed: ", 0), 0U) << upload.ErrorText();
  setenv("TAVRIN_CLOUD_SERVER", server_->Endpoint().toUtf8().constData(), 1);
}

}  // namespace
