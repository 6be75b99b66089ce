// The upload right after a save: the record's XML goes to each automatic
// target, a failure is one message per target, and the XML file does not
// stay behind.
#include "app/settings/TransferSettings.h"
#include "app/transfer/AfterSaveUpload.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/TransferTexts.h"
#include "app/transfer/UploadExports.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"
#include "tests/transfer/UploadServersTest.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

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
  EXPECT_EQ(messages_, QStringList{"Failed to export xml file\n記録が10秒未満です（9秒）"}) << "says why, on its own line";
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
  EXPECT_TRUE(messages_[0].startsWith(FormatString(61448, {"FTP"}) + "\n1件中1件目のファイル " + QString::fromStdString(record.stem().string()) +
                                      ".xml を送信できませんでした: "))
      << messages_[0].toStdString();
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

TEST_F(AfterSaveUpload, TheXmlFileIsGoneBeforeAnyMessageShows) {
  ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", ftp_->Port(), "tavrin", "wrong", 0, false, "", "FTP"));
  const fs::path record = Store();
  const fs::path xml = records_ / (record.stem().string() + ".xml");
  std::vector<bool> presentAtMessage;
  options_.showMessage = [&](const QString& text) {
    messages_ << text;
    presentAtMessage.push_back(fs::exists(xml));
  };
  UploadRecordAfterSave(nullptr, record, rowId_, kTargetFtp, options_);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(presentAtMessage, std::vector<bool>{false}) << "a program ended while the message is open leaves nothing";
  EXPECT_FALSE(fs::exists(UploadExportListFile())) << "nothing is left for the start-up to remove";
}

// The main window's stand-in: counts the paints that happen while the
// silent server holds a connection open.
class PaintCounter : public QWidget {
 public:
  explicit PaintCounter(const SilentServer& server) : server_(server) { resize(200, 100); }
  int paintsWhileConnected = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::darkCyan);
    if (server_.OpenConnections() > 0) ++paintsWhileConnected;
  }

 private:
  const SilentServer& server_;
};

TEST_F(AfterSaveUpload, ASilentServerLeavesTheWindowPaintingAndEndsWithinTheBound) {
  SilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", silent.Port(), "tavrin", "s3cret", 0, false, "", "FTP"));
  ASSERT_TRUE(SetAwsCognitoSettings("tech01", "Secret-pass1!", "ap-northeast-1", "client", "ap-northeast-1_pool",
                                    "ap-northeast-1:pool", "bucket"));
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(silent.Port());
  setenv("TAVRIN_CLOUD_SERVER", endpoint.c_str(), 1);
  const fs::path record = Store();
  PaintCounter window(silent);
  window.show();
  QTimer sweep;  // the live sweep asks for a paint now and then
  QObject::connect(&sweep, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
  sweep.start(100);
  QElapsedTimer clock;
  clock.start();
  const AfterSaveReport report = UploadRecordAfterSave(&window, record, rowId_, kTargetFtp | kTargetCloud, options_);
  const qint64 elapsed = clock.elapsed();
  unsetenv("TAVRIN_CLOUD_SERVER");
  std::printf("the after-save upload against a silent server ended after %lld ms\n", static_cast<long long>(elapsed));
  EXPECT_GT(silent.Accepted(), 0);
  EXPECT_GT(window.paintsWhileConnected, 0) << "the window painted while the transfer waited";
  EXPECT_FALSE(report.finished);
  ASSERT_EQ(messages_.size(), 2) << messages_.join("|").toStdString();
  EXPECT_TRUE(messages_[0].startsWith(FormatString(61448, {"FTP"}) + "\n1件中1件目のファイル ")) << messages_[0].toStdString();
  EXPECT_EQ(messages_[1], UploadDidNotFinishText());
  EXPECT_LE(elapsed, std::chrono::milliseconds(kAfterSaveUploadBound).count() + 2000) << "the bound holds";
  EXPECT_FALSE(fs::exists(records_ / (record.stem().string() + ".xml")));
  EXPECT_TRUE(fs::exists(record)) << "the record stays saved";
}

}  // namespace
