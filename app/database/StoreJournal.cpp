#include "app/database/StoreJournal.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <string>

namespace tavrin::database {
namespace fs = std::filesystem;

namespace {

std::mutex hookMutex;
std::function<void(StoreStep)> stepHook;

constexpr char kEntrySuffix[] = ".store";

// Paths go into the entry as their bytes (hex), whatever their encoding.
QString PathText(const fs::path& path) { return QString::fromLatin1(QByteArray::fromStdString(path.native()).toHex()); }
fs::path TextPath(const QJsonValue& text) {
  return fs::path(QByteArray::fromHex(text.toString().toLatin1()).toStdString());
}

QByteArray EntryBytes(const StoreIntent& intent) {
  QJsonObject entry;
  entry.insert(QStringLiteral("kind"), intent.kind == StoreKind::Replace ? QStringLiteral("replace") : QStringLiteral("new"));
  entry.insert(QStringLiteral("file"), PathText(intent.file));
  entry.insert(QStringLiteral("staged"), PathText(intent.staged));
  entry.insert(QStringLiteral("row"), intent.rowPath);
  entry.insert(QStringLiteral("sha256"), QString::fromLatin1(intent.contentHash.toHex()));
  QJsonArray replaced;
  for (const int32_t id : intent.replacedRows) replaced.append(id);
  entry.insert(QStringLiteral("replaced"), replaced);
  QJsonObject columns;
  for (auto column = intent.rowColumns.cbegin(); column != intent.rowColumns.cend(); ++column)
    columns.insert(column.key(), column->isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(*column));
  entry.insert(QStringLiteral("columns"), columns);
  return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

bool ReadIntent(const QByteArray& bytes, StoreIntent& intent) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject entry = document.object();
  const QString kind = entry.value(QStringLiteral("kind")).toString();
  if (kind != QStringLiteral("new") && kind != QStringLiteral("replace")) return false;
  intent.kind = kind == QStringLiteral("replace") ? StoreKind::Replace : StoreKind::NewRecord;
  intent.file = TextPath(entry.value(QStringLiteral("file")));
  intent.staged = TextPath(entry.value(QStringLiteral("staged")));
  intent.rowPath = entry.value(QStringLiteral("row")).toString();
  intent.contentHash = QByteArray::fromHex(entry.value(QStringLiteral("sha256")).toString().toLatin1());
  for (const QJsonValue id : entry.value(QStringLiteral("replaced")).toArray()) intent.replacedRows.push_back(id.toInt());
  const QJsonObject columns = entry.value(QStringLiteral("columns")).toObject();
  for (auto column = columns.begin(); column != columns.end(); ++column)
    intent.rowColumns.insert(column.key(), column->isNull() ? QVariant() : column->toVariant());
  return !intent.file.empty() && !intent.rowPath.isEmpty() && !intent.contentHash.isEmpty();
}

fs::path NewEntryName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return StoreJournalFolder() / (std::to_string(::getpid()) + "-" + std::to_string(random()) + kEntrySuffix);
}

QByteArray ReadAll(int fd) {
  QByteArray bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) bytes.append(buffer, got);
    else if (got == 0 || errno != EINTR) return bytes;
  }
}

}  // namespace

void SetStoreStepHook(std::function<void(StoreStep)> hook) {
  std::lock_guard lock(hookMutex);
  stepHook = std::move(hook);
}

void PassStoreStep(StoreStep step) {
  std::function<void(StoreStep)> hook;
  {
    std::lock_guard lock(hookMutex);
    hook = stepHook;
  }
  if (hook) hook(step);
}

fs::path StoreJournalFolder() { return paths::WorkingFolder() / "stores"; }

QByteArray FileContentHash(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  QByteArray hash;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    QFile opened;
    if (opened.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
      QCryptographicHash sha(QCryptographicHash::Sha256);
      if (sha.addData(&opened)) hash = sha.result();
    }
  }
  ::close(fd);
  return hash;
}

bool HoldsContent(const fs::path& file, const QByteArray& contentHash) {
  return !contentHash.isEmpty() && FileContentHash(file) == contentHash;
}

struct StoreJournalEntry::Held {
  paths::HeldFile file;
};

StoreJournalEntry::StoreJournalEntry() = default;
StoreJournalEntry::~StoreJournalEntry() = default;

bool StoreJournalEntry::Begin(const StoreIntent& intent, int& error) {
  Finish();
  if (!paths::EnsurePrivateFolder(StoreJournalFolder())) {
    error = errno != 0 ? errno : ENOTDIR;
    return false;
  }
  auto held = std::make_unique<Held>();
  if (!held->file.Create(NewEntryName(), EntryBytes(intent).toStdString(), error)) return false;
  held_ = std::move(held);
  PassStoreStep(StoreStep::Journaled);
  return true;
}

void StoreJournalEntry::Finish() {
  if (!held_) return;
  held_->file.Remove();
  held_.reset();
}

std::vector<LeftIntent> TakeLeftIntents() {
  std::vector<LeftIntent> left;
  paths::RemoveAbandonedPartialFiles(StoreJournalFolder());
  std::error_code error;
  for (fs::directory_iterator it(StoreJournalFolder(), error), end; !error && it != end; it.increment(error)) {
    const fs::path entry = it->path();
    if (entry.extension() != kEntrySuffix) continue;
    const int fd = paths::TakeUnheldFile(entry);
    if (fd < 0) continue;  // a running store's, or not ours
    LeftIntent taken{entry, {}, fd};
    if (!ReadIntent(ReadAll(fd), taken.intent)) {
      // An entry is complete once it has its name: this one was damaged since.
      qWarning().noquote() << "A store journal entry that cannot be read is removed:"
                           << QString::fromStdString(entry.string());
      CloseLeftIntent(taken, true);
      continue;
    }
    left.push_back(std::move(taken));
  }
  return left;
}

void DropLeftIntentsFor(const fs::path& file) {
  for (LeftIntent& left : TakeLeftIntents()) CloseLeftIntent(left, left.intent.file == file);
}

void CloseLeftIntent(LeftIntent& left, bool done) {
  if (left.fd < 0) return;
  if (done) ::unlink(left.entry.c_str());
  ::close(left.fd);
  left.fd = -1;
}

}  // namespace tavrin::database
