#include "tests/system/HeadlessProgram.h"

#include "app/database/DataSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fstream>
#include <sys/resource.h>
#include <stdlib.h>

namespace {
QtMessageCapture* currentCapture = nullptr;

void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (currentCapture) currentCapture->messages << text;
}

std::filesystem::path PortLink() { return TempProfile::Current().Root() / "amplifier"; }
}  // namespace

void WriteOdbcDriverIni(bool driverInstalled) {
  const std::filesystem::path odbc = TempProfile::Current().Root() / "odbc";
  std::filesystem::create_directories(odbc);
  std::ofstream ini(odbc / "odbcinst.ini", std::ios::trunc);
  if (!driverInstalled) return;
  ini << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << SQLITE3_ODBC_DRIVER
      << "\nSetup=" << TAVRIN_ODBCSETUP_MODULE << "\n";
}

void PrepareHeadlessEnvironment(const TempProfile& profile) {
  const std::filesystem::path odbc = profile.Root() / "odbc";
  WriteOdbcDriverIni(true);
  setenv("ODBCSYSINI", odbc.c_str(), 1);
  setenv("ODBCINI", (odbc / "user.odbc.ini").c_str(), 1);
  // Registered up front: a process that once looked the data source up in
  // vain keeps failing to connect to it after a later registration.
  tavrin::database::AddTavrinDataSource(tavrin::database::DefaultDatabaseFile());
  const std::filesystem::path screens = profile.Root() / "screens.json";
  {
    std::ofstream json(screens, std::ios::trunc);
    json << R"({"screens":[{"name":"test","x":0,"y":0,"width":1280,"height":1024,)"
         << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  }
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 1);
  setenv("TAVRIN_EXTRA_SERIAL_PORTS", ("usb:8=" + PortLink().string()).c_str(), 1);
}

QtMessageCapture::QtMessageCapture() : previous_(qInstallMessageHandler(CaptureMessage)) { currentCapture = this; }

QtMessageCapture::~QtMessageCapture() {
  qInstallMessageHandler(previous_);
  currentCapture = nullptr;
}

Simulator::Simulator(const QStringList& arguments) {
  std::error_code error;
  std::filesystem::remove(PortLink(), error);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(QStringLiteral(AMPSIM_PATH),
                 QStringList{QStringLiteral("--link"), QString::fromStdString(PortLink().string())} + arguments);
  process_.waitForStarted(10000);
  // It must answer a link probe within 50 ms however busy the machine is:
  // ahead of ordinary processes where the system allows it.
  setpriority(PRIO_PROCESS, static_cast<id_t>(process_.processId()), -10);
  ProcessEventsUntil([] { return std::filesystem::exists(PortLink()); }, std::chrono::milliseconds(10000));
}

Simulator::~Simulator() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(5000);
}

bool Simulator::Running() const { return process_.state() == QProcess::Running; }

QString Simulator::Output() { return QString::fromLocal8Bit(process_.readAll()); }

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds guard) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > guard.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

bool WaitWithoutEvents(const std::function<bool()>& done, std::chrono::milliseconds guard) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > guard.count()) return false;
    QThread::msleep(2);
  }
  return true;
}
