// What must hold when things go wrong around the program: a working folder
// that fills during a recording, leftovers of a crash in the records folder,
// passwords an older profile holds in clear, two programs started at once.
#include "tests/system/RoadSupport.h"

#include "app/database/ImportedRecord.h"
#include "app/database/StoreJournal.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsStore.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/paths/SmallFilesystem.h"
#include "tests/save/RecordTableSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The setting comes back through a reference argument; this turns it into a path for the file
// checks.
fs::path DataFolderSetting() {
  QString folder;
  GetDataPathSetting(folder);
  return fs::path(folder.toStdString());
}

// Sets up a recording of 40 s, longer than the 30 s after which the first frames are written, so
// that the write fails in the middle of it. The record table is emptied first, so a row found
// later can only come from the test.
class FullWorkingFolderRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetAutoSaveSetting(0);  // saved at the stop
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    SetRecordModeSetting(0);
    SetAutoRecordLengthSetting(40);
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
  }
};

}  // namespace

TEST_F(FullWorkingFolderRoad, RecordingStopsWithTheMessageAndNoRecordOrRowIsStored) {
  // Room for the temporary record's header, not for the first 30 s of frames.
  SmallFilesystem disk(tavrin::paths::WorkingFolder(), 32 * 1024);
  // A machine that cannot mount the small disk skips the test, as the failure cannot be brought
  // about there.
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const fs::path dataFolder = DataFolderSetting();
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  window.showMessage = [this](const QString& text) { messages << text; };
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);

  ASSERT_TRUE(StartRecording(window));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.sample.IsIdle() && !messages.isEmpty(); }));
  EXPECT_EQ(window.sample.SecondsRecorded(), 30) << "stopped when the first 30 s could not be written";

  ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("心電図を書き込めなかったため、記録を中止しました。"))) << messages[0].toStdString();
  // The system's text for a full disk depends on the locale, so it is asked for at run time and
  // decoded from the local encoding.
  EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << messages[0].toStdString();
  EXPECT_TRUE(FilesUnder(dataFolder).empty()) << "no record file";
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0) << "no row";
  EXPECT_EQ(window.recordPresent, 0);

  // F7 has nothing to save.
  PressKey(window, Qt::Key_F7);
  EXPECT_TRUE(FilesUnder(dataFolder).empty());
  EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(), 0);
  // The key press must not bring a second message either.
  EXPECT_EQ(messages.size(), 1);
  window.done(QDialog::Accepted);
}

TEST_F(StartedApplicationTest, StartRemovesWhatACrashLeftAndProtectsPlainPasswords) {
  const fs::path dataFolder = DataFolderSetting();
  const fs::path abandoned = dataFolder / ".001-20240305091530.tavrin.123456.partial";
  const fs::path beingWritten = dataFolder / ".002-20240305091530.tavrin.654321.partial";
  const fs::path record = dataFolder / "001-20240305091529.tavrin";
  // The temporary streams close at the end of the statement, so the bytes are on disk before the
  // program starts and looks through the folder.
  for (const fs::path& file : {abandoned, beingWritten, record}) std::ofstream(file) << "bytes";
  // Another workstation's save in progress holds its file locked.
  const int writer = ::open(beingWritten.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to this one opening of the file. Another open of it meets the lock even
  // within the same process, which lets the test stand in for another workstation.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  {
    // The inner scope matters: QSettings writes its values out when it is destroyed, and the
    // program must find the password in the profile when it starts.
    QSettings profile(QSettings::IniFormat, QSettings::UserScope, "vestmoran", "Tavrin");
    profile.setValue("Settings/Linkman03 Password", QStringLiteral("plain-old-secret"));
  }

  // A tablet sync killed while it imported: its pull folder, and a record
  // file it was writing; another sync running now holds its own folder.
  const fs::path pullFolder = tavrin::paths::WorkingFolder() / "android-k1ll3d";
  fs::create_directories(pullFolder);
  std::ofstream(pullFolder / "ECG_20240305091530.xml") << "<ECG/>";
  const fs::path killedWrite = dataFolder / ".ECG_20240305091530.tavrin.000042.partial";
  std::ofstream(killedWrite) << "half a record";
  // Made with the same prefix as the killed sync's folder but still held by a living object, so
  // the cleaning has to tell the two apart by more than the name.
  const tavrin::paths::PrivateWorkFolder running("android-");
  ASSERT_FALSE(running.path().empty());

  StartApplication();

  EXPECT_FALSE(fs::exists(pullFolder));
  EXPECT_FALSE(fs::exists(killedWrite));
  EXPECT_TRUE(fs::is_directory(running.path()));
  EXPECT_FALSE(fs::exists(abandoned));
  // Both partial files have the same form of name; the lock alone makes the difference between
  // this one staying and the other going.
  EXPECT_TRUE(fs::exists(beingWritten));
  EXPECT_TRUE(fs::exists(record));
  ::close(writer);
  std::ifstream profile(tavrin::settings::ProfileFileName().toStdString());
  // The profile is searched as raw text, so the password would be found under whatever key it
  // stood.
  const std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_EQ(text.find("plain-old-secret"), std::string::npos);
  // These two outlive the start by design and are removed here, so that they do not turn up in
  // another test's look at the data folder.
  fs::remove(beingWritten);
  fs::remove(record);
}

namespace {

// Runs a store in a child process killed after the step; false when it was not.
bool StoreKilledAfter(tavrin::database::StoreStep killedAfter, const fs::path& wanted, const char* bytes,
                      std::vector<int32_t> replaced) {
  // The kill needs a process of its own. SIGKILL runs no destructors or exit handlers, so files,
  // rows and journal stay just as the step left them, and the parent goes on to examine them.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    tavrin::database::SetStoreStepHook([&](tavrin::database::StoreStep step) {
      if (step == killedAfter) raise(SIGKILL);
    });
    tavrin::paths::StagedFile file;
    int error = 0;
    // Exit codes 4 and 3 mean that the file could not be staged and that the store returned
    // without being killed. _exit keeps the child from running the test program's own exit
    // handlers.
    if (!file.WriteBytes(wanted, bytes, error)) _exit(4);
    tavrin::database::ImportedRecordRequest request;
    request.file = &file;
    request.rowPath = tavrin::database::RowPath::Bare;
    request.replacedRows = std::move(replaced);
    request.fillRow = [](tavrin::database::CECGFileRS& row) { row.m_patient_name = QStringLiteral("new"); };
    tavrin::database::StoreImportedRecord(request);
    _exit(3);
  }
  int status = 0;
  // True only for a child ended by SIGKILL. A normal exit, or another signal such as a crash,
  // counts as a failure of the setup.
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST_F(StartedApplicationTest, StartFinishesOrTakesBackTheStoresAKillCutShort) {
  const fs::path dataFolder = DataFolderSetting();
  fs::create_directories(dataFolder);
  // A replace cut after its new row: two rows on the old record's file.
  const fs::path replaced = dataFolder / "S.tavrin";
  std::ofstream(replaced) << "old record";
  int32_t oldRow = -1;
  {
    // The record set is destroyed before the fork below, so the child does not inherit it open.
    tavrin::database::CECGFileRS rs;
    ASSERT_TRUE(rs.Open() && rs.AddNew());
    rs.m_ecg_file_path = QStringLiteral("S.tavrin");
    rs.m_patient_name = QStringLiteral("old");
    ASSERT_TRUE(rs.Update());
    oldRow = rs.m_ecg_file_id;
  }
  ASSERT_TRUE(StoreKilledAfter(tavrin::database::StoreStep::RowAdded, replaced, "new record", {oldRow}));
  // A new record cut after its file took its name: a file without a row.
  const fs::path added = dataFolder / "N.tavrin";
  ASSERT_TRUE(StoreKilledAfter(tavrin::database::StoreStep::FilePlaced, added, "new record", {}));
  // Confirms the half-done state before the start: two rows share one file name here, and the
  // other file has no row. Otherwise the checks afterwards could pass with nothing to recover.
  ASSERT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = 'S.tavrin'").toInt(), 2);
  ASSERT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = 'N.tavrin'").toInt(), 0);

  StartApplication();

  // The replace is taken back: the old bytes and the old row remain and the row named "new" is
  // gone. The new record, whose file was already in place, is finished instead and gets its
  // missing row.
  EXPECT_EQ(ReadFileText(replaced), "old record");
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = 'S.tavrin'").toInt(), 1);
  EXPECT_EQ(QueryValue("SELECT patient_name FROM ecg_file WHERE ecg_file_path = 'S.tavrin'").toString(), "old");
  EXPECT_EQ(ReadFileText(added), "new record");
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = 'N.tavrin'").toInt(), 1);
  for (const auto& entry : fs::directory_iterator(dataFolder))
    EXPECT_FALSE(tavrin::paths::IsPartialFileName(entry.path().filename().string())) << entry.path();
  // An empty journal shows that both stores are settled, so the next start has nothing to repeat.
  EXPECT_TRUE(fs::is_empty(tavrin::database::StoreJournalFolder()));
}

// Run only as a child of the test below, which releases two of them at once.
TEST(SingleInstanceChild, DISABLED_StartsWhenReleased) {
  const fs::path shared = qEnvironmentVariable("TAVRIN_INSTANCE_TEST_DIR").toStdString();
  ASSERT_FALSE(shared.empty());
  // Must be set before the application object is made, so that both children use the same runtime
  // folder and can notice each other.
  setenv("XDG_RUNTIME_DIR", (shared / "runtime").c_str(), 1);
  const std::string me = std::to_string(getpid());
  // The process number keeps the two children's marker files apart. The loop then spins without
  // sleeping, so that both leave it as nearly together as possible.
  std::ofstream(shared / ("ready-" + me)).close();
  while (!fs::exists(shared / "go")) std::this_thread::yield();
  CTavrinApp app;
  StartupOptions options;
  options.showMessage = [](const QString&) {};
  const bool started = app.Start(options);
  std::ofstream(shared / ("result-" + me)) << (started ? "started" : app.Failed() ? "failed" : "second");
  // The one that runs keeps running until both have answered.
  ProcessEventsUntil([&] { return fs::exists(shared / "done"); });
  app.Shutdown();
}

TEST(SingleInstance, OnlyOneOfTwoProgramsStartedAtTheSameInstantRuns) {
  // Gives a repeated run in the same process a fresh folder, where old marker files cannot be
  // counted.
  static int serial = 0;
  const fs::path shared = TempProfile::Current().Root() / ("instance-" + std::to_string(++serial));
  fs::create_directories(shared / "runtime");
  // A runtime folder is expected to be open to its owner alone.
  fs::permissions(shared / "runtime", fs::perms::owner_all);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TAVRIN_INSTANCE_TEST_DIR"), QString::fromStdString(shared.string()));
  QProcess programs[2];
  for (QProcess& program : programs) {
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=SingleInstanceChild.DISABLED_StartsWhenReleased")});
  }
  // Counts the files whose names begin with the prefix; rfind from position 0 can match only at
  // the start.
  const auto count = [&](const std::string& prefix) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(shared))
      found += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    return found;
  };
  ASSERT_TRUE(ProcessEventsUntil([&] { return count("ready-") == 2; }));
  std::ofstream(shared / "go").close();
  // Kept rather than asserted at once: the children wait for the "done" file and must be released
  // and collected before the test may give up.
  const bool answered = ProcessEventsUntil([&] { return count("result-") == 2; });
  std::vector<std::string> results;
  for (const auto& entry : fs::directory_iterator(shared))
    if (entry.path().filename().string().rfind("result-", 0) == 0) {
      std::ifstream in(entry.path());
      std::string result;
      in >> result;
      results.push_back(result);
    }
  std::ofstream(shared / "done").close();
  for (QProcess& program : programs) {
    if (!program.waitForFinished(60000)) program.kill();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
  }
  ASSERT_TRUE(answered);
  // The folder lists its files in no fixed order and either child may win, so the answers are
  // sorted; "second" comes before "started".
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"second", "started"}));
}
