#include "app/transfer/FTPUpload.h"

#include "app/settings/TransferSettings.h"

#include <mutex>

namespace {

std::mutex destinationMutex;
FtpUploadDestination destinationInForce;  // guarded by destinationMutex

constexpr int32_t kUploadDestinationRecord = 1;
constexpr const char* kSuccessLine = "Upload Files Success";

}  // namespace

bool FtpUploadDestination::Complete() const {
  return !host.empty() && port > 0 && !user.empty() && (!ssl || !certificatePath.empty());
}

// The helper has no companion library to look for: it is checked alone.
CFTPUpload::CFTPUpload(std::filesystem::path programFolder) : CExecuteCmd(std::move(programFolder)) {
  CheckFiles(kFtpHelperProgram, kFtpHelperProgram);
}

bool CFTPUpload::LoadDestination() {
  QString host, user, password, certificate;
  int32_t port = 0, mode = 0;
  bool ssl = false;
  GetLinkmanSettings(kUploadDestinationRecord, host, port, user, password, mode, ssl, certificate, nullptr);
  std::lock_guard lock(destinationMutex);
  destinationInForce = {host.toStdString(), port, user.toStdString(), password.toStdString(),
                        mode, ssl, certificate.toStdString()};
  return destinationInForce.Complete();
}

bool CFTPUpload::IsConfigured() {
  std::lock_guard lock(destinationMutex);
  return destinationInForce.Complete();
}

FtpUploadDestination CFTPUpload::CurrentDestination() {
  std::lock_guard lock(destinationMutex);
  return destinationInForce;
}

std::vector<std::string> CFTPUpload::HelperArguments(const FtpUploadDestination& destination,
                                                     const std::vector<std::string>& files) {
  std::vector<std::string> arguments = {destination.host,
                                        std::to_string(destination.port),
                                        destination.user,
                                        "-",
                                        std::to_string(destination.transferMode),
                                        destination.ssl ? "1" : "0",
                                        destination.ssl ? destination.certificatePath : "none"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return arguments;
}

bool CFTPUpload::UploadFiles(const std::vector<std::string>& paths) {
  return UploadFiles(paths, CurrentDestination());
}

bool CFTPUpload::UploadFiles(const std::vector<std::string>& paths, const FtpUploadDestination& destination) {
  if (paths.empty()) return false;
  return RunHelper(paths, destination);
}

bool CFTPUpload::RunHelper(const std::vector<std::string>& paths, const FtpUploadDestination& destination) {
  if (!IsReady()) return false;
  const char* output =
      Execute(kFtpHelperProgram, HelperArguments(destination, paths), true, destination.password + "\n");
  return output != nullptr && FindText(kSuccessLine, output, 0) >= 0;
}

std::string CFTPUpload::FailureCause() const {
  const std::string output = Output();
  if (!output.empty() || LastRunFault().empty()) return output;
  return std::string(kFtpHelperProgram) + ": " + LastRunFault();
}

bool CFTPUpload::UploadFileList(const std::vector<UploadFileItem>& items, const FtpUploadDestination& destination) {
  if (items.empty()) return false;
  std::vector<std::string> paths;
  for (const UploadFileItem& item : items)
    if (item.state == kItemExported) paths.push_back(item.path);
  return RunHelper(paths, destination);
}
