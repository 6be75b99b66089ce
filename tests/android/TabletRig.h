#pragma once
// A scratch install for the tablet sync: a program folder holding a stand-in
// adb (a shell script of ours), a local folder playing the tablet's storage,
// a records folder and an empty record table. The stand-in answers devices,
// pull and push the way adb words them, and logs every call.

#include "app/settings/FolderSettings.h"
#include "app/settings/TransferSettings.h"
#include "tests/save/RecordTableSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TabletRig : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempProfile::Current().Root() / "rig" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    program_ = root_ / "program";
    tablet_ = root_ / "sdcard";
    state_ = root_ / "state";
    records_ = root_ / "records";
    for (const auto& folder : {program_, tablet_ / "ECGDATA" / "XML", state_, records_})
      std::filesystem::create_directories(folder);
    SetDataPathSetting(QString::fromStdString(records_.string()));
    SetAndroidDelSetting(0);
    SetAndroidTranmitSetting(0);
    ASSERT_TRUE(EmptyRecordTable());
    InstallAdb();
    SetDevices("R58M0001\tdevice\n");
  }

  void InstallAdb() {
    const std::filesystem::path adb = program_ / "adb";
    std::ofstream script(adb);
    script << "#!/bin/sh\n"
              "tablet='" << tablet_.string() << "'\n"
              "state='" << state_.string() << "'\n"
              "printf '%s\\n' \"$*\" >> \"$state/calls.log\"\n"
              "if grep -qxF \"$1\" \"$state/hang.txt\" 2>/dev/null; then exec sleep 5; fi\n"
              "case \"$1\" in\n"
              "devices)\n"
              "  echo 'List of devices attached'\n"
              "  cat \"$state/devices.txt\" 2>/dev/null\n"
              "  echo ;;\n"
              "pull)\n"
              "  relative=\"${2#/sdcard/}\"; base=$(basename \"$2\")\n"
              "  if grep -qxF \"$base\" \"$state/fail-pull.txt\" 2>/dev/null || [ ! -f \"$tablet/$relative\" ]; then\n"
              "    echo \"adb: error: failed to stat remote object '$2': No such file or directory\"; exit 1\n"
              "  fi\n"
              "  cp \"$tablet/$relative\" \"$3/$base\" && echo \"$2: 1 file pulled, 0 skipped. 0.5 MB/s (100 bytes in 0.001s)\" ;;\n"
              "push)\n"
              "  relative=\"${3#/sdcard/}\"\n"
              "  cp \"$2\" \"$tablet/$relative$(basename \"$2\")\" && echo \"$2: 1 file pushed, 0 skipped. 1.1 MB/s\" ;;\n"
              "*) echo \"unknown command $1\"; exit 1 ;;\n"
              "esac\n";
    script.close();
    chmod(adb.c_str(), 0700);
  }

  // The stand-in prints nothing when asked to run this command and ends only
  // after 5 s, a little past the silence limits under test, so that a limit
  // that fails to end it fails the test in seconds.
  void HangOn(const std::string& command) { std::ofstream(state_ / "hang.txt", std::ios::app) << command << "\n"; }
  void SetDevices(const std::string& lines) { std::ofstream(state_ / "devices.txt") << lines; }
  void FailPullOf(const std::string& name) { std::ofstream(state_ / "fail-pull.txt", std::ios::app) << name << "\n"; }
  void PutOnTablet(const std::string& name, const std::string& content) {
    std::ofstream(TabletFolder() / name, std::ios::binary) << content;
  }
  std::filesystem::path TabletFolder() const { return tablet_ / "ECGDATA" / "XML"; }
  std::string TabletFile(const std::string& name) const { return ReadFileText(TabletFolder() / name); }
  std::string Calls() const { return ReadFileText(state_ / "calls.log"); }

  std::filesystem::path root_, program_, tablet_, state_, records_;
};
