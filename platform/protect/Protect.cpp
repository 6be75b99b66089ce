#include "platform/protect/Protect.h"

#include "platform/paths/Paths.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace tavrin::protect {
namespace {

using Key = std::array<uint8_t, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory however the caller leaves.
struct KeyHolder {
  Key key{};
  ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

ProtectStatus LoadKey(const std::filesystem::path& path, Key& key, bool& missing) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return errno == ELOOP ? ProtectStatus::KeyRefused : ProtectStatus::KeyUnavailable;
  struct stat info {};
  ProtectStatus status = ProtectStatus::Ok;
  if (fstat(fd, &info) != 0) {
    status = ProtectStatus::KeyUnavailable;
  } else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    status = ProtectStatus::KeyRefused;
  } else if (info.st_size != static_cast<off_t>(key.size())) {
    status = ProtectStatus::KeyRefused;
  } else {
    size_t done = 0;
    while (done < key.size()) {
      const ssize_t got = read(fd, key.data() + done, key.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (done != key.size()) status = ProtectStatus::KeyUnavailable;
  }
  close(fd);
  return status;
}

// A new key is written to a private temporary file and linked into place, so
// that a second process never sees half a key and the first writer wins.
ProtectStatus CreateKey(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::string temporary = (path.parent_path() / ".Tavrin.key.XXXXXX").string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return ProtectStatus::KeyUnavailable;
  KeyHolder fresh;
  crypto_secretbox_keygen(fresh.key.data());
  const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.key.data(), fresh.key.size()) &&
                       fsync(fd) == 0;
  close(fd);
  const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
  const bool lostRace = written && !linked && errno == EEXIST;
  unlink(temporary.c_str());
  return linked || lostRace ? ProtectStatus::Ok : ProtectStatus::KeyUnavailable;
}

ProtectStatus ObtainKey(Key& key, bool createWhenMissing) {
  if (sodium_init() < 0) return ProtectStatus::CryptoUnavailable;
  const std::filesystem::path path = KeyFilePath();
  bool missing = false;
  ProtectStatus status = LoadKey(path, key, missing);
  if (missing && !createWhenMissing) return ProtectStatus::NotOurs;
  if (missing) {
    status = CreateKey(path);
    if (status == ProtectStatus::Ok) status = LoadKey(path, key, missing);
  }
  return status;
}

}  // namespace

const char* DescribeStatus(ProtectStatus status) {
  switch (status) {
    case ProtectStatus::Ok: return "ok";
    case ProtectStatus::KeyRefused:
      return "the password key file is readable by other users or not owned by this user; "
             "it was not used (make it mode 0600)";
    case ProtectStatus::KeyUnavailable: return "the password key file cannot be created or read";
    case ProtectStatus::NotOurs:
      return "a stored password is damaged or was protected by another user";
    case ProtectStatus::CryptoUnavailable: return "the password protection library cannot start";
  }
  return "unknown protection failure";
}

std::filesystem::path KeyFilePath() { return paths::SettingsFolder() / "Tavrin.key"; }

ProtectStatus ProtectText(std::string_view plain, std::vector<uint8_t>& protectedBytes) {
  KeyHolder holder;
  if (const ProtectStatus status = ObtainKey(holder.key, true); status != ProtectStatus::Ok)
    return status;
  std::vector<uint8_t> block(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(block.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(block.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), block.data(),
                        holder.key.data());
  protectedBytes = std::move(block);
  return ProtectStatus::Ok;
}

ProtectStatus UnprotectText(const std::vector<uint8_t>& protectedBytes, std::string& plain) {
  if (protectedBytes.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return ProtectStatus::NotOurs;
  KeyHolder holder;
  // No key yet means nothing of ours was ever protected: the block is not ours.
  if (const ProtectStatus status = ObtainKey(holder.key, false); status != ProtectStatus::Ok)
    return status;
  const size_t textSize = protectedBytes.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
  std::string text(textSize, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<uint8_t*>(text.data()),
                                 protectedBytes.data() + crypto_secretbox_NONCEBYTES,
                                 protectedBytes.size() - crypto_secretbox_NONCEBYTES,
                                 protectedBytes.data(), holder.key.data()) != 0)
    return ProtectStatus::NotOurs;
  plain = std::move(text);
  return ProtectStatus::Ok;
}

}  // namespace tavrin::protect
