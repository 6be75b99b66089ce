// Files written beside their final name under a lock, what a crash leaves,
// the single-instance lock, and the modes of what the program creates.
#include "platform/paths/InstanceLock.h"
#include "platform/paths/PrivateFiles.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace tavrin::paths;

namespace {

fs::path FreshFolder(const std::string& name) {
  static int serial = 0;
  const fs::path folder = TempProfile::Current().Root() / (name + "-" + std::to_string(++serial));
  fs::create_directories(folder);
  return folder;
}

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

bool WriteText(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

mode_t Mode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace

TEST(PartialFiles, NamePatternIsOnlyOurs) {
  EXPECT_TRUE(IsPartialFileName(".001-20240305091530.tavrin.012345.partial"));
  EXPECT_TRUE(IsPartialFileName(".report.pdf.000000.partial"));
  for (const char* other : {"001.tavrin", ".notes.partial", "x.tavrin.012345.partial", ".x.12345.partial",
                            ".x.0123456.partial", ".x.01234a.partial", ".012345.partial"})
    EXPECT_FALSE(IsPartialFileName(other)) << other;
}

TEST(PartialFiles, LeftoversOfACrashGoButAFileBeingWrittenAndForeignFilesStay) {
  const fs::path folder = FreshFolder("leftovers");
  const fs::path abandoned = folder / ".001-20240305091530.tavrin.123456.partial";
  const fs::path busy = folder / ".001-20240305091531.tavrin.654321.partial";
  for (const fs::path& file : {abandoned, busy, folder / ".notes.partial", folder / "001-20240305091529.tavrin"})
    std::ofstream(file) << "bytes";
  // Another writer (another process, or another workstation on the share) holds its file locked.
  int ready[2];
  int finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(finish[1]);
    const int fd = ::open(busy.c_str(), O_RDWR);
    const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 1 : 0;
    [[maybe_unused]] ssize_t io = ::write(ready[1], &ok, 1);
    char byte;
    io = ::read(finish[0], &byte, 1);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 1);

  EXPECT_EQ(RemoveAbandonedPartialFiles(folder), 1);
  EXPECT_EQ(Names(folder), (std::set<std::string>{busy.filename().string(), ".notes.partial",
                                                    "001-20240305091529.tavrin"}));
  close(finish[1]);
  int status = 0;
  waitpid(writer, &status, 0);
  for (int fd : {ready[0], ready[1], finish[0]}) close(fd);
}

TEST(PartialFiles, AWriteInProgressHoldsItsPartialFileAgainstTheCleanup) {
  const fs::path folder = FreshFolder("in-progress");
  const fs::path target = folder / "report.pdf";
  int removedDuringWrite = -1;
  int error = 0;
  ASSERT_TRUE(WriteFileBeside(target, Placement::KeepExisting,
                              [&](int fd) {
                                removedDuringWrite = RemoveAbandonedPartialFiles(folder);
                                return WriteText(fd, "whole report");
                              },
                              error))
      << error;
  EXPECT_EQ(removedDuringWrite, 0);
  EXPECT_EQ(Text(target), "whole report");
  EXPECT_EQ(Names(folder), std::set<std::string>{"report.pdf"});
}

TEST(PartialFiles, AnotherUsersAbandonedPartialFileInASharedFolderStays) {
  // Only root can act as a second user here; root could also remove the file.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the other user's writer; run as root to check this";
  const uid_t otherUser = 65534;
  const fs::path folder = FreshFolder("shared");
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  std::ofstream(folder / ".mine.pdf.111111.partial") << "left by a crash of ours";
  // The other user reaches the folder through an open handle, as it cannot search the test's own folders.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folderFd, 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0) _exit(2);
    const fs::path target = fs::path("/proc/self/fd") / std::to_string(folderFd) / "theirs.pdf";
    int error = 0;
    // The writer dies half-way, leaving its partial file unlocked.
    WriteFileBeside(target, Placement::KeepExisting, [](int fd) -> bool { _exit(WriteText(fd, "half") ? 0 : 3); }, error);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ::close(folderFd);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::set<std::string> before = Names(folder);
  before.erase(".mine.pdf.111111.partial");
  ASSERT_EQ(before.size(), 1u);
  const std::string theirs = *before.begin();
  ASSERT_TRUE(IsPartialFileName(theirs)) << theirs;

  EXPECT_EQ(RemoveAbandonedPartialFiles(folder), 1);
  EXPECT_EQ(Names(folder), std::set<std::string>{theirs});
  struct stat info {};
  ASSERT_EQ(::stat((folder / theirs).c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, otherUser);
}

TEST(PartialFiles, KeepExistingNeverReplacesAndReplaceExistingReplacesWhole) {
  const fs::path folder = FreshFolder("placement");
  const fs::path target = folder / "001-20240305091530.tavrin";
  std::ofstream(target) << "first record";
  int error = 0;
  EXPECT_FALSE(WriteFileBeside(target, Placement::KeepExisting, [](int fd) { return WriteText(fd, "second"); }, error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(Text(target), "first record");
  EXPECT_EQ(Names(folder).size(), 1u) << "nothing left beside it";
  EXPECT_TRUE(WriteFileBeside(target, Placement::ReplaceExisting, [](int fd) { return WriteText(fd, "second"); }, error));
  EXPECT_EQ(Text(target), "second");
  // A failing writer leaves the old file as it was and nothing beside it.
  EXPECT_FALSE(WriteFileBeside(target, Placement::ReplaceExisting,
                               [](int fd) {
                                 WriteText(fd, "half");
                                 errno = ENOSPC;
                                 return false;
                               },
                               error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(Text(target), "second");
  EXPECT_EQ(Names(folder).size(), 1u);
}

TEST(PrivateModes, FoldersAre0700AndFilesTakeOnlyTheFoldersGroupAccessUnderUmask022) {
  const mode_t previous = umask(022);
  const fs::path base = FreshFolder("modes");
  const fs::path made = base / "a" / "b";
  EXPECT_TRUE(EnsurePrivateFolder(made));
  EXPECT_EQ(Mode(base / "a"), 0700u);
  EXPECT_EQ(Mode(made), 0700u);
  const fs::path shared = base / "shared";
  fs::create_directory(shared);
  const struct {
    mode_t folder;
    mode_t file;
  } cases[] = {{0700, 0600}, {0755, 0640}, {0730, 0620}, {02770, 0660}, {0777, 0660}};
  for (const auto& test : cases) {
    chmod(shared.c_str(), test.folder);
    const fs::path file = shared / "record.tavrin";
    fs::remove(file);
    int error = 0;
    ASSERT_TRUE(WriteFileBeside(file, Placement::KeepExisting, [](int fd) { return WriteText(fd, "x"); }, error));
    EXPECT_EQ(Mode(file), test.file) << std::oct << "folder " << test.folder;
  }
  umask(previous);
}

TEST(InstanceLock, OnlyOneOfTwoProcessesReleasedAtOnceHoldsIt) {
  const fs::path lockFile = FreshFolder("instance") / "tavrin-instance.lock";
  int release[2], results[2], finish[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(finish), 0);
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(release[1]);
      close(finish[1]);
      char byte;
      [[maybe_unused]] ssize_t io = ::read(release[0], &byte, 1);
      InstanceLock lock;
      const char result = lock.Acquire(lockFile) == InstanceLock::Result::Acquired ? 'A' : 'H';
      io = ::write(results[1], &result, 1);
      io = ::read(finish[0], &byte, 1);  // hold it until both have tried
      _exit(0);
    }
  }
  close(release[0]);
  close(release[1]);
  std::string outcome;
  for (int i = 0; i < 2; ++i) {
    char result = 0;
    ASSERT_EQ(::read(results[0], &result, 1), 1);
    outcome += result;
  }
  close(finish[1]);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  std::sort(outcome.begin(), outcome.end());
  EXPECT_EQ(outcome, "AH");
  // The lock goes with its process.
  InstanceLock after;
  EXPECT_EQ(after.Acquire(lockFile), InstanceLock::Result::Acquired);
}

TEST(StagedFiles, AStagedFileHasNoNameUntilPlacedAndGoesWhenNotPlaced) {
  const fs::path folder = FreshFolder("staged");
  {
    StagedFile staged;
    int error = 0;
    ASSERT_TRUE(staged.Write(folder / "a.tavrin", [](int fd) { return WriteText(fd, "new"); }, error));
    const std::set<std::string> names = Names(folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsPartialFileName(*names.begin())) << *names.begin();
    EXPECT_EQ(RemoveAbandonedPartialFiles(folder), 0) << "held while staged";
  }
  EXPECT_TRUE(Names(folder).empty());
}

TEST(StagedFiles, ANewFileTakesTheFirstFreeNameAndNeverATakenOne) {
  const fs::path folder = FreshFolder("free");
  std::ofstream(folder / "a.tavrin") << "first";
  std::ofstream(folder / "a-2.tavrin") << "second";
  StagedFile staged;
  int error = 0;
  ASSERT_TRUE(staged.Write(folder / "a.tavrin", [](int fd) { return WriteText(fd, "third"); }, error));
  EXPECT_EQ(staged.PlaceUnderFreeName(100, error), folder / "a-3.tavrin");
  EXPECT_EQ(Text(folder / "a.tavrin"), "first");
  EXPECT_EQ(Text(folder / "a-2.tavrin"), "second");
  EXPECT_EQ(Text(folder / "a-3.tavrin"), "third");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"a.tavrin", "a-2.tavrin", "a-3.tavrin"}));

  StagedFile full;
  ASSERT_TRUE(full.Write(folder / "a.tavrin", [](int fd) { return WriteText(fd, "fourth"); }, error));
  EXPECT_TRUE(full.PlaceUnderFreeName(3, error).empty());
  EXPECT_EQ(error, EEXIST);
}

TEST(HeldFiles, AHeldFileIsWholeUnderItsNameAndTakenOnlyOnceLetGo) {
  const fs::path folder = FreshFolder("held");
  const fs::path entry = folder / "a.store";
  HeldFile held;
  int error = 0;
  ASSERT_TRUE(held.Create(entry, "what the step is about to do", error)) << error;
  EXPECT_EQ(Names(folder), (std::set<std::string>{"a.store"})) << "no partial file beside it";
  EXPECT_EQ(Text(entry), "what the step is about to do");
  EXPECT_EQ(TakeUnheldFile(entry), -1) << "held while its step runs";
  HeldFile again;
  EXPECT_FALSE(again.Create(entry, "another", error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(Text(entry), "what the step is about to do");

  held.Release();  // as a kill would
  const int taken = TakeUnheldFile(entry);
  ASSERT_GE(taken, 0);
  EXPECT_EQ(TakeUnheldFile(entry), -1) << "taken by one at a time";
  ::close(taken);

  HeldFile removed;
  ASSERT_TRUE(removed.Create(folder / "b.store", "done soon", error));
  removed.Remove();
  EXPECT_FALSE(fs::exists(folder / "b.store"));
}
