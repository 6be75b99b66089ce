// The identity token's claim reader on arbitrary text: it must refuse or
// read a string, never crash, and say why when it refuses.

#include "platform/cloud/IdentityToken.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string token(reinterpret_cast<const char*>(data), size);
  std::string value, error;
  if (!tavrin::cloud::ReadTokenClaim(token, "cognito:username", value, error) && error.empty()) __builtin_trap();
  std::string bytes;
  (void)tavrin::cloud::DecodeBase64Url(token, bytes);
  if (bytes.size() > size) __builtin_trap();
  return 0;
}
