#include "app/controls/ExecuteCmd.h"

#include "platform/paths/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A private file in the working folder, already unlinked when keepName is false.
int CreatePrivateFile(std::string& name) {
  if (!tavrin::paths::EnsureWorkingFolder()) return -1;
  name = (tavrin::paths::WorkingFolder() / "cmd_out.XXXXXX").string();
  return mkostemp(name.data(), O_CLOEXEC);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The standard input of the child: the given text in an unlinked private
// file, or /dev/null.
int OpenStandardInput(std::string_view text) {
  if (text.empty()) return open("/dev/null", O_RDONLY | O_CLOEXEC);
  std::string name;
  const int fd = CreatePrivateFile(name);
  if (fd < 0) return -1;
  unlink(name.c_str());
  if (!WriteAll(fd, text) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// How a child's run ended.
enum class ChildEnd { Exited, WaitFailed, FellSilent, DeadlinePassed, Cancelled };

// Waits for the child's end. With a silence limit, a deadline or a cancel
// flag it polls, and ends the child's process group (whatever it started
// too) once the capture file has not grown for the silence limit, at the
// deadline, or when the flag turns true.
ChildEnd WaitForChild(pid_t child, int capture, std::chrono::milliseconds silenceLimit,
                      std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel, int& status) {
  using Clock = std::chrono::steady_clock;
  const bool polled = silenceLimit.count() > 0 || deadline != Clock::time_point::max() || cancel != nullptr;
  off_t lastSize = -1;
  Clock::time_point lastOutput = Clock::now();
  for (;;) {
    const pid_t got = waitpid(child, &status, polled ? WNOHANG : 0);
    if (got == child) return ChildEnd::Exited;
    if (got < 0) {
      if (errno == EINTR) continue;
      return ChildEnd::WaitFailed;  // no exit status to report
    }
    struct stat info {};
    if (fstat(capture, &info) == 0 && info.st_size != lastSize) {
      lastSize = info.st_size;
      lastOutput = Clock::now();
    }
    const Clock::time_point now = Clock::now();
    const bool silent = silenceLimit.count() > 0 && now - lastOutput >= silenceLimit;
    const bool cancelled = cancel != nullptr && cancel->load();
    if (silent || now >= deadline || cancelled) {
      kill(-child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return silent ? ChildEnd::FellSilent : cancelled ? ChildEnd::Cancelled : ChildEnd::DeadlinePassed;
    }
    usleep(20000);
  }
}

// Why a run gave no exit status; empty for a program that exited by itself.
std::string DescribeEnd(ChildEnd end, int status, int waitError) {
  switch (end) {
    case ChildEnd::Exited:
      if (!WIFSIGNALED(status)) return {};
      return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + sigdescr_np(WTERMSIG(status)) + ")";
    case ChildEnd::WaitFailed:
      return std::string("the wait for it failed: ") + std::strerror(waitError);
    case ChildEnd::FellSilent:
      return "ended after writing nothing for the silence limit";
    case ChildEnd::DeadlinePassed:
      return "ended at the deadline";
    case ChildEnd::Cancelled:
      return "ended by the cancel";
  }
  return {};
}

}  // namespace

CExecuteCmd::CExecuteCmd(std::filesystem::path programFolder)
    : m_programFolder(programFolder.empty() ? tavrin::paths::ProgramFolder() : std::move(programFolder)) {}

CExecuteCmd::~CExecuteCmd() = default;

bool CExecuteCmd::CheckFiles(const char* first, const char* second, const char* third) {
  auto present = [this](const char* name) {
    if (name == nullptr || !IsPlainName(name)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(m_programFolder / name, error);
  };
  m_ready = present(first) && present(second) && (third == nullptr || present(third));
  return m_ready;
}

const char* CExecuteCmd::Execute(const std::string& program, const std::vector<std::string>& arguments,
                                 bool readOutput, std::string_view standardInput) {
  m_lastExitCode = -1;
  m_fellSilent = false;
  m_lastRunFault.clear();
  if (!m_ready || !IsPlainName(program)) {
    m_lastRunFault = "not started: the program is missing";
    return nullptr;
  }
  if (m_cancel != nullptr && m_cancel->load()) {
    m_lastRunFault = "not started: cancelled";
    return nullptr;
  }

  std::string captureName;
  const int capture = CreatePrivateFile(captureName);
  if (capture < 0) {
    m_lastRunFault = std::string("not started: no capture file in the working folder: ") + std::strerror(errno);
    return nullptr;
  }
  const int input = OpenStandardInput(standardInput);
  if (input < 0) {
    m_lastRunFault = std::string("not started: no standard input file: ") + std::strerror(errno);
    close(capture);
    unlink(captureName.c_str());
    return nullptr;
  }

  const std::string programPath = (m_programFolder / program).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programPath.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, capture, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, capture, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, m_programFolder.c_str());
  // Its own process group, so that a silent program is ended with whatever it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, programPath.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(input);

  bool ended = false;
  if (spawned != 0) {
    m_lastRunFault = std::string("not started: ") + std::strerror(spawned);
  } else {
    int status = 0;
    const ChildEnd end = WaitForChild(child, capture, m_silenceLimit, m_deadline, m_cancel, status);
    const int waitError = errno;
    ended = end == ChildEnd::Exited;
    m_fellSilent = end == ChildEnd::FellSilent;
    if (ended && WIFEXITED(status)) m_lastExitCode = WEXITSTATUS(status);
    m_lastRunFault = DescribeEnd(end, status, waitError);
  }
  close(capture);
  const char* text = (ended && readOutput) ? ReadTextFile(captureName) : nullptr;
  if (ended && readOutput && text == nullptr && m_lastRunFault.empty())
    m_lastRunFault = std::string("its output could not be read: ") + std::strerror(errno);
  unlink(captureName.c_str());
  return text;
}

const char* CExecuteCmd::ReadTextFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  auto buffer = std::make_unique<char[]>(size + 1);  // zero-filled
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, buffer.get() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  // Text mode: CR LF becomes LF.
  size_t out = 0;
  for (size_t in = 0; in < done; ++in) {
    if (buffer[in] == '\r' && in + 1 < done && buffer[in + 1] == '\n') continue;
    buffer[out++] = buffer[in];
  }
  buffer[out] = '\0';
  m_output = std::move(buffer);
  return m_output.get();
}

int CExecuteCmd::FindText(const char* pattern, const char* text, int start) {
  if (pattern == nullptr || text == nullptr || pattern[0] == '\0' || start < 0) return -1;
  const size_t length = std::strlen(text);
  if (static_cast<size_t>(start) >= length) return -1;
  const char* found = std::strstr(text + start, pattern);
  return found == nullptr ? -1 : static_cast<int>(found - text);
}
