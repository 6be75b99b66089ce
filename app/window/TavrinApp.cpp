#include "app/window/TavrinApp.h"
#include "app/records/android/AndroidSync.h"

#include "analysis/EcgData.h"
#include "app/database/DataSource.h"
#include "app/database/DatabaseMessages.h"
#include "app/database/SchemaUpgrade.h"
#include "app/database/StoreRecovery.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/SettingsStore.h"
#include "app/transfer/AwsApi.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/UploadExports.h"
#include "app/window/TavrinDlg.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "platform/version/ProductVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QFontDatabase>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

#include <new>

namespace {

CTavrinApp* theApp = nullptr;

constexpr char kShowRequest[] = "show";

// Asks a running instance to show itself; true when one answered.
bool AskRunningInstance(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(1000)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

// What a save, an export or an import that was interrupted left beside its
// final name, and the pull folders of a tablet sync that was killed. Files
// another workstation is writing right now, and a folder a running sync
// holds, are locked and stay.
void RemoveLeftoverPartialFiles() {
  tavrin::paths::RemoveAbandonedWorkFolders(kTabletPullFolderPrefix);
  QString dataPath, pdfPath, jpegPath;
  GetDataPathSetting(dataPath);
  GetPdfPathSetting(pdfPath);
  GetJpegPathSetting(jpegPath);
  for (const QString& folder : {dataPath, pdfPath, jpegPath})
    tavrin::paths::RemoveAbandonedPartialFiles(folder.toStdString());
}

}  // namespace

void ApplyAnalysisParams() {
  AnalyParamEx parameters{};
  parameters.qtcFormula = 1;
  parameters.bradyThreshold = 50;
  parameters.shortQtcThreshold = 320;
  SetAnalysisParamEx(&parameters);
}

QString InstanceServerName() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(folder).filePath(QStringLiteral("tavrin-instance"));
}

CProgressModual* GetProgressModual() { return theApp ? theApp->Worker() : nullptr; }

CTavrinApp::CTavrinApp() { theApp = this; }

CTavrinApp::~CTavrinApp() {
  Shutdown();
  if (theApp == this) theApp = nullptr;
}

void CTavrinApp::ShowMessage(const QString& text) const {
  if (options_.showMessage)
    options_.showMessage(text);
  else
    QMessageBox::warning(nullptr, QStringLiteral("Tavrin"), text);
}

bool CTavrinApp::Start(const StartupOptions& options) {
  options_ = options;

  // 1. One instance per user: a second start brings the first to the front.
  // The lock decides in one step; the channel only carries the request.
  const QString name = InstanceServerName();
  const auto lock = instanceLock_.Acquire((name + QStringLiteral(".lock")).toStdString());
  if (lock == tavrin::paths::InstanceLock::Result::HeldByOther) {
    // The other one may still be starting: give it a moment to listen.
    for (int attempt = 0; attempt < 20 && !AskRunningInstance(name); ++attempt) QThread::msleep(100);
    return false;
  }
  // A program that answers on the channel without the lock (an older
  // version) is the running one all the same.
  if (AskRunningInstance(name)) {
    instanceLock_.Release();
    return false;
  }
  QLocalServer::removeServer(name);  // a channel left by a process that died
  instanceServer_ = std::make_unique<QLocalServer>();
  instanceServer_->setSocketOptions(QLocalServer::UserAccessOption);
  instanceServer_->listen(name);
  QObject::connect(instanceServer_.get(), &QLocalServer::newConnection, instanceServer_.get(), [this] {
    while (QLocalSocket* peer = instanceServer_->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      if (mainWindow_) {
        mainWindow_->showMaximized();
        mainWindow_->raise();
        mainWindow_->activateWindow();
      }
    }
  });

  // 2. The settings live under vestmoran/Tavrin.
  QCoreApplication::setOrganizationName(QStringLiteral("vestmoran"));
  QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
  tavrin::settings::ProtectStoredPasswords();

  // The standard dialogs speak the interface's language. Without Qt's
  // catalogue installed they stay English.
  qtTranslator_ = std::make_unique<QTranslator>();
  if (qtTranslator_->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qtTranslator_.get());
  else
    qtTranslator_.reset();

  // 3. The analysis library the program runs with.
  std::filesystem::path library = options_.analysisLibrary;
  if (library.empty()) library = tavrin::version::sharedObjectContaining(reinterpret_cast<const void*>(&GetLibVersion));
  if (!tavrin::version::fileVersionAtLeast(library, kMinimumAnalysisVersion)) {
    ShowMessage(LoadString(61588));
    failed_ = true;
    return false;
  }

  // 4. The report font.
  fontId_ = QFontDatabase::addApplicationFont(QString::fromStdString(options_.fontFile.string()));
  if (fontId_ < 0) {
    ShowMessage(QStringLiteral("load IPAexGothic.ttf failed"));
    failed_ = true;
    return false;
  }

  // 5. and 6. The record database.
  tavrin::database::SetDatabaseMessageSink([this](const QString& text) { ShowMessage(text); });
  if (!tavrin::database::RegisterDataSource()) {
    ShowMessage(QStringLiteral("ConfigDSN failed"));
    failed_ = true;
    return false;
  }
  tavrin::database::UpgradeDatabase();

  // 7. to 11.
  ApplyAnalysisParams();
  tavrin::paths::EnsureWorkingFolder();
  // Before the partial files go: a store cut short may still need its staged file.
  tavrin::database::RecoverInterruptedStores();
  RemoveLeftoverPartialFiles();
  RemoveLeftUploadExports();
  AwsApiStartStop(false);
  cloudStarted_ = true;
  worker_ = new (std::nothrow) CProgressModual();
  return true;
}

void CTavrinApp::RunMainWindow() {
  CTavrinDlg window;
  mainWindow_ = &window;
  if (window.OnInitDialog()) window.exec();
  mainWindow_ = nullptr;
}

void CTavrinApp::Shutdown() {
  if (fontId_ >= 0) {
    QFontDatabase::removeApplicationFont(fontId_);
    fontId_ = -1;
  }
  if (cloudStarted_) {
    AwsApiStartStop(true);
    cloudStarted_ = false;
  }
  delete worker_;
  worker_ = nullptr;
  tavrin::database::SetDatabaseMessageSink({});
  if (qtTranslator_) {
    QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
  }
  instanceServer_.reset();
  instanceLock_.Release();
}

int CTavrinApp::InitInstance(const StartupOptions& options) {
  if (Start(options)) RunMainWindow();
  Shutdown();
  return failed_ ? 1 : 0;
}
