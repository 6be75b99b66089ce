#include "platform/cloud/IdentityToken.h"

#include <nlohmann/json.hpp>

namespace tavrin::cloud {

namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;
  if (c == '_' || c == '/') return 63;
  return -1;
}

}  // namespace

bool DecodeBase64Url(const std::string& text, std::string& bytes) {
  std::string body = text;
  while (!body.empty() && body.back() == '=') body.pop_back();
  if (body.size() % 4 == 1) return false;
  bytes.clear();
  uint32_t buffer = 0;
  int bits = 0;
  for (const char c : body) {
    const int sextet = SextetOf(c);
    if (sextet < 0) return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(sextet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return true;
}

bool ReadTokenClaim(const std::string& token, const std::string& claim, std::string& value,
                    std::string& error) {
  const size_t first = token.find('.');
  const size_t second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    error = "the identity token is not a JSON web token";
    return false;
  }
  std::string payload;
  if (!DecodeBase64Url(token.substr(first + 1, second - first - 1), payload)) {
    error = "the identity token's payload is not base64url";
    return false;
  }
  const nlohmann::json json = nlohmann::json::parse(payload, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "the identity token's payload is not JSON";
    return false;
  }
  const auto found = json.find(claim);
  if (found == json.end()) {
    error = "the identity token has no claim " + claim;
    return false;
  }
  if (!found->is_string()) {
    error = "the identity token's claim " + claim + " is not a string";
    return false;
  }
  value = found->get<std::string>();
  return true;
}

}  // namespace tavrin::cloud
