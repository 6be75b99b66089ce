#include "app/settings/SettingsStore.h"

#include "platform/paths/PrivateFiles.h"
#include "platform/protect/Protect.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::settings {
namespace {

// The profile holds passwords: it is private from its first write on.
void MakePrivate(const QString& fileName) {
  const std::filesystem::path file = fileName.toStdString();
  tavrin::paths::EnsurePrivateFolder(file.parent_path());
  tavrin::paths::MakePrivateFile(file);
}

// One open profile, positioned in the "Settings" group.
class Profile {
 public:
  Profile() : settings_(QSettings::IniFormat, QSettings::UserScope, "vestmoran", "Tavrin") {
    MakePrivate(settings_.fileName());
    settings_.beginGroup("Settings");
  }
  ~Profile() {
    settings_.endGroup();
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
      qWarning("Settings could not be saved to %s", qPrintable(settings_.fileName()));
  }
  QSettings& operator*() { return settings_; }
  QSettings* operator->() { return &settings_; }

 private:
  QSettings settings_;
};

// -1 stands for "missing or unreadable", as the registry's DWORD default did.
int32_t StoredInt(const char* name) {
  Profile profile;
  const QVariant value = profile->value(name);
  bool ok = false;
  const qlonglong wide = value.toLongLong(&ok);
  if (!value.isValid() || !ok) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

QString VariantText(const QVariant& value) {
  // INI files edited by hand may split an unquoted "a,b" into a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

}  // namespace

QString ProfileFileName() {
  Profile profile;
  return profile->fileName();
}

int32_t ReadInt(const char* name, int32_t fallback, bool storeDefault) {
  const int32_t value = StoredInt(name);
  if (value != -1) return value;
  if (storeDefault) WriteInt(name, fallback);
  return fallback;
}

void WriteInt(const char* name, int32_t value) {
  Profile profile;
  profile->setValue(name, static_cast<qlonglong>(value));
}

QString ReadText(const char* name, const QString& fallback, bool storeDefault) {
  QString value;
  {
    Profile profile;
    value = VariantText(profile->value(name));
  }
  if (!value.isEmpty()) return value;
  if (storeDefault) WriteText(name, fallback);
  return fallback;
}

QString ReadTextOrDefault(const char* name, const QString& fallback) {
  Profile profile;
  const QVariant value = profile->value(name);
  return value.isValid() ? VariantText(value) : fallback;
}

void WriteText(const char* name, const QString& value) {
  Profile profile;
  profile->setValue(name, value);
}

bool ReadSwitchOne(const char* name) {
  const int32_t value = StoredInt(name);
  if (value == -1) {
    WriteInt(name, 0);
    return false;
  }
  return value == 1;
}

void WriteSwitch(const char* name, bool on) { WriteInt(name, on ? 1 : 0); }

int32_t ReadPort(const char* name) {
  // Read with 0 as the default: a stored -1 stays -1, only 0 means "no port".
  int32_t value = 0;
  {
    Profile profile;
    const QVariant stored = profile->value(name);
    bool ok = false;
    const qlonglong wide = stored.toLongLong(&ok);
    if (stored.isValid() && ok) value = static_cast<int32_t>(static_cast<uint32_t>(wide));
  }
  if (value != 0) return value;
  WriteInt(name, 21);
  return 21;
}

QString ReadPassword(const char* name, const QString& fallback, bool storeDefault) {
  QVariant stored;
  {
    Profile profile;
    stored = profile->value(name);
  }
  QString password;
  if (stored.typeId() == QMetaType::QByteArray) {
    const QByteArray bytes = stored.toByteArray();
    const std::vector<uint8_t> block(bytes.begin(), bytes.end());
    std::string plain;
    const protect::ProtectStatus status = protect::UnprotectText(block, plain);
    if (status == protect::ProtectStatus::Ok)
      password = QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()));
    else
      qWarning("Setting \"%s\" could not be read: %s", name, protect::DescribeStatus(status));
  } else if (stored.isValid()) {
    // The plain form of an older profile: hand it back and keep it protected from now on.
    password = VariantText(stored);
    if (!password.isEmpty()) WritePassword(name, password);
  }
  if (!password.isEmpty()) return password;
  if (storeDefault) WritePassword(name, fallback);
  return fallback;
}

int ProtectStoredPasswords() {
  QStringList plain;
  {
    Profile profile;
    for (const QString& key : profile->childKeys())
      if (key.endsWith(QStringLiteral("Password")) && profile->value(key).typeId() != QMetaType::QByteArray)
        plain << key;
  }
  int protectedCount = 0;
  for (const QString& key : plain) {
    const QByteArray name = key.toUtf8();
    // Reading a plain value stores it back protected.
    ReadPassword(name.constData(), QString(), false);
    QVariant stored;
    {
      Profile profile;
      stored = profile->value(key);
    }
    if (stored.typeId() == QMetaType::QByteArray) ++protectedCount;
  }
  return protectedCount;
}

bool WritePassword(const char* name, const QString& password) {
  const QByteArray utf8 = password.toUtf8();
  std::vector<uint8_t> block;
  const protect::ProtectStatus status =
      protect::ProtectText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), block);
  if (status != protect::ProtectStatus::Ok) {
    qWarning("Setting \"%s\" was not saved: %s", name, protect::DescribeStatus(status));
    return false;
  }
  Profile profile;
  profile->setValue(name, QByteArray(reinterpret_cast<const char*>(block.data()),
                                     static_cast<qsizetype>(block.size())));
  return true;
}

}  // namespace tavrin::settings
