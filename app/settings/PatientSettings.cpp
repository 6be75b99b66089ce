#include "app/settings/PatientSettings.h"

#include "app/settings/SettingsStore.h"

using namespace tavrin::settings;

namespace {
// Field 0 or 1 and entry 0 to 19, compared unsigned so negative numbers are refused too.
bool OptionItemName(int32_t field, int32_t entry, QByteArray& name) {
  if (static_cast<uint32_t>(field) > 1 || static_cast<uint32_t>(entry) > 19) return false;
  name = QStringLiteral("OPTION%1_ITEM%2_VALUE").arg(field).arg(entry).toLatin1();
  return true;
}
}  // namespace

void GetHospitalSetting(QString& value) { value = ReadText("Hospital", QString(), true); }
void SetHospitalSetting(QString value) { WriteText("Hospital", value); }

void GetOptionSettings(QString& caption1, QString& caption2) {
  caption1 = ReadText("Option1", "Option1", true);
  caption2 = ReadText("Option2", "Option2", true);
}
void SetOptionSettings(QString caption1, QString caption2) {
  WriteText("Option1", caption1);
  WriteText("Option2", caption2);
}

QString ShownOptionCaption(int32_t field, const QString& caption) {
  const QString key = QStringLiteral("Option%1").arg(field);
  if (!caption.trimmed().isEmpty() && caption != key) return caption;
  return QStringLiteral("ユーザー定義項%1").arg(field);
}

void GetOptionItemValueSetting(int32_t field, int32_t entry, QString& text) {
  QByteArray name;
  if (OptionItemName(field, entry, name)) text = ReadText(name.constData(), QString(), false);
}
void SetOptionItemValueSetting(int32_t field, int32_t entry, QString text) {
  QByteArray name;
  if (OptionItemName(field, entry, name)) WriteText(name.constData(), text);
}

void GetDefaultGenderSettings(QString& gender, int32_t& index) {
  gender = ReadText("Default Gender", QString(), true);
  index = ReadInt("Default Gender Index", 0);
}
void SetDefaultGenderSettings(QString gender, int32_t index) {
  WriteText("Default Gender", gender);
  WriteInt("Default Gender Index", index);
}

void GetEnableHisSetting(int32_t& value) { value = ReadInt("Enable His", 1); }
void SetEnableHisSetting(int32_t value) { WriteInt("Enable His", value); }
void GetEnableQueryDbByIdSetting(int32_t& value) { value = ReadInt("Enable Query DB by ID", 0); }
void SetEnableQueryDbByIdSetting(int32_t value) { WriteInt("Enable Query DB by ID", value); }
