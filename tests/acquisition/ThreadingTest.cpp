// The UI thread's operations while the acquisition and search threads run:
// restarts, filter changes, display reads, new starts and teardown.
#include "tests/acquisition/LinkRig.h"

#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace acqtest {
namespace {

// Threads of this process, from the kernel's own list.
// Threads of this process that carry the acquisition thread's name; other
// threads (the simulator's, a runtime's helpers) come and go on their own.
int AcquisitionThreads() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == kAcquisitionThreadName) ++count;
  }
  return count;
}

// Waits until no acquisition thread is listed. The kernel may list a thread
// for a moment after its join has returned (the join wakes as the thread
// exits, before it is reaped), so a loaded machine can still show it; a
// thread that never ends stays listed past the bound.
bool AcquisitionThreadsGone() {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AcquisitionThreads() != 0) {
    if (std::chrono::steady_clock::now() >= bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Open descriptors of this process on the device the link name points at.
int DescriptorsOpenOn(const std::filesystem::path& link) {
  std::error_code error;
  const auto device = std::filesystem::canonical(link, error);
  if (error) return -1;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target == device) ++count;
  }
  return count;
}

bool WaitForSeconds(LinkRig& rig, int seconds) {
  return rig.owner.WaitFor([&](const PostedMessage&) { return rig.sample().SecondsRecorded() >= seconds; });
}

TEST(RestartDuringRecording, ResetsRingCountersDetectorAndFileTogether) {
  LinkRig rig(Link::UsbDirect, OptionsFor(170, ampsim::Protocol::Usb, false));
  rig.env.recordMode = 1;
  ASSERT_TRUE(rig.Start());
  for (int restart = 0; restart < 4; ++restart) {
    ASSERT_TRUE(WaitForSeconds(rig, 2));
    // The main window's start command during a recording, after a filter change.
    rig.sample().SetFilters(restart % 2 ? 5 : 12, restart % 2 ? 16 : 14, restart % 2 ? 0 : 2);
    ASSERT_EQ(rig.sample().OpenDevice(1), 1);
    rig.sample().StartAcquisition(0);
    EXPECT_FALSE(rig.sample().IsIdle());
  }
  ASSERT_TRUE(WaitForSeconds(rig, 3));
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  const int seconds = rig.sample().SecondsRecorded();
  RecordFileContents contents;
  const auto file = tavrin::paths::TemporaryRecordFile();
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, seconds);
  EXPECT_EQ(std::filesystem::file_size(file), 25234u + 12000u * seconds);
  EXPECT_EQ(contents.filterCodes, (std::array<uint32_t, 3>{16, 5, 0}));
  // Each restart came after at least 2 s stored: the file holds only what followed the last one.
  const int64_t instantsSent = 2 * rig.streamingModel()->FramesSent();
  EXPECT_LE(500 * seconds, instantsSent - rig.sample().FilterDelay() - 4 * 1000);
  EXPECT_FALSE(rig.owner.WaitForStop(std::chrono::milliseconds(0))) << "a restart is no stop";
}

TEST(DisplayReaders, ReadTheRingWhileTheThreadWritesIt) {
  LinkRig rig(Link::UsbDirect, OptionsFor(66, ampsim::Protocol::Usb, false));
  rig.env.recordMode = 1;  // runs until stopped
  ASSERT_TRUE(rig.Start());
  int points = 0;
  int16_t previous = 0;
  while (points < 2000) {
    if (rig.sample().IsDisplayDataReady()) {
      for (int lead = 0; lead < 12; ++lead) previous = rig.sample().ReadDisplayPoint(lead, lead % 2, previous, lead == 11);
      ++points;
    }
    rig.sample().TakeHeartRateUpdated();
    (void)rig.sample().HeartRateHistory();
    (void)CurrentHeartRate.load();
    (void)rig.sample().ElectrodeMask();
    (void)rig.sample().SecondsRecorded();
  }
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_FALSE(rig.owner.WaitForStop(std::chrono::milliseconds(0)));
}

TEST(NewStartDuringRecording, EndsTheRunningThreadBeforeOpeningAgain) {
  LinkRig rig(Link::UsbDirect, OptionsFor(80, ampsim::Protocol::Usb, false));
  rig.env.recordMode = 1;
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(WaitForSeconds(rig, 1));
  rig.env.recordMode = 0;
  ASSERT_EQ(rig.sample().OpenDevice(0), 1);
  rig.sample().StartAcquisition(0);
  ASSERT_TRUE(rig.owner.WaitForStop());
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_EQ(std::filesystem::file_size(tavrin::paths::TemporaryRecordFile()), 145234u);
  EXPECT_EQ(rig.bridge().OpenHandles(), 0);
}

TEST(Teardown, DestroyingTheObjectMidRecordingEndsTheThreadAndClosesTheLink) {
  for (Link link : {Link::UsbDirect, Link::UsbSerial}) {
    LinkRig rig(link, OptionsFor(82, ampsim::Protocol::Serial, false));
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(AcquisitionThreadsGone()) << "no acquisition thread before the start";
    rig.env.recordMode = 1;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(WaitForSeconds(rig, 1));
    rig.sample().Init();  // a new examination while recording
    EXPECT_TRUE(rig.sample().IsIdle());
    EXPECT_EQ(rig.sample().StopAndSave(), 0);
    ASSERT_TRUE(rig.Open());
    const auto restarted = std::chrono::steady_clock::now();
    rig.sample().StartAcquisition(0);
    // A frame of the new run: the first run's frames do not count.
    ASSERT_TRUE(rig.owner.WaitFor([restarted](const PostedMessage& m) {
      return m.message == acquisition::kFrameReadMessage && m.when >= restarted;
    }));
    ASSERT_EQ(AcquisitionThreads(), 1) << LinkName(link) << ": one acquisition thread runs";
    if (link == Link::UsbDirect) {
      ASSERT_GT(rig.bridge().OpenHandles(), 0);
    } else {
      ASSERT_GT(DescriptorsOpenOn(rig.terminal()), 0);
    }

    rig.DestroySample();

    EXPECT_TRUE(AcquisitionThreadsGone()) << LinkName(link) << ": the acquisition thread has ended";
    if (link == Link::UsbDirect) {
      EXPECT_EQ(rig.bridge().OpenHandles(), 0) << "the bridge handle is closed";
    } else {
      EXPECT_EQ(DescriptorsOpenOn(rig.terminal()), 0) << "the serial port is closed";
    }
  }
}

TEST(Teardown, StopAndSaveOnASilentLinkCompletesAnEmptyRecord) {
  auto options = OptionsFor(172, ampsim::Protocol::Serial, false);
  options.silentAfterFrames = 0;
  LinkRig rig(Link::UsbSerial, options);
  ASSERT_TRUE(rig.Ready());
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_EQ(std::filesystem::file_size(tavrin::paths::TemporaryRecordFile()), 25234u);
  RecordFileContents contents;
  EXPECT_EQ(ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, 0);
}

TEST(Teardown, DestroyingTheObjectDuringADeviceSearchJoinsTheSearch) {
  ScratchFolder folder;
  std::vector<std::unique_ptr<SilentTerminal>> terminals;
  std::string entries;
  for (int i = 0; i < 4; ++i) {
    const auto link = folder.path() / ("tty" + std::to_string(i));
    terminals.push_back(std::make_unique<SilentTerminal>(link));
    entries += "usb:" + std::to_string(70 + i) + "=" + link.string() + ";";
  }
  ExtraPorts ports(entries);
  TestEnvironment env;
  RecordingOwner owner;
  {
    CECGSample sample(env);
    ASSERT_TRUE(sample.Init());
    ASSERT_TRUE(sample.StartPortSearch(&owner));
    ASSERT_TRUE(owner.WaitFor([](const PostedMessage& m) { return m.message == acquisition::kDeviceSearchMessage; }));
  }
  const auto messages = owner.MessagesOf(acquisition::kDeviceSearchMessage);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().lParam, 73);
  for (const PostedMessage& m : messages) EXPECT_NE(m.wParam, acquisition::kSearchFound);
}

TEST(Teardown, ANewSearchReplacesARunningOne) {
  ScratchFolder folder;
  SilentTerminal first(folder.path() / "ttyA");
  SilentTerminal second(folder.path() / "ttyB");
  ExtraPorts ports("usb:81=" + (folder.path() / "ttyA").string() + ";usb:82=" + (folder.path() / "ttyB").string());
  TestEnvironment env;
  RecordingOwner owner;
  CECGSample sample(env);
  ASSERT_TRUE(sample.Init());
  ASSERT_TRUE(sample.StartPortSearch(&owner));
  ASSERT_TRUE(sample.StartPortSearch(&owner));
  ASSERT_TRUE(owner.WaitFor([](const PostedMessage& m) {
    return m.message == acquisition::kDeviceSearchMessage && m.wParam == acquisition::kSearchFailed;
  }));
  sample.CloseSearchThread();
}

}  // namespace
}  // namespace acqtest
