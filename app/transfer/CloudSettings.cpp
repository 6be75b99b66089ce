#include "app/transfer/CloudSettings.h"

#include "app/settings/TransferSettings.h"

#include <mutex>

namespace {

std::mutex accountMutex;
CloudAccount account;  // guarded by accountMutex

}  // namespace

bool CloudAccount::Complete() const {
  return !userId.empty() && !password.empty() && !region.empty() && !clientId.empty() &&
         !userPoolId.empty() && !identityPoolId.empty() && !bucket.empty();
}

bool LoadCloudSettings() {
  QString user, password, region, clientId, userPoolId, identityPoolId, bucket;
  GetAwsCognitoSettings(user, password, region, clientId, userPoolId, identityPoolId, bucket);
  std::lock_guard lock(accountMutex);
  account = {user.toStdString(),       password.toStdString(),       region.toStdString(),
             clientId.toStdString(),   userPoolId.toStdString(),     identityPoolId.toStdString(),
             bucket.toStdString()};
  return account.Complete();
}

bool IsCloudConfigured() {
  std::lock_guard lock(accountMutex);
  return account.Complete();
}

CloudAccount CurrentCloudAccount() {
  std::lock_guard lock(accountMutex);
  return account;
}
