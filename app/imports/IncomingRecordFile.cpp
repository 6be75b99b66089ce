#include "app/imports/IncomingRecordFile.h"

#include "app/storage/recordfile/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Far beyond any recording (three hours at 1000 samples per second): a file
// larger than this is refused before it is read into memory.
constexpr uint64_t kLargestIncomingRecord = uint64_t{256} << 20;

std::mutex hookMutex;
std::function<void(const std::filesystem::path&)> readHook;

void PassReadHook(const std::filesystem::path& file) {
  std::function<void(const std::filesystem::path&)> hook;
  {
    std::lock_guard lock(hookMutex);
    hook = readHook;
  }
  if (hook) hook(file);
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool ReadAll(int fd, std::vector<uint8_t>& bytes, int& error) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : EIO;  // shorter than its size a moment ago
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

// The whole regular file behind the descriptor, as a record.
IncomingRecordFile ReadOpened(int fd) {
  IncomingRecordFile result;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.why = QStringLiteral("通常のファイルではありません。");
    return result;
  }
  if (static_cast<uint64_t>(info.st_size) > kLargestIncomingRecord) {
    result.why = QStringLiteral("心電図ファイルとしては大きすぎます。");
    return result;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  if (int error = 0; !ReadAll(fd, bytes, error)) {
    result.why = QStringLiteral("ファイルを読めません。\n%1").arg(SystemError(error));
    return result;
  }
  RecordFileContents contents;
  if (const RecordFileError check = ParseRecordFile(bytes, contents); check != RecordFileError::None) {
    result.why =
        QStringLiteral("完全な心電図ファイルではありません。\n%1").arg(QString::fromUtf8(DescribeRecordFileError(check)));
    return result;
  }
  result.bytes = std::move(bytes);
  result.whole = true;
  return result;
}

}  // namespace

IncomingRecordFile ReadIncomingRecordFile(const std::filesystem::path& file) {
  // O_NONBLOCK: a FIFO under a record's name must not stop the import.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    IncomingRecordFile result;
    result.why = errno == ELOOP ? QStringLiteral("リンクです。リンク先のファイルは取り込みません。")
                                : QStringLiteral("ファイルを開けません。\n%1").arg(SystemError(errno));
    return result;
  }
  IncomingRecordFile result = ReadOpened(fd);
  ::close(fd);
  PassReadHook(file);
  return result;
}

bool StageIncomingRecord(const IncomingRecordFile& incoming, const std::filesystem::path& to,
                         tavrin::paths::StagedFile& staged, QString& why) {
  int error = 0;
  if (staged.WriteBytes(to, std::string_view(reinterpret_cast<const char*>(incoming.bytes.data()), incoming.bytes.size()),
                        error))
    return true;
  why = QStringLiteral("心電図ファイルを保存できませんでした。\n%1").arg(SystemError(error));
  return false;
}

void SetIncomingRecordReadHook(std::function<void(const std::filesystem::path&)> hook) {
  std::lock_guard lock(hookMutex);
  readHook = std::move(hook);
}
