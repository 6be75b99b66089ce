// A recording from the simulator, saved automatically at its stop with the
// FTP and cloud uploads set to automatic: the record arrives on both servers
// as its standard XML, and nothing of the export stays in the records folder.
#include "tests/system/ModalAnswers.h"
#include "tests/system/RoadSupport.h"

#include "app/settings/Settings.h"
#include "app/settings/TransferSettings.h"
#include "app/save/SaveRecord.h"
#include "app/transfer/TransferActivity.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/transfer/TestServers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

class TransferRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    // Here the patient dialog comes first and the stop saves the record.
    SetFillPatientInformationFirstSetting(1);
    SetAutoSaveSetting(0);
    records_ = TempProfile::Current().Root() / "transfer-road-records";
    fs::create_directories(records_);
    SetDataPathSetting(QString::fromStdString(records_.string()));
    ftpRoot_ = TempProfile::Current().Root() / "transfer-road-ftp";
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
  }
  // Later tests of the same run share the profile: no upload after their saves.
  void TearDown() override {
    SetValidModeSettings(false, false, kUploadTargetFtp);
    SetValidModeSettings(false, false, kUploadTargetCloud);
  }
  fs::path records_, ftpRoot_;
};

TEST_F(TransferRoad, AutomaticSaveSendsTheRecordToBothServers) {
  FtpTestServer ftp(ftpRoot_, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(ftp.Started());
  ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", ftp.Port(), "tavrin", "s3cret", 0, false, "", "FTP"));
  SetValidModeSettings(true, true, kUploadTargetFtp);
  std::unique_ptr<MotoServer> moto;
  if (MotoAvailable()) {
    moto = std::make_unique<MotoServer>();
    ASSERT_TRUE(moto->Ready());
    const CloudAccount& a = moto->Account();
    ASSERT_TRUE(SetAwsCognitoSettings(QString::fromStdString(a.userId), QString::fromStdString(a.password),
                                      QString::fromStdString(a.region), QString::fromStdString(a.clientId),
                                      QString::fromStdString(a.userPoolId), QString::fromStdString(a.identityPoolId),
                                      QString::fromStdString(a.bucket)));
    SetValidModeSettings(true, true, kUploadTargetCloud);
  } else {
    ASSERT_FALSE(ServersRequired()) << kMotoMissing;
    std::printf("%s: only the FTP half of this road runs\n", kMotoMissing);
    SetValidModeSettings(false, false, kUploadTargetCloud);
  }

  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  window.showMessage = [this](const QString& text) { messages << text; };
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  ModalAnswers answer([](CSaveDocDlg& dialog) {
    dialog.IdEdit()->setText(QStringLiteral("4711"));
    dialog.NameEdit()->setText(QStringLiteral("鈴木 一郎"));
    dialog.AgeEdit()->setText(QStringLiteral("61"));
    dialog.OnAgeEdited();
    dialog.GenderBox()->setCurrentIndex(0);
  });
  ASSERT_TRUE(RecordUntilReview(window));
  ASSERT_EQ(window.recordSaved, 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

  const fs::path stored = records_ / StoredRecordName(QStringLiteral("001"), window.record.m_examTime).toStdString();
  const std::string xmlName = stored.stem().string() + ".xml";
  ASSERT_TRUE(fs::exists(ftpRoot_ / xmlName));
  const std::string sent = ReadFileText(ftpRoot_ / xmlName);
  EXPECT_NE(sent.find("鈴木 一郎"), std::string::npos);
  EXPECT_NE(sent.find("4711"), std::string::npos);
  EXPECT_FALSE(fs::exists(records_ / xmlName)) << "the export does not stay beside the record";
  EXPECT_TRUE(fs::exists(stored));
  if (moto) {
    EXPECT_EQ(moto->Object(moto->Account().bucket, "tech01/" + xmlName).toStdString(), sent);
  }
  PressKey(window, Qt::Key_F12);
}

}  // namespace

namespace {

class ServerFileFlag : public StartedApplicationTest {
 protected:
  void SetUp() override { StartApplication(); }
  void TearDown() override { SetIfQueryNetFileSetting(0); }
  // One tick of timer 2, and the wait for the answer of the question it
  // asked (the question runs on a worker; a failure guard only).
  static void Tick(CTavrinDlg& window) {
    window.OnTimer(2);
    WaitForTheAnswer(window);
  }
  static void WaitForTheAnswer(CTavrinDlg& window) {
    QElapsedTimer guard;
    guard.start();
    while (window.serverFileQuery.UnderWay() && guard.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(window.serverFileQuery.UnderWay());
  }
};

TEST_F(ServerFileFlag, TimerTwoSetsAndClearsTheFlag) {
  const fs::path root = TempProfile::Current().Root() / "server-file-flag";
  FtpTestServer ftp(root, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(ftp.Started());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", ftp.Port(), "tavrin", "s3cret"));
  CTavrinDlg window;
  SetIfQueryNetFileSetting(1);
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 0) << "an empty folder";
  std::ofstream(root / "R.ini") << "[R.tavrin]\n";
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 1);
  SetIfQueryNetFileSetting(0);
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 0) << "switched off: cleared and not asked again";
  SetIfQueryNetFileSetting(1);
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 1);
  fs::remove(root / "R.ini");
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 0);
  const RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", refusing.Port(), "tavrin", "s3cret"));
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 0) << "no server: no flag, no message";
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ServerFileFlag, TheQueryWaitsWhileATransferIsUnderWay) {
  const fs::path root = TempProfile::Current().Root() / "server-file-flag-busy";
  FtpTestServer ftp(root, FtpTestServer::Mode::Plain);
  ASSERT_TRUE(ftp.Started());
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", ftp.Port(), "tavrin", "s3cret"));
  std::ofstream(root / "R.ini") << "[R.tavrin]\n";
  CTavrinDlg window;
  SetIfQueryNetFileSetting(1);
  {
    TransferUnderWay upload;
    Tick(window);
    EXPECT_EQ(window.newServerFiles, 0) << "the server is not asked while a transfer runs";
  }
  Tick(window);
  EXPECT_EQ(window.newServerFiles, 1) << "asked again at the next tick";
}

// Counts the paints that happen while the question waits: the silent
// server holds its connection open and the answer has not come (the flag
// still holds what an earlier answer left).
class PaintsWhileTheQuestionWaits : public QObject {
 public:
  PaintsWhileTheQuestionWaits(const SilentServer& server, const CTavrinDlg& window) : server_(server), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && server_.OpenConnections() > 0 && window_.newServerFiles == 1) ++paints;
    return false;
  }
  int paints = 0;

 private:
  const SilentServer& server_;
  const CTavrinDlg& window_;
};

// A server that accepts the connection and never answers: the question
// waits on a worker while the window paints, and the next tick does not
// ask a second time while the first question waits. Once the server lets go
// of the connection the answer (nothing waiting) comes.
TEST_F(ServerFileFlag, ASilentServerLeavesTheWindowPaintingAndIsAskedOnce) {
  SilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  ASSERT_TRUE(SetFtpDownloadSettings("FTP Download", "127.0.0.1", silent.Port(), "tavrin", "s3cret"));
  CTavrinDlg window;
  window.newServerFiles = 1;  // what an earlier answer left
  SetIfQueryNetFileSetting(1);
  PaintsWhileTheQuestionWaits counter(silent, window);
  window.installEventFilter(&counter);
  window.show();
  QTimer sweep;  // the live sweep asks for a paint now and then
  QObject::connect(&sweep, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
  sweep.start(50);
  window.OnTimer(2);
  QElapsedTimer guard;  // a failure guard only
  guard.start();
  while (counter.paints == 0 && window.serverFileQuery.UnderWay() && guard.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GT(counter.paints, 0) << "the window painted while the question waited";
  EXPECT_EQ(silent.Accepted(), 1);
  ASSERT_TRUE(window.serverFileQuery.UnderWay());
  window.OnTimer(2);
  EXPECT_TRUE(window.serverFileQuery.UnderWay());
  silent.DropConnections();
  WaitForTheAnswer(window);
  EXPECT_EQ(window.newServerFiles, 0) << "the answer came";
  EXPECT_EQ(silent.Accepted(), 1) << "the second tick asked again while the first question waited";
  window.removeEventFilter(&counter);
}

}  // namespace
