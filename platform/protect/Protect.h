#pragma once
// Protection of secrets for this user only: the stand-in for the operating
// system's per-user data protection. The key is a random 32-byte file,
// "Tavrin.key" in the settings folder, created mode 0600 on first use and
// refused when anyone but its owner could read it. A protected block is
// nonce (24 bytes) followed by the secretbox (16-byte tag + text).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::protect {

enum class ProtectStatus {
  Ok,
  KeyRefused,      // the key file is open to other users, not ours, or not a plain file
  KeyUnavailable,  // the key file cannot be created or read
  NotOurs,         // the block is damaged or was protected with another key
  CryptoUnavailable,
};

// Human-readable reason, for messages; never contains a secret.
const char* DescribeStatus(ProtectStatus status);

std::filesystem::path KeyFilePath();

ProtectStatus ProtectText(std::string_view plain, std::vector<uint8_t>& protectedBytes);
ProtectStatus UnprotectText(const std::vector<uint8_t>& protectedBytes, std::string& plain);

}  // namespace tavrin::protect
