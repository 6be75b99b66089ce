// The upload right after a save: the record's XML goes to each automatic
// target, a failure is one message per target, and the XML file does not
// stay behind.
#include "app/settings/TransferSettings.h"
#include "app/transfer/AfterSaveUpload.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/TransferTexts.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"
#include "tests/transfer/UploadServersTest.h"

#include <set>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

class AfterSaveUpload : public UploadServersTest {
 protected:
  void SetUp() override {
    StartServers("after.save");
    if (HasFatalFailure()) return;
    options_.helperFolder = HAVLEN_FOLDER;
    options_.showMessage = [this](const QString& text) { messages_ << text; };
  }
  fs::path Store(int seconds = 10) {
    const fs::path path = records_ / ("001-2024030509153" + std::to_string(serial_ % 10) + ".tavrin");
    EXPECT_TRUE(WriteRecord(path, seconds));
    RowValues values;
    values.path = QString::fromStdString(path.string());
    values.name = "佐藤 花子";
    rowId_ = AddRow(values);
    return path;
  }
  bool UseCloud(const std::string& password = {}) {
    if (moto_ == nullptr || !moto_->Ready()) return false;
    const CloudAccount& a = moto_->Account();
    setenv("TAVRIN_CLOUD_SERVER", moto_->Endpoint().toUtf8().constData(), 1);
    return SetAwsCognitoSettings(QString::fromStdString(a.userId),
                                 QString::fromStdString(password.empty() ? a.password : password),
                                 QString::fromStdString(a.region), QString::fromStdString(a.clientId),
                                 QString::fromStdString(a.userPoolId), QString::fromStdString(a.identityPoolId),
                                 QString::fromStdString(a.bucket));
  }

  AfterSaveOptions options_;
  QStringList messages_;
  int32_t rowId_ = -1;
};

TEST_F(AfterSaveUpload, SendsTheRecordsXmlByFtpAndRemovesIt) {
  const fs::path record = Store();
  const AfterSaveReport report = UploadRecordAfterSave(nullptr, record, rowId_, kTargetFtp, options_);
  EXPECT_TRUE(report.ftpStored);
  EXPECT_FALSE(report.cloudTried);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
  EXPECT_EQ(report.lastNotice, FormatString(113, {"FTP"}));
  EXPECT_EQ(FtpNames(), (std::set<std::string>{record.stem().string() + ".xml"})) << "named after the record, beside it";
  EXPECT_FALSE(fs::exists(records_ / (record.stem().string() + ".xml")));
  EXPECT_TRUE(fs::exists(record));
}

TEST_F(AfterSaveUpload, ShortRecordIsNotExportedAndSaysSo) {
  const fs::path record = Store(9);
  const AfterSaveReport report = UploadRecordAfterSave(nullptr, record, rowId_, kTargetFtp, options_);
  EXPECT_FALSE(report.exported);
  EXPECT_EQ(messages_, QStringList{"Failed to export xml file"});
  EXPECT_TRUE(FtpNames().empty());
}

TEST_F(AfterSaveUpload, IncompleteCloudSettingsSendNothingAndSayNothing) {
  const fs::path record = Store();
  const AfterSaveReport report =
      UploadRecordAfterSave(nullptr, record, rowId_, kTargetFtp | kTargetCloud, options_);
  EXPECT_TRUE(report.ftpStored);
  EXPECT_FALSE(report.cloudTried);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(AfterSaveUpload, FailedFtpThenCloudGivesOneMessage) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud());
  ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", ftp_->Port(), "tavrin", "wrong", 0, false, "", "FTP"));
  const fs::path record = Store();
  const AfterSaveReport report =
      UploadRecordAfterSave(nullptr, record, rowId_, kTargetFtp | kTargetCloud, options_);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(FormatString(61448, {"FTP"}) + "File 1 of 1 was not uploaded")) << messages_[0].toStdString();
  EXPECT_TRUE(report.cloudStored);
  EXPECT_EQ(report.lastNotice, FormatString(113, {"Amazon S3"}));
  EXPECT_EQ(moto_->Objects(moto_->Account().bucket).count("tech01/" + record.stem().string() + ".xml"), 1U);
  EXPECT_FALSE(fs::exists(records_ / (record.stem().string() + ".xml")));
}

TEST_F(AfterSaveUpload, FailedCloudSignInIsReportedWithItsText) {
  SKIP_WITHOUT_MOTO();
  ASSERT_TRUE(UseCloud("Wrong-pass9!"));
  const fs::path record = Store();
  const AfterSaveReport report = UploadRecordAfterSave(nullptr, record, rowId_, kTargetCloud, options_);
  EXPECT_FALSE(report.cloudStored);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(FormatString(61448, {"Amazon S3"}) + "\nAuthentication failed: "));
  EXPECT_FALSE(fs::exists(records_ / (record.stem().string() + ".xml")));
}

}  // namespace
