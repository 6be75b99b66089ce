#pragma once
// The cloud account while a job runs: filled from the settings on the UI
// thread, read by the uploads (also on the batch worker's thread).

#include <string>

struct CloudAccount {
  std::string userId;
  std::string password;
  std::string region;
  std::string clientId;
  std::string userPoolId;
  std::string identityPoolId;
  std::string bucket;
  bool Complete() const;  // none of the seven is empty
};

// Reloads the account from the settings; true when it is complete.
bool LoadCloudSettings();
// Whether the account last loaded is complete; reloads nothing.
bool IsCloudConfigured();
// A copy of the account last loaded.
CloudAccount CurrentCloudAccount();
