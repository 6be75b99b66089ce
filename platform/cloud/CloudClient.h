#pragma once
// The cloud store's three services: the user pool (sign-in with user name
// and password), the identity pool (temporary storage credentials for the
// signed-in user) and the object store (one PUT per file). Each call is one
// request with fixed time-outs; failures come back as the service's own
// message, or the network's when no answer came.

#include <string>

namespace tavrin::cloud {

struct StorageCredentials {
  std::string accessKeyId;
  std::string secretKey;
  std::string sessionToken;
};

struct CallResult {
  bool ok = false;
  std::string message;  // the failure's text
};

// USER_PASSWORD_AUTH; the identity token on success. A challenge instead of
// tokens (a new password is required) succeeds with an empty token.
CallResult InitiateAuth(const std::string& region, const std::string& clientId, const std::string& user,
                        const std::string& password, std::string& idToken);

// The identity pool's name for the user pool as a login provider.
std::string LoginProviderName(const std::string& region, const std::string& userPoolId);

CallResult GetIdentityId(const std::string& region, const std::string& identityPoolId,
                         const std::string& loginProvider, const std::string& idToken,
                         std::string& identityId);

CallResult GetCredentialsForIdentity(const std::string& region, const std::string& identityId,
                                     const std::string& loginProvider, const std::string& idToken,
                                     StorageCredentials& credentials);

// PUT of the bytes at <bucket>.s3.<region>.amazonaws.com/<key>, virtual-host
// addressing, unsigned payload.
CallResult PutObject(const std::string& region, const std::string& bucket, const std::string& key,
                     const std::string& body, const std::string& contentType,
                     const StorageCredentials& credentials);

// The key as it goes into the URL path: every byte outside the unreserved
// set percent-encoded, "/" kept.
std::string EncodeObjectKey(const std::string& key);

}  // namespace tavrin::cloud
