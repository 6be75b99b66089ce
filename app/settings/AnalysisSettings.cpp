/*
 * Keeps each analysis option as one integer under its own fixed key in the settings store, with no
 * copy held here, so each getter call goes back to the store. No range is applied in either
 * direction: callers must handle numbers outside the documented choices.
 */
#include "app/settings/AnalysisSettings.h"

#include "app/settings/SettingsStore.h"

using namespace tavrin::settings;

void GetAutoDiagnosisSetting(int32_t& value) { value = ReadInt("Auto Diagnosis", 1); }
void SetAutoDiagnosisSetting(int32_t value) { WriteInt("Auto Diagnosis", value); }
void GetEnableClassifySetting(int32_t& value) { value = ReadInt("Enable Classify", 1); }
void SetEnableClassifySetting(int32_t value) { WriteInt("Enable Classify", value); }
void GetEnableMinnesotaSetting(int32_t& value) { value = ReadInt("Enable Minnesota", 1); }
void SetEnableMinnesotaSetting(int32_t value) { WriteInt("Enable Minnesota", value); }
int32_t GetQtcMethodSetting() { return ReadInt("QTc Method", 0); }
void SetQtcMethodSetting(int32_t value) { WriteInt("QTc Method", value); }
void GetAnlyFixedLengthSetting(int32_t& value) { value = ReadInt("Anly Fixed Length", 0); }
void SetAnlyFixedLengthSetting(int32_t value) { WriteInt("Anly Fixed Length", value); }
