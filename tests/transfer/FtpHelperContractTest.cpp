// The workstation's side of the helper's contract, against a stand-in helper
// that records what it was given and prints what the test asks: the
// password arrives on standard input and never among the arguments, and the
// success line is looked for anywhere in the output.
#include "app/transfer/FTPUpload.h"
#include "tests/common/CaseNames.h"
#include "tests/transfer/TransferTestSupport.h"

#include <sys/stat.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

struct OutputCase {
  const char* name;
  const char* printed;
  bool success;
};

class FtpHelperContract : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    folder_ = TempProfile::Current().Root() / ("stand-in-helper-" + std::string(GetParam().name));
    fs::create_directories(folder_);
    const fs::path helper = folder_ / kFtpHelperProgram;
    std::ofstream(helper) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$@\" > '" << (folder_ / "arguments").string() << "'\n"
                          << "cat > '" << (folder_ / "input").string() << "'\n"
                          << "printf '" << GetParam().printed << "'\n";
    chmod(helper.c_str(), 0700);
  }
  fs::path folder_;
};

TEST_P(FtpHelperContract, PasswordOnStandardInputAndTheSuccessLineAnywhere) {
  CFTPUpload upload(folder_);
  ASSERT_TRUE(upload.IsReady());
  const FtpUploadDestination destination{"10.1.2.3", 2121, "tech", "pa$$ word", 0, true, "/etc/c.pem"};
  EXPECT_EQ(upload.UploadFiles({"/a b/r.xml"}, destination), GetParam().success) << upload.Output();
  const std::string arguments = transfertest::FileText(folder_ / "arguments");
  EXPECT_EQ(arguments, "10.1.2.3\n2121\ntech\n-\n0\n1\n/etc/c.pem\n/a b/r.xml\n");
  EXPECT_EQ(transfertest::FileText(folder_ / "input"), "pa$$ word\n");
}

TESTKIT_PRINT_CASES_BY_NAME(OutputCase)
INSTANTIATE_TEST_SUITE_P(
    Outputs, FtpHelperContract,
    ::testing::Values(OutputCase{"Alone", "Upload Files Success\\n", true},
                      OutputCase{"AmongOtherLines", "connected\\nUpload Files Success\\nbye\\n", true},
                      OutputCase{"CutAtTheEnd", "connected\\nUpload Files Succ", false},
                      OutputCase{"Nothing", "", false}),
    testkit::CaseNames());

}  // namespace

namespace {

// A helper that dies before it prints anything still leaves the user a cause.
TEST(FtpHelperFailureCause, AHelperThatDiesSilentlyIsNamedWithHowItEnded) {
  const fs::path folder = TempProfile::Current().Root() / "stand-in-helper-dies";
  fs::create_directories(folder);
  const fs::path helper = folder / kFtpHelperProgram;
  std::ofstream(helper) << "#!/bin/sh\ncat > /dev/null\nkill -9 $$\n";
  chmod(helper.c_str(), 0700);
  CFTPUpload upload(folder);
  ASSERT_TRUE(upload.IsReady());
  EXPECT_FALSE(upload.UploadFiles({"/a/r.xml"}, {"10.1.2.3", 2121, "tech", "pw", 0, false, ""}));
  EXPECT_EQ(upload.Output(), "");
  EXPECT_EQ(upload.FailureCause(), std::string(kFtpHelperProgram) + ": ended by signal 9 (Killed)");
}

}  // namespace
