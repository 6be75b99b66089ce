// The start-up's refusals: each shows its message, ends the start-up and
// leaves the later steps undone.
#include "app/window/TavrinApp.h"

#include "app/database/Database.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "tests/system/HeadlessProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QLocalServer>
#include <QWidget>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>

namespace {

struct StartupRun {
  QStringList messages;
  StartupOptions Options() {
    StartupOptions options;
    options.showMessage = [this](const QString& text) { messages << text; };
    return options;
  }
};

QString NetDsnPath() {
  QString path;
  GetNetDsnPathSetting(path);
  return path;
}

TEST(Startup, StartsWithTheInstalledLibraryFontAndDatabase) {
  StartupRun run;
  CTavrinApp app;
  ASSERT_TRUE(app.Start(run.Options())) << run.messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(run.messages.isEmpty());
  EXPECT_FALSE(app.Failed());
  EXPECT_NE(app.Worker(), nullptr);
  EXPECT_EQ(GetProgressModual(), app.Worker());
  EXPECT_FALSE(NetDsnPath().isEmpty()) << "the first start registers the data source";
  app.Shutdown();
  EXPECT_EQ(GetProgressModual(), nullptr);
}

TEST(Startup, SecondInstanceAsksTheFirstAndEndsWithoutMessage) {
  QLocalServer first;
  QLocalServer::removeServer(InstanceServerName());
  ASSERT_TRUE(first.listen(InstanceServerName()));
  StartupRun run;
  CTavrinApp app;
  EXPECT_FALSE(app.Start(run.Options()));
  EXPECT_FALSE(app.Failed());
  EXPECT_TRUE(run.messages.isEmpty());
  EXPECT_TRUE(first.waitForNewConnection(5000)) << "the running instance was asked to show itself";
  EXPECT_EQ(app.Worker(), nullptr);
  EXPECT_TRUE(NetDsnPath().isEmpty() || std::filesystem::exists(NetDsnPath().toStdString()))
      << "nothing of the database was touched";
}

TEST(Startup, RunningInstanceComesToTheFrontWhenStartedAgain) {
  StartupRun run;
  CTavrinApp first;
  ASSERT_TRUE(first.Start(run.Options()));
  QWidget window;  // stands for the running instance's main window
  window.hide();
  first.SetMainWindow(&window);
  {
    CTavrinApp second;
    EXPECT_FALSE(second.Start(run.Options()));
    EXPECT_FALSE(second.Failed());
  }
  EXPECT_TRUE(ProcessEventsUntil([&window] { return window.isVisible(); }, std::chrono::milliseconds(10000)));
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(run.messages.isEmpty());
  first.SetMainWindow(nullptr);
}

TEST(Startup, AnalysisLibraryWithoutVersionIsRefused) {
  StartupRun run;
  CTavrinApp app;
  StartupOptions options = run.Options();
  options.analysisLibrary = TAVRIN_TEST_PLAIN_ELF;  // a shared object carrying no version note
  EXPECT_FALSE(app.Start(options));
  EXPECT_TRUE(app.Failed());
  ASSERT_EQ(run.messages.size(), 1);
  EXPECT_EQ(run.messages[0], QStringLiteral("Analysis library version is too low, please use version 3.16 and above"));
  EXPECT_EQ(run.messages[0], LoadString(61588));
  EXPECT_EQ(app.Worker(), nullptr);
}

TEST(Startup, MissingFontEndsBeforeTheDatabase) {
  SetNetDsnPathSetting(QString());
  StartupRun run;
  CTavrinApp app;
  StartupOptions options = run.Options();
  options.fontFile = TempProfile::Current().Root() / "no-such-font.ttf";
  EXPECT_FALSE(app.Start(options));
  EXPECT_TRUE(app.Failed());
  EXPECT_EQ(run.messages, QStringList{QStringLiteral("load IPAexGothic.ttf failed")});
  EXPECT_TRUE(NetDsnPath().isEmpty()) << "the data source was not registered";
}

TEST(Startup, DataSourceFailureShowsBothMessagesAndEnds) {
  SetNetDsnPathSetting(QString());
  WriteOdbcDriverIni(false);
  StartupRun run;
  CTavrinApp app;
  const bool started = app.Start(run.Options());
  WriteOdbcDriverIni(true);
  EXPECT_FALSE(started);
  EXPECT_TRUE(app.Failed());
  ASSERT_EQ(run.messages.size(), 2);
  EXPECT_EQ(run.messages[0], QStringLiteral("Failed to register DSN"));
  EXPECT_EQ(run.messages[1], QStringLiteral("ConfigDSN failed"));
  EXPECT_TRUE(NetDsnPath().isEmpty());
  EXPECT_EQ(app.Worker(), nullptr);
}

TEST(Startup, StandardDialogsSpeakJapaneseWhileTheProgramRuns) {
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
  StartupRun run;
  CTavrinApp app;
  ASSERT_TRUE(app.Start(run.Options()));
  EXPECT_EQ(cancel(), QStringLiteral("キャンセル"));
  EXPECT_TRUE(yes().startsWith(QStringLiteral("はい"))) << yes().toStdString();
  app.Shutdown();
  EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

// The user's data-source file the driver manager reads.
std::filesystem::path UserDataSourceFile() { return getenv("ODBCINI"); }

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool AddStoredRecord(const QString& name) {
  tavrin::database::CDatabase db;
  return db.Open() && db.ExecuteSQL("INSERT INTO ecg_file (ecg_file_path, patient_name, check_date) VALUES (?, ?, ?)",
                                    {QStringLiteral("/records/%1.tavrin").arg(name), name,
                                     QDateTime(QDate(2024, 6, 1), QTime(9, 30))});
}

// A later start of the program in a process of its own (this process's
// driver manager still remembers the data source), with this profile.
QStringList StartInANewProcess() {
  QProcess probe;
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(QStringLiteral(STARTUP_PROBE_PATH), {});
  if (!probe.waitForFinished(120000)) {
    probe.kill();
    probe.waitForFinished();
    return {QStringLiteral("timeout")};
  }
  QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  lines << QStringLiteral("exit: %1").arg(probe.exitCode());
  return lines;
}

TEST(Startup, AStartWithTheDataSourceEntryRemovedReachesTheRecordsAgain) {
  {
    StartupRun first;
    CTavrinApp app;
    ASSERT_TRUE(app.Start(first.Options())) << first.messages.join(QLatin1Char('\n')).toStdString();
    app.Shutdown();
  }
  ASSERT_TRUE(AddStoredRecord(QStringLiteral("消えない記録")));
  std::filesystem::remove(UserDataSourceFile());

  const QStringList lines = StartInANewProcess();

  EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^(message|manager): "))).isEmpty())
      << "no message at start or in the record manager:\n" << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("listed: 消えない記録"))) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("exit: 0"))) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_NE(ReadFileBytes(UserDataSourceFile()).find("Database=" + NetDsnPath().toStdString()), std::string::npos)
      << "registered again for the recorded database";
}

TEST(Startup, ADatabaseThatCannotBeReachedIsReportedInJapaneseWithWhatToDo) {
  {
    StartupRun first;
    CTavrinApp app;
    ASSERT_TRUE(app.Start(first.Options())) << first.messages.join(QLatin1Char('\n')).toStdString();
    app.Shutdown();
  }
  const std::filesystem::path database = NetDsnPath().toStdString();
  const std::filesystem::path aside = database.string() + ".aside";
  std::filesystem::rename(database, aside);
  StartupRun run;
  {
    CTavrinApp app;
    app.Start(run.Options());
    app.Shutdown();
  }
  std::filesystem::rename(aside, database);
  ASSERT_EQ(run.messages.size(), 1) << run.messages.join(QLatin1Char('\n')).toStdString();
  const QString& message = run.messages[0];
  EXPECT_TRUE(message.startsWith(QStringLiteral("記録データベースを読み書きできません。"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("データベースファイルが見つかりません：") + NetDsnPath()))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("「データベースファイルのパス」の「選択」"))) << message.toStdString();
}

TEST(Startup, StartAndShutdownPrintNothing) {
  for (const bool firstStart : {true, false}) {
    if (firstStart) SetNetDsnPathSetting(QString());
    QtMessageCapture printed;
    StartupRun run;
    {
      CTavrinApp app;
      ASSERT_TRUE(app.Start(run.Options())) << run.messages.join(QLatin1Char('\n')).toStdString();
      app.Shutdown();
    }
    EXPECT_TRUE(printed.messages.isEmpty()) << (firstStart ? "first start: " : "later start: ")
                                            << printed.messages.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
