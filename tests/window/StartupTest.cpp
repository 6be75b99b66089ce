// The start-up's refusals: each shows its message, ends the start-up and
// leaves the later steps undone.
#include "app/window/TavrinApp.h"

#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "tests/system/HeadlessProgram.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QWidget>
#include <QStringList>

#include <gtest/gtest.h>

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
