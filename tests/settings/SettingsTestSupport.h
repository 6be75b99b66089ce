#pragma once
// Direct access to the profile behind the settings store, as another
// program (or an older version) would see it.

#include "app/settings/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>

#include <filesystem>

inline QSettings* OpenRawProfile() {
  auto* settings = new QSettings(QSettings::IniFormat, QSettings::UserScope, "vestmoran", "Tavrin");
  settings->beginGroup("Settings");
  return settings;
}

inline QVariant RawValue(const char* name) {
  std::unique_ptr<QSettings> settings(OpenRawProfile());
  return settings->value(name);
}

inline bool RawContains(const char* name) {
  std::unique_ptr<QSettings> settings(OpenRawProfile());
  return settings->contains(name);
}

inline void SetRaw(const char* name, const QVariant& value) {
  std::unique_ptr<QSettings> settings(OpenRawProfile());
  settings->setValue(name, value);
  settings->sync();
}

inline void ClearProfile() {
  std::unique_ptr<QSettings> settings(OpenRawProfile());
  settings->remove("");
  settings->sync();
}

// The settings file's bytes as they lie on disk.
inline QByteArray RawFileBytes() {
  QFile file(tavrin::settings::ProfileFileName());
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearProfile(); }
};
