#pragma once
// The servers of an upload test: moto_server for the whole suite where it is
// installed, and for each test a fresh records folder and a plain FTP server
// set as the upload destination, with the cloud destination emptied.

#include "app/settings/TransferSettings.h"
#include "tests/transfer/TestServers.h"
#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace transfertest {

class UploadServersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (MotoAvailable()) moto_ = new MotoServer();
  }
  static void TearDownTestSuite() {
    delete moto_;
    moto_ = nullptr;
  }

  // The records folder and the FTP server of one test, named after it.
  void StartServers(const std::string& name) {
    records_ = FreshRecordsFolder(name + "-records-" + std::to_string(++serial_));
    ftpRoot_ = TempProfile::Current().Root() / (name + "-ftp-" + std::to_string(serial_));
    ftp_ = std::make_unique<FtpTestServer>(ftpRoot_, FtpTestServer::Mode::Plain);
    ASSERT_TRUE(ftp_->Started());
    ASSERT_TRUE(SetLinkmanSettings(1, "127.0.0.1", ftp_->Port(), "tavrin", "s3cret", 0, false, "", "FTP"));
    SetAwsCognitoSettings("", "", "", "", "", "", "");
  }

  // The files the FTP server holds.
  std::set<std::string> FtpNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ftpRoot_)) names.insert(entry.path().filename().string());
    return names;
  }

  static inline MotoServer* moto_ = nullptr;
  static inline int serial_ = 0;
  std::filesystem::path records_, ftpRoot_;
  std::unique_ptr<FtpTestServer> ftp_;
};

}  // namespace transfertest
