#pragma once
// CExecuteCmd runs a helper program that lies in the program's folder,
// waits for it (without a time limit unless a silence limit or a deadline
// is set), and hands back what it wrote on its standard output and standard
// error. Base of the FTP uploader and the tablet transport.
//
// The program is started directly with an argument vector (never through a
// shell), with the program folder as its current folder. Its output goes to
// a private temporary file in the working folder (~/tavrin), created
// exclusively and removed after the run, so runners never share a capture
// file. Secrets go to the program's standard input, never on its command line.
//
// One thread at a time per runner.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CExecuteCmd {
 public:
  explicit CExecuteCmd(std::filesystem::path programFolder = {});  // empty: the running program's folder
  CExecuteCmd(const CExecuteCmd&) = delete;
  CExecuteCmd& operator=(const CExecuteCmd&) = delete;
  virtual ~CExecuteCmd();

  // Ready when the first and second file (and the third, when given) exist
  // in the program folder. Names are plain file names.
  bool CheckFiles(const char* first, const char* second, const char* third = nullptr);
  bool IsReady() const { return m_ready; }

  // Runs the program (a plain file name in the program folder) with these
  // arguments, each passed as it stands; standardInput, when not empty, is
  // what the program reads on its standard input. Returns nothing when not
  // ready, without a program, without readOutput, or when the output cannot
  // be captured or read; otherwise the captured text, valid until the next
  // Execute or ReadTextFile or the runner's end.
  const char* Execute(const std::string& program, const std::vector<std::string>& arguments,
                      bool readOutput, std::string_view standardInput = {});

  // The whole file as text, CR LF turned into LF, ending in a zero byte;
  // nothing when it cannot be opened (the previous text then stays).
  const char* ReadTextFile(const std::filesystem::path& path);

  // Index of the first complete occurrence of pattern in text at or after
  // start; -1 when either is missing, the pattern is empty, or start is
  // negative or not below the text's length.
  static int FindText(const char* pattern, const char* text, int start);

  // Exit status of the last program run (-1 when it did not run, did not
  // exit normally, was ended at the deadline, or the wait for it failed).
  int LastExitCode() const { return m_lastExitCode; }
  // Why the last run gave no exit status or no output, in a few words
  // ("not started: ...", "ended by signal 9 (Killed)", ...); empty when
  // the program ran and exited by itself and its output was read.
  const std::string& LastRunFault() const { return m_lastRunFault; }

  // A program that writes nothing for this long is ended (with everything it
  // started) and its run gives no output; zero (the default) waits without a
  // limit.
  void SetSilenceLimit(std::chrono::milliseconds limit) { m_silenceLimit = limit; }
  // True when the last run was ended by the silence limit.
  bool LastRunFellSilent() const { return m_fellSilent; }
  // From now on a run still going at this instant is killed and gives
  // nothing, as a failed run does.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
  // From now on a run is not started, or is ended with everything it
  // started, once this flag (set from any thread, owned by the caller and
  // outliving the runner) turns true; the run gives nothing, as a failed run
  // does.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

 protected:
  bool m_ready = false;
  std::unique_ptr<char[]> m_output;

 private:
  std::filesystem::path m_programFolder;
  int m_lastExitCode = -1;
  std::string m_lastRunFault;
  std::chrono::milliseconds m_silenceLimit{0};
  bool m_fellSilent = false;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* m_cancel = nullptr;
};
