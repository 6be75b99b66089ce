#pragma once
// Patient data: facility, free-field captions and remembered entries, gender.

#include <QString>

#include <cstdint>

void GetHospitalSetting(QString& value);   // "Hospital": facility name (empty, stored)
void SetHospitalSetting(QString value);
// "Option1", "Option2": captions of the two free patient fields (their own names, stored).
void GetOptionSettings(QString& caption1, QString& caption2);
void SetOptionSettings(QString caption1, QString caption2);
// The heading a list shows for free patient field 1 or 2: the caption the
// facility gave it, or, while the caption is empty or still the setting's
// own key text, the field's Japanese name ("ユーザー定義項1", "ユーザー定義項2").
QString ShownOptionCaption(int32_t field, const QString& caption);
// "OPTION%d_ITEM%d_VALUE": remembered entry 0-19 of free field 0 or 1, most
// recent first (empty, not stored). Other numbers read and write nothing and
// leave the text untouched.
void GetOptionItemValueSetting(int32_t field, int32_t entry, QString& text);
void SetOptionItemValueSetting(int32_t field, int32_t entry, QString text);
// "Default Gender" (empty) and "Default Gender Index" (0), chosen last in the patient dialog.
void GetDefaultGenderSettings(QString& gender, int32_t& index);
void SetDefaultGenderSettings(QString gender, int32_t index);
void GetEnableHisSetting(int32_t& value);          // "Enable His": shown and stored only (1)
void SetEnableHisSetting(int32_t value);
void GetEnableQueryDbByIdSetting(int32_t& value);  // "Enable Query DB by ID": shown and stored only (0)
void SetEnableQueryDbByIdSetting(int32_t value);
