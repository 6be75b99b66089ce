#include "app/controls/ExecuteCmd.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A program folder holding a stand-in helper and its companion file.
class ExecuteCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempProfile::Current().Root() / "program";
    fs::create_directories(folder_);
    WriteHelper("helper",
                "#!/bin/sh\n"
                "printf 'cwd=%s\\r\\n' \"$(pwd)\"\n"
                "for a in \"$@\"; do printf 'arg=[%s]\\n' \"$a\"; done\n"
                "read -r secret && printf 'stdin=[%s]\\n' \"$secret\"\n"
                "echo 'to stderr' >&2\n"
                "exit 3\n");
    std::ofstream(folder_ / "Companion.dll") << "x";
  }
  void WriteHelper(const char* name, const std::string& body) {
    std::ofstream(folder_ / name) << body;
    chmod((folder_ / name).c_str(), 0700);
  }
  fs::path folder_;
};

}  // namespace

TEST_F(ExecuteCmdTest, CheckFilesNeedsEveryNamedFile) {
  CExecuteCmd runner(folder_);
  EXPECT_FALSE(runner.IsReady());
  EXPECT_TRUE(runner.CheckFiles("helper", "Companion.dll"));
  EXPECT_TRUE(runner.CheckFiles("helper", "Companion.dll", nullptr));
  EXPECT_FALSE(runner.CheckFiles("helper", "Companion.dll", "Missing.dll"));
  EXPECT_FALSE(runner.IsReady());
  EXPECT_FALSE(runner.CheckFiles("helper", "../program/Companion.dll"));
  EXPECT_FALSE(runner.CheckFiles("helper", nullptr));
}

TEST_F(ExecuteCmdTest, NotReadyRunsNothing) {
  CExecuteCmd runner(folder_);
  EXPECT_EQ(runner.Execute("helper", {"x"}, true), nullptr);
  EXPECT_EQ(runner.LastExitCode(), -1);
  runner.CheckFiles("helper", "Companion.dll");
  EXPECT_EQ(runner.Execute("", {}, true), nullptr);
  EXPECT_EQ(runner.Execute("../program/helper", {}, true), nullptr);
}

TEST_F(ExecuteCmdTest, ArgumentsArePassedAsTheyStandWithoutAShell) {
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("helper", "Companion.dll"));
  const std::string tricky = "$(touch pwned); echo \"quoted\" > out | cat";
  const char* output = runner.Execute("helper", {"two words", tricky, ""}, true, "the-secret\n");
  ASSERT_NE(output, nullptr);
  const std::string text(output);
  EXPECT_NE(text.find("cwd=" + folder_.string() + "\n"), std::string::npos) << text;  // CR LF became LF
  EXPECT_NE(text.find("arg=[two words]\n"), std::string::npos);
  EXPECT_NE(text.find("arg=[" + tricky + "]\n"), std::string::npos);
  EXPECT_NE(text.find("arg=[]\n"), std::string::npos);
  EXPECT_NE(text.find("stdin=[the-secret]"), std::string::npos);
  EXPECT_NE(text.find("to stderr"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(runner.LastExitCode(), 3);
  EXPECT_EQ(runner.LastRunFault(), "");
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
  EXPECT_FALSE(fs::exists(folder_ / "out"));
  EXPECT_GE(CExecuteCmd::FindText("to stderr", output, 0), 0);
}

TEST_F(ExecuteCmdTest, CaptureFilesArePrivateAndRemoved) {
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("helper", "Companion.dll"));
  WriteHelper("lister", "#!/bin/sh\nls -l \"$HOME/tavrin\"\n");
  ASSERT_TRUE(runner.CheckFiles("lister", "Companion.dll"));
  const char* output = runner.Execute("lister", {}, true);
  ASSERT_NE(output, nullptr);
  EXPECT_NE(std::string(output).find("-rw-------"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_empty(tavrin::paths::WorkingFolder()));
  EXPECT_FALSE(fs::exists(folder_ / "cmd_out.txt"));
  EXPECT_EQ(runner.Execute("lister", {}, false), nullptr);
  EXPECT_TRUE(fs::is_empty(tavrin::paths::WorkingFolder()));
}

TEST_F(ExecuteCmdTest, AProgramThatCannotStartGivesNothing) {
  std::ofstream(folder_ / "not-executable") << "data";
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("not-executable", "Companion.dll"));
  EXPECT_EQ(runner.Execute("not-executable", {}, true), nullptr);
  EXPECT_EQ(runner.LastExitCode(), -1);
  EXPECT_EQ(runner.LastRunFault(), "not started: Permission denied");
}

// A program that dies of a signal before it could say anything leaves an
// empty or partial output: the run names the signal.
TEST_F(ExecuteCmdTest, AProgramEndedByASignalIsNamed) {
  WriteHelper("dies", "#!/bin/sh\necho partial\nkill -9 $$\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("dies", "Companion.dll"));
  const char* output = runner.Execute("dies", {}, true);
  ASSERT_NE(output, nullptr);
  EXPECT_STREQ(output, "partial\n");
  EXPECT_EQ(runner.LastExitCode(), -1);
  EXPECT_EQ(runner.LastRunFault(), "ended by signal 9 (Killed)");
}

// With SIGCHLD ignored the system reaps the child itself and the wait for
// it fails (ECHILD): nothing is known of how the program ended.
TEST_F(ExecuteCmdTest, AWaitThatFailsIsAFailureNotAnExitCodeOfZero) {
  WriteHelper("succeeds", "#!/bin/sh\necho 'Upload Files Success'\nexit 0\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("succeeds", "Companion.dll"));
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
  const char* output = runner.Execute("succeeds", {}, true);
  const int exitCode = runner.LastExitCode();
  sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(runner.LastRunFault(), "the wait for it failed: No child processes");
  EXPECT_EQ(output, nullptr) << "no output is handed back as if the run had ended well";
  EXPECT_TRUE(fs::is_empty(tavrin::paths::WorkingFolder()));
}

TEST_F(ExecuteCmdTest, ARunStillGoingAtTheDeadlineIsEndedAndGivesNothing) {
  // Bounded a little past the deadline: a deadline that does not end it
  // lets it succeed, in seconds.
  WriteHelper("hangs", "#!/bin/sh\necho 'Upload Files Success'\nexec sleep 3\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("hangs", "Companion.dll"));
  runner.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
  EXPECT_EQ(runner.Execute("hangs", {}, true), nullptr);
  EXPECT_EQ(runner.LastExitCode(), -1);
  EXPECT_EQ(runner.LastRunFault(), "ended at the deadline");
  EXPECT_TRUE(fs::is_empty(tavrin::paths::WorkingFolder()));
}

// A program that keeps writing more often than the silence limit is not
// silent, however long it runs in all: it ends by itself with its output.
TEST_F(ExecuteCmdTest, AProgramThatKeepsWritingOutlivesTheSilenceLimit) {
  WriteHelper("chatty",
              "#!/bin/sh\n"
              "for i in 1 2 3 4 5 6 7 8; do echo \"line $i\"; sleep 0.2; done\n"
              "echo 'all written'\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("chatty", "Companion.dll"));
  runner.SetSilenceLimit(std::chrono::milliseconds(500));
  const char* output = runner.Execute("chatty", {}, true);
  ASSERT_NE(output, nullptr) << "ended as if silent";
  EXPECT_FALSE(runner.LastRunFellSilent());
  EXPECT_EQ(runner.LastExitCode(), 0);
  EXPECT_STREQ(output, "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nall written\n");
}

namespace {

// How a run is cut short: the runner is set up before the run; cutShort,
// when given, runs on another thread once the helper's child has started.
struct RunEndCase {
  const char* name;
  std::function<void(CExecuteCmd&, const std::atomic<bool>&)> setUp;
  bool cutByTheFlag;
};
TESTKIT_PRINT_CASES_BY_NAME(RunEndCase)

class ExecuteCmdRunEnd : public ExecuteCmdTest, public ::testing::WithParamInterface<RunEndCase> {};

// A /proc entry that is gone or a zombie waiting for its reaper.
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

// The helper starts a child of its own that would sleep a little past the
// limit and then leave a mark, and waits for it: ending the run ends the
// child too, so the mark never comes.
TEST_P(ExecuteCmdRunEnd, EndsEverythingTheProgramStarted) {
  const fs::path pidFile = folder_ / "child.pid";
  const fs::path mark = folder_ / "child-outlived-the-run";
  fs::remove(pidFile);
  fs::remove(mark);
  WriteHelper("parent",
              "#!/bin/sh\n"
              "echo started\n"
              "( sleep 5; echo late > '" + mark.string() + "' ) &\n"
              "echo $! > '" + pidFile.string() + ".new' && mv '" + pidFile.string() + ".new' '" + pidFile.string() + "'\n"
              "wait\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("parent", "Companion.dll"));
  std::atomic<bool> cancel{false};
  GetParam().setUp(runner, cancel);
  std::thread canceller;
  if (GetParam().cutByTheFlag)
    canceller = std::thread([&] {
      while (!fs::exists(pidFile)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      cancel = true;
    });
  const char* output = runner.Execute("parent", {}, true);
  if (canceller.joinable()) canceller.join();
  EXPECT_EQ(output, nullptr);
  EXPECT_EQ(runner.LastExitCode(), -1);
  ASSERT_TRUE(fs::exists(pidFile)) << "the run ended before the child started";
  pid_t child = 0;
  std::ifstream(pidFile) >> child;
  ASSERT_GT(child, 0);
  // A failure guard only: the child is gone at once, or writes its mark in 5 s.
  for (int i = 0; i < 3000 && !ProcessGone(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(mark)) << "the helper's child ran on after the run ended";
  EXPECT_TRUE(fs::is_empty(tavrin::paths::WorkingFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    HowTheRunEnds, ExecuteCmdRunEnd,
    ::testing::Values(RunEndCase{"AtTheDeadline",
                                 [](CExecuteCmd& runner, const std::atomic<bool>&) {
                                   runner.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(2));
                                 },
                                 false},
                      RunEndCase{"AtTheSilenceLimit",
                                 [](CExecuteCmd& runner, const std::atomic<bool>&) {
                                   runner.SetSilenceLimit(std::chrono::seconds(2));
                                 },
                                 false},
                      RunEndCase{"WhenCancelled",
                                 [](CExecuteCmd& runner, const std::atomic<bool>& cancel) {
                                   runner.SetCancelFlag(&cancel);
                                 },
                                 true}),
    testkit::CaseNames());

TEST_F(ExecuteCmdTest, ACancelledRunnerStartsNothing) {
  const fs::path mark = folder_ / "ran";
  fs::remove(mark);
  WriteHelper("marks", "#!/bin/sh\necho ran > '" + mark.string() + "'\n");
  CExecuteCmd runner(folder_);
  ASSERT_TRUE(runner.CheckFiles("marks", "Companion.dll"));
  const std::atomic<bool> cancel{true};
  runner.SetCancelFlag(&cancel);
  EXPECT_EQ(runner.Execute("marks", {}, true), nullptr);
  EXPECT_EQ(runner.LastExitCode(), -1);
  EXPECT_EQ(runner.LastRunFault(), "not started: cancelled");
  EXPECT_FALSE(fs::exists(mark));
}

TEST_F(ExecuteCmdTest, ReadTextFileTurnsCrLfIntoLf) {
  CExecuteCmd runner(folder_);
  const fs::path empty = folder_ / "empty.txt";
  std::ofstream(empty).close();
  const char* text = runner.ReadTextFile(empty);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  const fs::path lines = folder_ / "lines.txt";
  std::ofstream(lines, std::ios::binary) << "one\r\ntwo\r\nlone\rcr\r\n";
  text = runner.ReadTextFile(lines);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "one\ntwo\nlone\rcr\n");
  EXPECT_EQ(runner.ReadTextFile(folder_ / "missing.txt"), nullptr);
  EXPECT_EQ(runner.ReadTextFile(folder_), nullptr);
}

TEST(FindText, FirstCompleteOccurrenceAtOrAfterTheStart) {
  struct Case {
    const char* pattern;
    const char* text;
    int start;
    int expected;
  } cases[] = {
      {"ab", "aab", 0, 1},
      {"abc", "xxab", 0, -1},
      {"a", "abc", 3, -1},
      {"a", "abc", 10, -1},
      {"a", "abca", 1, 3},
      {"", "abc", 0, -1},
      {nullptr, "abc", 0, -1},
      {"a", nullptr, 0, -1},
      {"a", "abc", -1, -1},
      {"Upload Files Success", "...\nUpload Files Success\n", 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CExecuteCmd::FindText(c.pattern, c.text, c.start), c.expected)
        << (c.pattern ? c.pattern : "(null)") << " in " << (c.text ? c.text : "(null)");
}
