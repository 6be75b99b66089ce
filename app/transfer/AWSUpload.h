#pragma once
// CAWSUpload: one job's uploads to the cloud store. Login signs the user in
// (user pool), turns the sign-in into storage credentials (identity pool)
// and keeps them; the uploads put files under "<user name>/<file name>",
// where the user name is the pool's name for the user (the token's
// "cognito:username"), not necessarily what was typed. Each failure
// replaces the error text, which begins with a line feed and is appended to
// the caller's own message. One thread per uploader.

#include "app/transfer/CloudSettings.h"
#include "platform/cloud/CloudClient.h"

#include <string>
#include <vector>

class CAWSUpload {
 public:
  CAWSUpload();  // uses the account last loaded (LoadCloudSettings)
  explicit CAWSUpload(CloudAccount account);

  bool Login();
  bool UploadFile(const std::string& path, const std::string& objectName);
  // Each existing file under its own name; a missing file is passed over.
  // True when at least one file was put, also when the list stopped later at
  // a failure (the error text then says so); false for an empty list.
  bool UploadFiles(const std::vector<std::string>& paths);

  const std::string& ErrorText() const { return errorText_; }
  const std::string& UserName() const { return userName_; }
  bool SignedIn() const { return signedIn_; }

 private:
  CloudAccount account_;
  tavrin::cloud::StorageCredentials credentials_;
  bool signedIn_ = false;
  std::string errorText_;
  std::string userName_;
};
