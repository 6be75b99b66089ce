// A link that falls silent ends the recording; what was recorded stays.
#include "tests/acquisition/LinkRig.h"

#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace acqtest {
namespace {

struct LossCase {
  Link link;
  int typeCode;
  std::chrono::milliseconds silence;
};

class LinkLoss : public testing::TestWithParam<LossCase> {};

TEST_P(LinkLoss, StopsAfterTheLinksSilenceAndKeepsTheRecordReadable) {
  const LossCase param = GetParam();
  auto options = OptionsFor(param.typeCode, ampsim::Protocol::Serial, false);
  options.silentAfterFrames = 3000;
  LinkRig rig(param.link, options);
  ASSERT_TRUE(rig.Ready());
  rig.env.recordMode = 1;  // manual: only the link loss ends it
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.owner.WaitForStop());

  // The stop comes no sooner than the silence the link allows after the last frame.
  const auto messages = rig.owner.Messages();
  std::chrono::steady_clock::time_point lastFrame, stop;
  for (const PostedMessage& message : messages) {
    if (message.message == acquisition::kFrameReadMessage) lastFrame = message.when;
    if (IsStopCommand(message)) {
      stop = message.when;
      break;
    }
  }
  EXPECT_GE(stop - lastFrame, param.silence);
  const int seconds = rig.sample().SecondsRecorded();
  EXPECT_GE(seconds, 2);
  EXPECT_TRUE(rig.sample().LinkLost()) << "the window is told why the recording ended";

  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  EXPECT_TRUE(rig.sample().LinkLost()) << "the stop keeps the reason for the window";
  const auto file = tavrin::paths::TemporaryRecordFile();
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(file, contents), RecordFileError::None);
  EXPECT_EQ(contents.header.seconds, seconds);
  EXPECT_EQ(std::filesystem::file_size(file), 25234u + 12000u * seconds);
  const auto stored = StoredLeads(file);
  const auto expected = ExpectedStoredLeads(rig.reference(), param.typeCode, param.link == Link::Bluetooth, 14, 12, 2,
                                            1, 500 * seconds);
  ASSERT_EQ(stored.size(), expected.size());
  EXPECT_TRUE(stored == expected);
}

std::string CaseName(const LossCase& c) { return LinkName(c.link); }
TESTKIT_PRINT_CASES_BY_NAME(LossCase)
INSTANTIATE_TEST_SUITE_P(EachLink, LinkLoss,
                         testing::Values(LossCase{Link::UsbDirect, 170, std::chrono::milliseconds(500)},
                                         LossCase{Link::UsbSerial, 172, std::chrono::milliseconds(3000)},
                                         LossCase{Link::Bluetooth, 82, std::chrono::milliseconds(3000)}),
                         testkit::CaseNames());

TEST(LinkLoss, ASimulatorToldToFallSilentByASignalStopsTheRecording) {
  auto options = OptionsFor(174, ampsim::Protocol::Serial, false);
  LinkRig rig(Link::UsbSerial, options);
  ASSERT_TRUE(rig.Ready());
  rig.env.recordMode = 1;  // manual: only the link loss ends it
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.owner.WaitFor([&](const PostedMessage&) { return rig.sample().SecondsRecorded() >= 2; }));
  rig.process()->Signal(SIGUSR1);
  ASSERT_TRUE(rig.owner.WaitForStop());
  EXPECT_EQ(rig.sample().StopAndSave(), 1);
  RecordFileContents contents;
  ASSERT_EQ(ReadRecordFile(tavrin::paths::TemporaryRecordFile(), contents), RecordFileError::None);
  EXPECT_GE(contents.header.seconds, 2);
}

}  // namespace
}  // namespace acqtest
