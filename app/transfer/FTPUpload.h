#pragma once
// CFTPUpload: uploads files to the FTP upload destination (destination 1 of
// the settings) through the helper program "havlen" in the program folder.
// One helper run per call; the helper stores each file whole or not at all
// and prints "Upload Files Success" when every file was stored. The password
// reaches the helper on its standard input.

#include "app/controls/ExecuteCmd.h"
#include "app/transfer/UploadFileItem.h"

#include <filesystem>
#include <string>
#include <vector>

struct FtpUploadDestination {
  std::string host;
  int32_t port = 0;
  std::string user;
  std::string password;
  int32_t transferMode = 0;  // 1 active, 0 passive
  bool ssl = false;
  std::string certificatePath;
  // Host, a port above 0, user, and with FTPS a certificate; the password may be empty.
  bool Complete() const;
};

inline constexpr const char* kFtpHelperProgram = "havlen";

class CFTPUpload : public CExecuteCmd {
 public:
  // The helper is looked for in the folder (empty: the running program's).
  explicit CFTPUpload(std::filesystem::path programFolder = {});

  // Reads destination 1 from the settings into the destination in force;
  // true when it is complete.
  static bool LoadDestination();
  static bool IsConfigured();
  static FtpUploadDestination CurrentDestination();

  // The helper's arguments for these files (the password is not among them).
  static std::vector<std::string> HelperArguments(const FtpUploadDestination& destination,
                                                  const std::vector<std::string>& files);

  // One run of the helper over the files, to the destination in force or the one given.
  bool UploadFiles(const std::vector<std::string>& paths);
  bool UploadFiles(const std::vector<std::string>& paths, const FtpUploadDestination& destination);
  // The exported items (state 1), in list order.
  bool UploadFileList(const std::vector<UploadFileItem>& items, const FtpUploadDestination& destination);

  // What the helper printed in the last run (empty when it did not run).
  std::string Output() const { return m_output ? std::string(m_output.get()) : std::string(); }
  // Why the last run failed, for the user: what the helper printed, or when
  // it printed nothing, how its run ended (it did not start, died of a
  // signal, ...).
  std::string FailureCause() const;

 private:
  bool RunHelper(const std::vector<std::string>& paths, const FtpUploadDestination& destination);
};
