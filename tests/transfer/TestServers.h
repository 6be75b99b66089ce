#pragma once
// Real servers for the transfer tests, each started by the test on
// 127.0.0.1 with a free port and stopped with it: pyftpdlib (plain FTP,
// explicit FTPS, one that goes away during an upload, or one that cuts
// downloads short) and moto_server
// (user pool, identity pool and object store).

#include "app/transfer/CloudSettings.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef TRANSFER_TEST_SCRIPTS
#error "TRANSFER_TEST_SCRIPTS names the folder of the test servers' scripts"
#endif

namespace transfertest {

namespace fs = std::filesystem;

inline QString Script(const char* name) { return QStringLiteral(TRANSFER_TEST_SCRIPTS "/") + QLatin1String(name); }

// Starts a test server that dies with the test process: a test that crashes
// must not leave its server running, holding the test runner's output pipe.
inline void StartServerProcess(QProcess& process, const QString& program, const QStringList& arguments) {
  const pid_t testProcess = getpid();
  process.setChildProcessModifier([testProcess] {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != testProcess) _exit(127);  // the test ended before the line above
  });
  process.start(program, arguments);
}

// A self-signed certificate for 127.0.0.1 and its key, made once per folder.
struct TestCertificate {
  fs::path certificate;  // what the client trusts
  fs::path serverPem;    // key and certificate, for the server
  static TestCertificate MakeIn(const fs::path& folder) {
    TestCertificate made{folder / "cert.pem", folder / "server.pem"};
    if (fs::exists(made.serverPem)) return made;
    fs::create_directories(folder);
    const fs::path key = folder / "key.pem";
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", QString::fromStdString(key.string()),
                              "-out", QString::fromStdString(made.certificate.string()), "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    openssl.waitForFinished(60000);
    QFile out(QString::fromStdString(made.serverPem.string()));
    QFile keyFile(QString::fromStdString(key.string())), certFile(QString::fromStdString(made.certificate.string()));
    if (out.open(QIODevice::WriteOnly) && keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly)) {
      out.write(keyFile.readAll());
      out.write(certFile.readAll());
    }
    return made;
  }
};

class FtpTestServer {
 public:
  enum class Mode { Plain, Tls, StopDuringUpload, CutDownloads };
  FtpTestServer(const fs::path& root, Mode mode, const fs::path& serverPem = {}, const QString& user = "tavrin",
                const QString& password = "s3cret") {
    fs::create_directories(root);
    QStringList arguments{Script("ftp_server.py"), QString::fromStdString(root.string()), user, password,
                          ModeName(mode)};
    if (mode == Mode::Tls) arguments << QString::fromStdString(serverPem.string());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    StartServerProcess(process_, "/usr/bin/python3", arguments);
    // A failure guard only: the server prints its port as soon as it listens.
    while (process_.waitForReadyRead(60000)) {
      buffer_ += process_.readAllStandardOutput();
      const int newline = buffer_.indexOf('\n');
      if (newline >= 0) {
        port_ = buffer_.left(newline).mid(5).toInt();
        break;
      }
    }
  }
  ~FtpTestServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  static QString ModeName(Mode mode) {
    switch (mode) {
      case Mode::Plain: return "plain";
      case Mode::Tls: return "tls";
      case Mode::StopDuringUpload: return "stop-during-upload";
      case Mode::CutDownloads: return "cut-downloads";
    }
    return "plain";
  }
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  // Waits for a server that ends by itself (the stopping mode).
  bool WaitForEnd() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(120000); }
  // Stops the server (if it still runs) and counts the passwords it was
  // given: each was printed as it arrived, before the server answered it.
  int StopAndCountPasswords() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
    buffer_ += process_.readAllStandardOutput();
    int passwords = 0;
    for (const QByteArray& line : buffer_.split('\n')) passwords += line == "PASS" ? 1 : 0;
    return passwords;
  }

 private:
  QProcess process_;
  QByteArray buffer_;
  int port_ = 0;
};

// A socket bound to 127.0.0.1 at a free port, which port receives (0 when
// none could be bound). Close-on-exec: no helper a test starts holds it.
inline int BoundLoopbackSocket(int& port) {
  port = 0;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  return fd;
}

// A socket listening on 127.0.0.1 at a free port, which port receives.
inline int LoopbackListener(int backlog, int& port) {
  const int fd = BoundLoopbackSocket(port);
  if (fd >= 0 && listen(fd, backlog) != 0) port = 0;
  return fd;
}

// A port on 127.0.0.1 that refuses every connection for as long as this
// object lives: its socket is bound and never listens, so a client gets a
// reset, and no other process can take the port meanwhile. The socket is
// left without SO_REUSEADDR on purpose: with it, the kernel would let a
// server that sets it (pyftpdlib and moto_server do) bind and listen on the
// same port, and a client meant to be refused would reach that server.
class RefusingPort {
 public:
  RefusingPort() { fd_ = BoundLoopbackSocket(port_); }
  ~RefusingPort() {
    if (fd_ >= 0) close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  // 0 when no port could be held.
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A server that accepts every connection and never answers: it reads and
// drops what comes, and counts the connections open right now.
class SilentServer {
 public:
  SilentServer() {
    listener_ = LoopbackListener(16, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }
  int OpenConnections() const { return open_.load(); }
  int Accepted() const { return accepted_.load(); }
  // Closes the connections open now (their clients see the end at once);
  // later ones are accepted and held as before.
  void DropConnections() { drop_ = true; }

 private:
  void Serve() {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    while (!stop_) {
      if (drop_.exchange(false)) {
        for (size_t i = 1; i < fds.size(); ++i) close(fds[i].fd);
        open_ -= static_cast<int>(fds.size() - 1);
        fds.resize(1);
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (size_t i = fds.size(); i-- > 1;) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        if (read(fds[i].fd, buffer, sizeof buffer) <= 0) {
          close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
          --open_;
        }
      }
      if (fds[0].revents & POLLIN) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
          fds.push_back({client, POLLIN, 0});
          ++open_;
          ++accepted_;
        }
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i].fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false}, drop_{false};
  std::atomic<int> open_{0}, accepted_{0};
  std::thread thread_;
};

// moto_server and the Python that runs the cloud set-up: those of the
// virtual environment scripts/install-deps.sh makes under build/, else the
// ones on PATH.
inline QString CloudVenvProgram(const char* name) {
#ifdef TAVRIN_CLOUD_VENV
  const QString inVenv = QStringLiteral(TAVRIN_CLOUD_VENV "/bin/") + QLatin1String(name);
  if (QFileInfo(inVenv).isExecutable()) return inVenv;
#endif
  return QStandardPaths::findExecutable(QLatin1String(name));
}
inline QString MotoProgram() { return CloudVenvProgram("moto_server"); }
inline QString CloudPython() {
  const QString python = CloudVenvProgram("python3");
  return python.isEmpty() ? QStringLiteral("python3") : python;
}
inline bool MotoAvailable() { return !MotoProgram().isEmpty(); }
// Set by the test command: a missing server is then a failure, not a skip.
inline bool ServersRequired() { return qEnvironmentVariable("TAVRIN_REQUIRE_SERVERS") == QLatin1String("1"); }
inline constexpr const char* kMotoMissing =
    "moto_server is not installed: run `bash scripts/install-deps.sh` (it installs moto[server]==5.2.1 into "
    "build/cloud-venv when none is on PATH)";

#define SKIP_WITHOUT_MOTO()                                        \
  do {                                                             \
    if (!transfertest::MotoAvailable()) {                          \
      if (transfertest::ServersRequired()) FAIL() << transfertest::kMotoMissing; \
      GTEST_SKIP() << transfertest::kMotoMissing;                  \
    }                                                              \
  } while (0)

class MotoServer {
 public:
  // The server picks a free port itself and names it: a port chosen here and
  // handed over could be taken by another process's server in between, and
  // the set-up would then talk to that one.
  MotoServer() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    StartServerProcess(process_, MotoProgram(), {"-H", "127.0.0.1", "-p", "0"});
    port_ = ListeningPort();
    if (port_ == 0) {
      std::fprintf(stderr, "moto_server did not say which port it listens on: %s\n", output_.constData());
      return;
    }
    QProcess setup;
    setup.start(CloudPython(), {Script("cloud_setup.py"), Endpoint(), "setup"});
    setup.waitForFinished(120000);
    const QByteArray answer = setup.readAllStandardOutput();
    const QJsonObject json = QJsonDocument::fromJson(answer).object();
    ready_ = !json.isEmpty();
    if (!ready_) std::fprintf(stderr, "moto setup failed: %s %s\n", answer.constData(), setup.readAllStandardError().constData());
    account_ = {json["user"].toString().toStdString(),        json["password"].toString().toStdString(),
                json["region"].toString().toStdString(),      json["clientId"].toString().toStdString(),
                json["userPoolId"].toString().toStdString(),  json["identityPoolId"].toString().toStdString(),
                json["bucket"].toString().toStdString()};
    challengeUser_ = json["challengeUser"].toString().toStdString();
    challengePassword_ = json["challengePassword"].toString().toStdString();
    setenv("TAVRIN_CLOUD_SERVER", Endpoint().toUtf8().constData(), 1);
  }
  ~MotoServer() {
    unsetenv("TAVRIN_CLOUD_SERVER");
    process_.kill();
    process_.waitForFinished(10000);
  }
  bool Ready() const { return ready_; }
  QString Endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  const CloudAccount& Account() const { return account_; }
  const std::string& ChallengeUser() const { return challengeUser_; }
  const std::string& ChallengePassword() const { return challengePassword_; }
  // key -> size of every object in the bucket.
  std::map<std::string, int> Objects(const std::string& bucket) const {
    QProcess list;
    list.start(CloudPython(), {Script("cloud_setup.py"), Endpoint(), "list", QString::fromStdString(bucket)});
    list.waitForFinished(60000);
    std::map<std::string, int> objects;
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 2) objects[parts[0].toStdString()] = parts[1].toInt();
    }
    return objects;
  }
  QByteArray Object(const std::string& bucket, const std::string& key) const {
    QProcess get;
    get.start(CloudPython(), {Script("cloud_setup.py"), Endpoint(), "get", QString::fromStdString(bucket), QString::fromStdString(key)});
    get.waitForFinished(60000);
    return get.readAllStandardOutput();
  }

 private:
  // The port of the server's " * Running on http://127.0.0.1:<port>" line,
  // 0 when the server ends (or stays silent a minute) before printing it.
  int ListeningPort() {
    static const QByteArray kRunningOn = "Running on http://127.0.0.1:";
    for (bool more = true;; more = process_.waitForReadyRead(60000)) {  // a failure guard only
      output_ += process_.readAll();
      const int at = output_.indexOf(kRunningOn);
      const int end = at < 0 ? -1 : output_.indexOf('\n', at);
      if (end >= 0) return output_.mid(at + kRunningOn.size(), end - at - kRunningOn.size()).trimmed().toInt();
      if (!more) return 0;
    }
  }

  QProcess process_;
  QByteArray output_;  // what the server printed up to the line naming its port
  int port_ = 0;
  bool ready_ = false;
  CloudAccount account_;
  std::string challengeUser_, challengePassword_;
};

}  // namespace transfertest
