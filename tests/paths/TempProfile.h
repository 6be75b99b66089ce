#pragma once
// A throw-away user profile for a test program: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR point into a fresh temporary folder for
// the whole run (set before anything reads them), removed at the end.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

class TempProfile {
 public:
  TempProfile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    for (const char* sub : {"home", "config", "data", "runtime"})
      std::filesystem::create_directories(root_ / sub);
    chmod((root_ / "runtime").c_str(), 0700);
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    current_ = this;
  }
  ~TempProfile() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
    current_ = nullptr;
  }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Home() const { return root_ / "home"; }
  std::filesystem::path Config() const { return root_ / "config"; }
  std::filesystem::path Data() const { return root_ / "data"; }
  static TempProfile& Current() { return *current_; }

 private:
  std::filesystem::path root_;
  static inline TempProfile* current_ = nullptr;
};

// The main of every test program that touches the user's folders.
#define TAVRIN_TEST_MAIN_WITH_TEMP_PROFILE()            \
  int main(int argc, char** argv) {                     \
    TempProfile profile;                                \
    ::testing::InitGoogleTest(&argc, argv);             \
    return RUN_ALL_TESTS();                             \
  }
