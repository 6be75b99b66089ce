// The working folder fills while a recording is written: the recording ends
// with the error, and the temporary record is never left looking like a
// record of empty traces.
#include "tests/acquisition/LinkRig.h"

#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"
#include "tests/paths/SmallFilesystem.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace acqtest {
namespace {

// Room for the header and blocks of the temporary record (25 234 bytes), not for 10 s of frames.
constexpr size_t kRoomForTheHeaderOnly = 32 * 1024;

struct FullFolderCase {
  const char* name;
  int recordLength;   // seconds the recording would run by itself
  int secondsAtStop;  // what it holds when it stops
};

class FullWorkingFolder : public testing::TestWithParam<FullFolderCase> {};

// The recording with the working folder as full as it is; an empty text when
// all went as it should, else what went wrong.
std::string RecordIntoAFullFolder(const FullFolderCase& param, int expectedError) {
  LinkRig rig(Link::UsbDirect, OptionsFor(170, ampsim::Protocol::Usb, false));
  if (!rig.Ready()) return "no amplifier";
  rig.env.autoRecordLength = param.recordLength;
  if (!rig.Start()) return "the recording did not start";
  if (!rig.owner.WaitForStop()) return "the recording did not end";
  std::string failures;
  if (rig.sample().SecondsRecorded() != param.secondsAtStop)
    failures += "stopped at " + std::to_string(rig.sample().SecondsRecorded()) + " s; ";
  if (rig.sample().StopAndSave() != 1) failures += "the stop found nothing running; ";
  if (rig.sample().RecordWriteError() != expectedError)
    failures += "write error " + std::to_string(rig.sample().RecordWriteError()) + "; ";
  RecordFileContents contents;
  if (ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents) == RecordFileError::None)
    failures += "a file without its frames reads as a record; ";
  rig.sample().Close();
  return failures;
}

TEST_P(FullWorkingFolder, StopsTheRecordingWithTheErrorAndLeavesNoRecord) {
  const FullFolderCase param = GetParam();
  {
    SmallFilesystem disk(tavrin::paths::WorkingFolder(), kRoomForTheHeaderOnly);
    if (disk.Mounted()) {
      EXPECT_EQ(RecordIntoAFullFolder(param, ENOSPC), "");
      return;
    }
  }
  // Without a mount: a file-size limit in a child process, which fails the
  // writes beyond it as a full disk would (with EFBIG).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kRoomForTheHeaderOnly, kRoomForTheHeaderOnly};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string failures = RecordIntoAFullFolder(param, EFBIG);
    if (!failures.empty()) fprintf(stderr, "%s\n", failures.c_str());
    _exit(failures.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's line above";
}

TESTKIT_PRINT_CASES_BY_NAME(FullFolderCase)
INSTANTIATE_TEST_SUITE_P(WhenTheFramesGoToTheFile, FullWorkingFolder,
                         testing::Values(FullFolderCase{"DuringTheRecording", 60, 30},
                                         FullFolderCase{"AtTheStop", 10, 10}),
                         testkit::CaseNames());

TEST(FullWorkingFolder, ANewRecordingAfterwardsStartsWithoutTheOldError) {
  LinkRig rig(Link::UsbDirect, OptionsFor(170, ampsim::Protocol::Usb, false));
  ASSERT_TRUE(rig.Ready());
  {
    SmallFilesystem disk(tavrin::paths::WorkingFolder(), 4096);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
    // Not even the header fits: the recording cannot begin, and says why.
    rig.sample().SetOwner(&rig.owner);
    ASSERT_TRUE(rig.sample().Init());
    EXPECT_EQ(rig.sample().OpenDevice(0), 0);
    EXPECT_EQ(rig.sample().RecordWriteError(), ENOSPC);
  }
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.owner.WaitForStop());
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_EQ(rig.sample().RecordWriteError(), 0);
  RecordFileContents contents;
  EXPECT_EQ(ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents), RecordFileError::None);
}

}  // namespace
}  // namespace acqtest
