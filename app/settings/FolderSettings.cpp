/*
 * Resolves the configured folders and turns a record's stored location into a path, with a few
 * plain options kept beside them. The three folder getters share one reader that maps, checks and
 * creates the folder, so reading such a setting can change the disk. Stored locations are judged
 * as text first, and only a bare name goes on to the "Data Path" getter; a full path is returned
 * without consulting the settings.
 */
#include "app/settings/FolderSettings.h"

#include "app/settings/SettingsStore.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace tavrin::settings;
namespace paths = tavrin::paths;

namespace {

QString FromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Mapping has to come before the absolute check: where paths start at "/", a text such as
// "C:\TavrinData" counts as relative and would be replaced by the fallback even for a folder that
// has a mapping.
QString ReadFolder(const char* name, const std::filesystem::path& fallback) {
  const QString stored = ReadText(name, FromPath(fallback), true);
  QString folder = QString::fromStdString(paths::MapLegacyPath(stored.toStdString()));
  // A relative folder would follow the current folder of the moment: it counts as not set.
  if (!std::filesystem::path(folder.toStdString()).is_absolute()) folder = FromPath(fallback);
  EnsureDirectory(folder);
  return folder;
}

}  // namespace

// The empty and relative cases are turned away before anything is created, so a false result
// covers both a refused path and a failed creation.
bool EnsureDirectory(const QString& path) {
  if (path.isEmpty()) return false;
  const std::filesystem::path folder(path.toStdString());
  if (!folder.is_absolute()) return false;
  return paths::EnsurePrivateFolder(folder);
}

void GetDataPathSetting(QString& value) { value = ReadFolder("Data Path", paths::DataFolder()); }
void SetDataPathSetting(QString value) { WriteText("Data Path", value); }
void GetPdfPathSetting(QString& value) { value = ReadFolder("Pdf Path", paths::PdfFolder()); }
void SetPdfPathSetting(QString value) { WriteText("Pdf Path", value); }
void GetJpegPathSetting(QString& value) { value = ReadFolder("Jpeg Path", paths::JpegFolder()); }
void SetJpegPathSetting(QString value) { WriteText("Jpeg Path", value); }

// The false argument keeps the empty default out of the store, so reading leaves an unregistered
// data source unregistered.
void GetNetDsnPathSetting(QString& value) { value = ReadText("Net DSN path", QString(), false); }
void SetNetDsnPathSetting(QString value) { WriteText("Net DSN path", value); }
void GetNetDsnPasswordSetting(QString& value) {
  value = ReadPassword("Net DSN Password", "31827", false);
}
bool SetNetDsnPasswordSetting(QString value) { return WritePassword("Net DSN Password", value); }

void GetEnableDorvexSetting(int32_t& value) { value = ReadInt("Enable Dorvex", 0); }
void SetEnableDorvexSetting(int32_t value) { WriteInt("Enable Dorvex", value); }
void GetImageBgrModeSetting(int32_t& value) { value = ReadInt("Image BGR Mode", 0); }
void SetImageBgrModeSetting(int32_t value) { WriteInt("Image BGR Mode", value); }

// Both separators are tested in the text because std::filesystem treats a backslash as an ordinary
// character outside Windows.
bool IsBareFileName(const QString& storedPath) {
  return !storedPath.contains(QLatin1Char('/')) && !storedPath.contains(QLatin1Char('\\'));
}

// The last separator of either kind wins: in "a/b\c.tavrin" they stand at 1 and 3, so the text
// from 4 on, "c.tavrin", is judged. With no separator both searches give -1 and the whole text is
// taken.
bool NamesRecordFile(const QString& storedPath) {
  const qsizetype separator = std::max(storedPath.lastIndexOf(QLatin1Char('/')), storedPath.lastIndexOf(QLatin1Char('\\')));
  const QString last = storedPath.mid(separator + 1);
  return !last.isEmpty() && last != QStringLiteral(".") && last != QStringLiteral("..");
}

// The name check comes first, or an empty text or ".." would pass as a bare name and be joined to
// the records folder. A bare name follows later changes of "Data Path", and resolving it may
// create that folder; whether the record file exists isn't checked.
std::filesystem::path StoredRecordPath(const QString& storedPath) {
  if (!NamesRecordFile(storedPath)) return {};
  const std::filesystem::path stored(storedPath.toStdString());
  if (!IsBareFileName(storedPath)) return stored;
  QString records;
  GetDataPathSetting(records);
  return std::filesystem::path(records.toStdString()) / stored;
}
