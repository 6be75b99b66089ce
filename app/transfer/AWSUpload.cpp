#include "app/transfer/AWSUpload.h"

#include "app/controls/TextHelpers.h"
#include "platform/cloud/IdentityToken.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace cloud = tavrin::cloud;

CAWSUpload::CAWSUpload() : account_(CurrentCloudAccount()) {}
CAWSUpload::CAWSUpload(CloudAccount account) : account_(std::move(account)) {}

bool CAWSUpload::Login() {
  std::string idToken;
  cloud::CallResult result =
      cloud::InitiateAuth(account_.region, account_.clientId, account_.userId, account_.password, idToken);
  if (!result.ok) {
    errorText_ = "\nAuthentication failed: " + result.message;
    return false;
  }
  std::string decodeError;
  std::string userName;
  if (!cloud::ReadTokenClaim(idToken, "cognito:username", userName, decodeError)) {
    // A challenge (a new password is required) brings no token at all.
    errorText_ = "\nException:" + (idToken.empty() ? std::string("no identity token (the sign-in asks for a new password or another step)")
                                                    : decodeError);
    return false;
  }
  userName_ = userName;
  const std::string provider = cloud::LoginProviderName(account_.region, account_.userPoolId);
  std::string identityId;
  result = cloud::GetIdentityId(account_.region, account_.identityPoolId, provider, idToken, identityId);
  if (!result.ok) {
    errorText_ = "\nFailed to get identity from Cognito Identity: " + result.message;
    return false;
  }
  cloud::StorageCredentials credentials;
  result = cloud::GetCredentialsForIdentity(account_.region, identityId, provider, idToken, credentials);
  if (!result.ok) {
    errorText_ = "\nFailed to get credentials from Cognito Identity: " + result.message;
    return false;
  }
  if (credentials.accessKeyId.empty() || credentials.secretKey.empty() || credentials.sessionToken.empty()) {
    errorText_ = "\nFailed to create credentials: expired or empty";
    return false;
  }
  credentials_ = credentials;
  signedIn_ = true;
  return true;
}

bool CAWSUpload::UploadFile(const std::string& path, const std::string& objectName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    errorText_ = "\nError: file is not exist";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::string body;
  if (file) body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) {
    errorText_ = "\nError: unable to read file " + path;
    return false;
  }
  const cloud::CallResult result = cloud::PutObject(account_.region, account_.bucket, userName_ + "/" + objectName,
                                                    body, "text/xml", credentials_);
  if (!result.ok) {
    errorText_ = "\nFailed to upload file to S3: " + result.message;
    return false;
  }
  return true;
}

bool CAWSUpload::UploadFiles(const std::vector<std::string>& paths) {
  bool anyPut = false;
  for (const std::string& path : paths) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    if (!UploadFile(path, GetFileBaseName(path, false))) break;
    anyPut = true;
  }
  return anyPut;
}
